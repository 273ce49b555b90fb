#pragma once

#include <QTranslator>

namespace tavolen {

/// Qt's tr() through the program's gettext catalogues (textio/translation.h): the desktop's
/// new texts are translated with the same catalogue as calc's. Texts the catalogue lacks, Qt's
/// own among them, are left to Qt.
class GettextTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;

  /// The catalogue's translation of `source`, or a null string when it has none.
  QString translate(const char* context, const char* source, const char* disambiguation = nullptr,
                    int n = -1) const override;
  /// Never empty: Qt asks only a translator that is not.
  bool isEmpty() const override;
};

}  // namespace tavolen
