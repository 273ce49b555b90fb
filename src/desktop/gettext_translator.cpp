/*
 * Answers Qt's translation requests from the gettext catalogue, with the source text alone as the
 * key.
 */
#include "desktop/gettext_translator.h"

#include <cstring>

#include "textio/translation.h"

namespace tavolen {

QString GettextTranslator::translate(const char* /*context*/, const char* source,
                                     const char* /*disambiguation*/, int /*n*/) const {
  if (source == nullptr || *source == '\0') return {};
  const char* translated = tavolen::tr(source);
  // An unchanged text counts as not found; the null string lets Qt look further.
  if (translated == source || std::strcmp(translated, source) == 0) return {};
  return QString::fromUtf8(translated);
}

bool GettextTranslator::isEmpty() const {
  return false;
}

}  // namespace tavolen
