#pragma once

#include <cstdint>

namespace tavolen {

/// The machine's physical memory in bytes; 0 when the system does not say.
std::uint64_t physical_memory();

}  // namespace tavolen
