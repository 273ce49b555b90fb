// A catalogue chosen for one thread: tr() answers from it there and nowhere else.

#include "textio/translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace tavolen {
namespace {

class Shouting final : public Catalogue {
 public:
  const char* find(const char* english) const override {
    return std::strcmp(english, "orbital") == 0 ? "ORBITAL" : nullptr;
  }
};

TEST(CatalogueScope, ChoosesTheTextsOfItsThreadUntilItEnds) {
  const Shouting shouting;
  const std::string before = tr("orbital");
  {
    const CatalogueScope scope(&shouting);
    EXPECT_STREQ(tr("orbital"), "ORBITAL");
    EXPECT_STREQ(tr("level"), "level");  // no translation: the English
    std::string elsewhere;
    std::thread([&] { elsewhere = tr("orbital"); }).join();
    EXPECT_EQ(elsewhere, before);
    {
      const CatalogueScope english(nullptr);
      EXPECT_STREQ(tr("orbital"), "orbital");
    }
    EXPECT_STREQ(tr("orbital"), "ORBITAL");
    EXPECT_EQ(tr_format("%s %d", tr("orbital"), 3), "ORBITAL 3");
  }
  EXPECT_EQ(tr("orbital"), before);
}

}  // namespace
}  // namespace tavolen
