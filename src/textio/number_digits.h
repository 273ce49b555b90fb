#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

/// Writes `count` copies of `c` at `out`. A report is thousands of fields of a few columns each,
/// and a call into the C library's memset for every run of blanks costs more than the digits, so
/// short runs are stored directly.
inline void write_repeated(char* out, std::size_t count, char c) {
  const std::uint64_t eight = 0x0101010101010101ULL * static_cast<unsigned char>(c);
  const auto four = static_cast<std::uint32_t>(eight);
  const auto two = static_cast<std::uint16_t>(eight);
  if (count > 16) {
    std::memset(out, c, count);
  } else if (count >= 8) {
    std::memcpy(out, &eight, 8);
    std::memcpy(out + count - 8, &eight, 8);
  } else if (count >= 4) {
    std::memcpy(out, &four, 4);
    std::memcpy(out + count - 4, &four, 4);
  } else if (count >= 2) {
    std::memcpy(out, &two, 2);
    std::memcpy(out + count - 2, &two, 2);
  } else if (count == 1) {
    *out = c;
  }
}

/// Writes an integer field into the `width` characters at `out`, or `width` asterisks when it
/// does not fit.
void write_integer_field(char* out, std::int32_t value, int width);

/// Writes a fixed-point field with `decimals` decimals into the `width` characters at `out`.
void write_fixed_field(char* out, double value, int digit_limit, int width, int decimals);

/// The same as write_fixed_field, always through the complete decimal expansion and the general
/// rounding (the slow path), to check the quicker paths against.
void write_fixed_field_exactly(char* out, double value, int digit_limit, int width, int decimals);

/// Writes an exponent field with `digits` digits under scale factor `scale`
/// (-digits < scale < digits + 2) into the `width` characters at `out`.
void write_exponent_field(char* out, double value, int digit_limit, int width, int digits,
                          int scale);

}  // namespace tavolen
