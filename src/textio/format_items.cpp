#include "textio/format_items.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace tavolen {
namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

using FormatCache = std::unordered_map<std::string, std::shared_ptr<const CompiledFormat>, TextHash,
                                       std::equal_to<>>;

// The program uses a few dozen format texts; a bound keeps arbitrary callers from growing the
// cache without end.
constexpr std::size_t kMaxCachedFormats = 256;

}  // namespace

std::shared_ptr<const CompiledFormat> cached_format(std::string_view text) {
  thread_local FormatCache cache;
  if (const auto found = cache.find(text); found != cache.end()) return found->second;
  auto compiled = std::make_shared<const CompiledFormat>(compile_format(text));
  if (cache.size() >= kMaxCachedFormats) cache.clear();
  cache.emplace(std::string(text), compiled);
  return compiled;
}

}  // namespace tavolen
