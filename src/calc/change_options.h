#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tavolen {

/// The value of --charge: an integer, a leading + allowed; none when it is not one.
std::optional<int> charge_value(const std::string& text);

/// The pair of --twist I-J, two different pi-atom numbers from 1; none when it is not one.
std::optional<std::pair<int, int>> twist_value(const std::string& text);

/// The w of --omega W: a finite number, not negative; none when `text` is not one.
std::optional<double> omega_value(const std::string& text);

}  // namespace tavolen
