#include <QCoreApplication>
#include <QTest>
#include <cstdlib>

#include "desktop/gettext_translator.h"
#include "textio/translation.h"

namespace tavolen::testing {

// The desktop's tr() texts come from the same catalogue as calc's; the rest stay Qt's.
class GettextTranslatorTest : public QObject {
  Q_OBJECT

 private slots:
  void catalogue_texts_are_translated_and_others_left_alone();
};

void GettextTranslatorTest::catalogue_texts_are_translated_and_others_left_alone() {
  ::setenv("LANGUAGE", "es", 1);
  use_user_language();
  GettextTranslator translator;
  QCoreApplication::installTranslator(&translator);
  QCOMPARE(QCoreApplication::translate("tavolen::TextEditor", "Cannot save %1: %2"),
           QString::fromUtf8("No se puede guardar %1: %2"));
  // Qt's own texts and the classic program's are in no catalogue: Qt keeps them as they are.
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8("&Yes"));
  QCOMPARE(QCoreApplication::translate("tavolen::MessageBox", "Aceptar"),
           QString::fromUtf8("Aceptar"));
}

}  // namespace tavolen::testing

QTEST_MAIN(tavolen::testing::GettextTranslatorTest)
#include "gettext_translator_test.moc"
