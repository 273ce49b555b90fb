#pragma once

#include <cstdint>
#include <functional>

namespace tavolen {

/// The cores this process may run on, asked once: the library reads a system file for it at each
/// call; no more than limit_cores() allows.
std::int32_t core_count();

/// Caps core_count() at `cores` (at least 1) for the rest of the process: `-j N` runs no more
/// threads than N.
void limit_cores(std::int32_t cores);

/// Runs `work(begin, end)` over consecutive shares of [0, count) on every core, this thread
/// taking the first share, and returns when all are done. Below `least` items, or on a single
/// core, this thread does it all. An exception from any share is thrown here once every share
/// has stopped; a thread the system will not start leaves its share to this thread.
void on_every_core(std::int32_t count, std::int32_t least,
                   const std::function<void(std::int32_t begin, std::int32_t end)>& work);

}  // namespace tavolen
