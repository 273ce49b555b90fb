#include "textio/translation.h"

#include "platform/folders.h"

#include <libintl.h>
#include <unistd.h>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavolen {
namespace {

constexpr const char* kDomain = "tavolen";

// The catalogue a CatalogueScope chose for this thread, if any.
thread_local bool scoped = false;
thread_local const Catalogue* scoped_catalogue = nullptr;

std::string& folder() {
  static std::string chosen;
  return chosen;
}

const char* first_set(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

}  // namespace

void use_user_language() {
  // A fresh system has no generated locale but C.UTF-8, so es_ES.UTF-8 cannot be set: the
  // messages are then chosen through LANGUAGE, which gettext honours in any locale but C.
  const char* chosen = std::setlocale(LC_MESSAGES, "");
  if (chosen == nullptr) {
    const char* wanted = first_set({"LC_ALL", "LC_MESSAGES", "LANG"});
    if (wanted != nullptr && first_set({"LANGUAGE"}) == nullptr) ::setenv("LANGUAGE", wanted, 1);
    chosen = "C";
  }
  const std::string name = chosen;
  if ((name == "C" || name == "POSIX") && first_set({"LANGUAGE"}) != nullptr) {
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  }
  folder() = locale_folder();
  ::bindtextdomain(kDomain, folder().c_str());
  // The texts go out as UTF-8 whatever the locale's character set, as do the summaries' α and β.
  ::bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* tr(const char* english) {
  if (scoped) {
    const char* found = scoped_catalogue != nullptr ? scoped_catalogue->find(english) : nullptr;
    return found != nullptr ? found : english;
  }
  return ::dgettext(kDomain, english);
}

CatalogueScope::CatalogueScope(const Catalogue* catalogue)
    : previous_set_(scoped), previous_(scoped_catalogue) {
  scoped = true;
  scoped_catalogue = catalogue;
}

CatalogueScope::~CatalogueScope() {
  scoped = previous_set_;
  scoped_catalogue = previous_;
}

std::string tr_format(const char* english, ...) {
  const char* format = tr(english);
  va_list arguments;
  va_start(arguments, english);
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

const std::string& catalogue_folder() {
  return folder();
}

}  // namespace tavolen
