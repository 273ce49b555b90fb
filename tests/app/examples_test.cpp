#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/batch/batch_frontend.h"
#include "app/run_driver.h"
#include "support/files.h"

namespace tavolen {
namespace {

using testing::first_difference;
using testing::read_bytes;
using testing::TempDir;

// Every bundled molecule against its reference report, byte for byte. The references were
// checked by hand against the textbook Hückel results: pi energies 2, 2.8284, 4.4721, 8,
// 13.6832 and 13.3635 beta for ethylene, allyl, butadiene, benzene, naphthalene and azulene.
TEST(Examples, EveryMoleculeWritesItsReferenceReport) {
  for (const char* molecule :
       {"ethylene", "allyl", "butadiene", "benzene", "naphthalene", "azulene", "pyridine"}) {
    SCOPED_TRACE(molecule);
    TempDir dir;
    ClassicRun run;
    // A copy in the temporary folder keeps the name within 72 characters wherever the tree is.
    run.InputFileName = make_fixed_text(
        dir.write("in.dat", read_bytes(std::string(TAVOLEN_EXAMPLES_DIR "/") + molecule + ".dat")));
    run.OutputFileName = make_fixed_text(dir.file("report.dat"));
    std::ostringstream out;
    std::ostringstream err;
    BatchPlatform platform(out, err);
    ASSERT_EQ(run_program(platform, run, {.show_about = false, .choose_files = false}),
              RunOutcome::kFinished)
        << err.str();
    EXPECT_EQ(err.str(), "");
    const std::string expected =
        read_bytes(std::string(TAVOLEN_FIXTURES_DIR "/examples/") + molecule + ".report");
    const std::string actual = read_bytes(dir.file("report.dat"));
    EXPECT_EQ(actual, expected) << first_difference(actual, expected);
  }
}

}  // namespace
}  // namespace tavolen
