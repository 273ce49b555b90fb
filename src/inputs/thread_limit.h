#pragma once

#include <optional>
#include <string>

namespace tavolen {

/// The most threads a run is given: four a core, and never more than 1024. Past that a thread
/// only adds its stack and its share of the slots, and the system refuses to start them long
/// before a count such as 4294967295.
unsigned max_thread_count();

/// Why `threads` is too many, naming the bound; empty when it is not.
std::string thread_count_refusal(unsigned long long threads, const std::string& option);

}  // namespace tavolen
