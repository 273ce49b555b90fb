#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavolen {

/// Significant digits a float field may take from a 64-bit value.
inline constexpr int kDoubleDigitLimit = 16;
/// Significant digits a float field may take from a 32-bit value.
inline constexpr int kFloatDigitLimit = 7;

/// A non-negative finite value rounded half-up to 17 significant digits, read as
/// 0.d1 d2 … d17 × 10^exponent; zero is digits 0 with exponent 0.
struct Decimal17 {
  std::uint64_t digits = 0;  ///< d1 … d17 as one integer in [10^16, 10^17), or 0.
  int exponent = 0;          ///< Position of the decimal point.

  bool operator==(const Decimal17&) const = default;
};

/// The 17-digit form of a non-negative finite value, decided by the 18th digit of its exact
/// decimal expansion.
Decimal17 decimal17(double magnitude);

/// The same as decimal17, always taken from the complete decimal expansion (the slow path).
Decimal17 decimal17_from_expansion(double magnitude);

/// The leading digits a field shows, rounded half-up once more at the field's own place.
class FieldDigits {
 public:
  /// Rounds `value` at `wanted` digits, of which at most `limit` come from the value.
  FieldDigits(const Decimal17& value, int wanted, int limit);
  /// The digit at `position` (0 is the first), '0' before the first and beyond the last.
  char digit(int position) const;
  /// Position of the decimal point after the rounding.
  int exponent() const { return exponent_; }
  /// Whether the rounding left only zeros.
  bool zero() const { return count_ == 0; }

 private:
  std::array<char, 17> text_{};
  int count_ = 0;
  int exponent_ = 0;
};

/// Appends an integer field of `width` columns, or `width` asterisks when it does not fit.
void append_integer_field(std::string& out, std::int32_t value, int width);

/// Appends a fixed-point field of `width` columns with `decimals` decimals.
void append_fixed_field(std::string& out, double value, int digit_limit, int width, int decimals);

/// Appends an exponent field of `width` columns with `digits` digits under scale factor `scale`
/// (-digits < scale < digits + 2).
void append_exponent_field(std::string& out, double value, int digit_limit, int width, int digits,
                           int scale);

}  // namespace tavolen
