// The lab's catalogues by a request's language tag, read from the build tree's compiled ones.

#include "serve/lab_catalogue.h"

#include <gtest/gtest.h>

namespace tavolen {
namespace {

TEST(LabCatalogue, FindsSpanishByItsTagAndNothingForOthers) {
  use_user_language();
  if (catalogue_folder().empty()) GTEST_SKIP() << "no compiled catalogues (msgfmt)";
  for (const char* tag : {"es", "es-ES", "ES_mx"}) {
    const Catalogue* spanish = lab_catalogue(tag);
    ASSERT_NE(spanish, nullptr) << tag;
    EXPECT_STREQ(spanish->find("molecular diagram"), "diagrama molecular") << tag;
    EXPECT_EQ(spanish->find("no such text in any catalogue"), nullptr) << tag;
  }
  EXPECT_EQ(lab_catalogue("es"), lab_catalogue("es-AR"));  // loaded once
  for (const char* tag : {"", "en", "en-GB", "fr", "e", "-es"})
    EXPECT_EQ(lab_catalogue(tag), nullptr) << tag;
}

}  // namespace
}  // namespace tavolen
