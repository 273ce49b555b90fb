#pragma once

#include <functional>

#include "inputs/job_queue.h"
#include "outputs/molecule_output.h"

namespace tavolen {

/// Computes the molecules of `queue` on `threads` threads (on the calling one when 1) and hands
/// each output to `write`, on the calling thread, in input order. At most 512 outputs a thread,
/// and 64 MiB of them in all, wait to be written, so memory stays flat however long the input.
void compute_in_order(JobQueue& queue, unsigned threads,
                      const std::function<MoleculeOutput(const MoleculeJob&)>& compute,
                      const std::function<void(MoleculeOutput&)>& write);

}  // namespace tavolen
