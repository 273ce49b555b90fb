#pragma once

#include <string_view>

#include "textio/translation.h"

namespace tavolen {

/// The catalogue of the lab's texts in `language` (a language tag such as "es" or "es-ES", read
/// by its first part), loaded once from the program's catalogues; null for English, for a
/// language without a catalogue and before use_user_language() has found them.
const Catalogue* lab_catalogue(std::string_view language);

}  // namespace tavolen
