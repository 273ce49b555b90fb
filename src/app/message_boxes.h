#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/platform.h"
#include "huckel/run_data.h"
#include "textio/free_read.h"
#include "textio/read_failure.h"

namespace tavolen {

// ABOUT, TESTMESSAGE, RIOERR and MHERR: historical routine names (docs/ARCHITECTURE.md, "Names in
// the code").

/// Caption of the boxes that refuse an input the program cannot compute.
inline constexpr std::string_view kInputErrorCaption = "Error: datos de entrada";

/// The About box that opens the run.
void ABOUT(Platform& platform);
/// Announces the eigenvector test with the test flag and the performance index.
void TESTMESSAGE(Platform& platform, std::int32_t TestFlag, double PerformanceIndex);
/// Reports a failed read of the input file, then stops the run; `place` (see read_error_place)
/// follows the box for the front ends that show it.
[[noreturn]] void RIOERR(Platform& platform, int status, const FixedText& file_name,
                         std::string_view place = {});
/// Reports a Hückel matrix that is not symmetric, then stops the run.
[[noreturn]] void MHERR(Platform& platform);
/// Refuses an input the calculation cannot take (`reason` is one line of text), then stops.
[[noreturn]] void refuse_input(Platform& platform, const std::string& reason);

/// The integer in its shortest form, written through the layout engine.
std::string integer_text(std::int32_t value);

}  // namespace tavolen
