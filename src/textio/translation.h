#pragma once

#include <string>

namespace tavolen {

// The texts that are new beyond the classic program (calc and build, the HTML page, the desktop
// results window) are written in English and looked up in the catalogue of the user's language
// (gettext domain "tavolen"). The classic program's own texts never go through here.

/// Chooses the language of the new texts from the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG)
/// and finds the catalogues next to the program (../share/locale) or in the build tree. Only
/// LC_MESSAGES changes: numbers are still written with a point.
void use_user_language();

/// The text `english` in the chosen language; `english` itself when there is no translation.
const char* tr(const char* english) __attribute__((format_arg(1)));

/// The printf format `english` in the chosen language, filled in with the arguments.
std::string tr_format(const char* english, ...) __attribute__((format(printf, 1, 2)));

/// Marks a text for the catalogue where it is defined; it is translated by tr() where used.
constexpr const char* translatable(const char* english) {
  return english;
}

/// The folder of the catalogues found by use_user_language(); empty before it.
const std::string& catalogue_folder();

/// The texts of one language, looked up by their English.
class Catalogue {
 public:
  virtual ~Catalogue() = default;
  /// The translation of `english`; null when the catalogue has none.
  virtual const char* find(const char* english) const = 0;
};

/// While it lives, tr() on this thread looks its texts up in `catalogue` (English when null or
/// when the catalogue has no translation) instead of the user's language: a server answers each
/// request in the language its reader asked for.
class CatalogueScope {
 public:
  explicit CatalogueScope(const Catalogue* catalogue);
  ~CatalogueScope();
  CatalogueScope(const CatalogueScope&) = delete;
  CatalogueScope& operator=(const CatalogueScope&) = delete;

 private:
  bool previous_set_;
  const Catalogue* previous_;
};

}  // namespace tavolen
