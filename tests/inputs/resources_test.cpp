#include "inputs/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/files.h"

namespace tavolen {
namespace {

using testing::TempDir;

// A parameter set is one file in params/: listed and loaded by its name, nothing else to change.
TEST(Resources, AParameterSetIsOneFileInTheParamsFolder) {
  TempDir folder;
  std::filesystem::create_directories(folder.path() / "params");
  folder.write("params/zeta.tsv", "set\tzeta\natom\tC\t0\t1\n");
  folder.write("params/alpha.tsv", "set\talpha\natom\tC\t0\t1\n");
  folder.write("params/notes.txt", "not a set\n");
  ::setenv("TAVOLEN_RESOURCES", folder.path().c_str(), 1);
  EXPECT_EQ(shipped_parameter_sets(), (std::vector<std::string>{"alpha", "zeta"}));
  std::string error;
  bool usage = false;
  EXPECT_TRUE(load_parameter_set("zeta", error, usage)) << error;
  EXPECT_FALSE(load_parameter_set("notes", error, usage));
  EXPECT_TRUE(usage);
  EXPECT_NE(error.find("(alpha, zeta, or a file"), std::string::npos) << error;
  ::unsetenv("TAVOLEN_RESOURCES");
}

}  // namespace
}  // namespace tavolen
