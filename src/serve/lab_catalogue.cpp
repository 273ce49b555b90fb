#include "serve/lab_catalogue.h"

#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/message.hpp>

#include <cctype>
#include <locale>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tavolen {
namespace {

// The languages a catalogue is shipped for (po/); English is the texts' own.
constexpr std::string_view kLanguages[] = {"es"};

// gettext's own catalogues (.mo files) read by Boost.Locale, which does not need the system to
// have the language's locale generated, and answers on any thread.
class MoCatalogue final : public Catalogue {
 public:
  explicit MoCatalogue(const std::string& language) {
    boost::locale::gnu_gettext::messages_info info;
    info.language = language;
    info.encoding = "UTF-8";
    info.paths.push_back(catalogue_folder());
    info.domains.emplace_back("tavolen");
    // A facet belongs to the locale that holds it, which deletes it.
    messages_ = boost::locale::gnu_gettext::create_messages_facet<char>(info);
    if (messages_ != nullptr) holder_ = std::locale(std::locale::classic(), messages_);
  }

  const char* find(const char* english) const override {
    return messages_ != nullptr ? messages_->get(0, nullptr, english) : nullptr;
  }

 private:
  boost::locale::message_format<char>* messages_ = nullptr;
  std::locale holder_;
};

std::string primary_language(std::string_view tag) {
  std::string language;
  for (const char c : tag.substr(0, tag.find_first_of("-_")))
    language.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return language;
}

}  // namespace

const Catalogue* lab_catalogue(std::string_view language) {
  const std::string wanted = primary_language(language);
  bool shipped = false;
  for (const std::string_view known : kLanguages)
    shipped = shipped || known == wanted;
  if (!shipped || catalogue_folder().empty()) return nullptr;
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<MoCatalogue>> loaded;
  const std::lock_guard<std::mutex> hold(lock);
  std::unique_ptr<MoCatalogue>& catalogue = loaded[wanted];
  if (!catalogue) catalogue = std::make_unique<MoCatalogue>(wanted);
  return catalogue.get();
}

}  // namespace tavolen
