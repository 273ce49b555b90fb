#pragma once

#include "huckel/run_data.h"

namespace tavolen {

/// Every piece of working data of one run of the classic program, owned by the run driver: the
/// molecule and its results, and the files the dialog names.
struct ClassicRun : HuckelRun {
  FixedText InputFileName = make_fixed_text("INPUT.DAT");
  FixedText OutputFileName = make_fixed_text("OUTPUT.DAT");
};

}  // namespace tavolen
