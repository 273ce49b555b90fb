#include "report/number_digits.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace tavolen {
namespace {

// __extension__ keeps -Wpedantic quiet about the compiler-provided 128-bit type.
__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kTenTo16 = 10'000'000'000'000'000ULL;
constexpr std::uint64_t kTenTo17 = 100'000'000'000'000'000ULL;
constexpr std::uint64_t kTenTo18 = 1'000'000'000'000'000'000ULL;
constexpr std::uint64_t kTenTo19 = 10'000'000'000'000'000'000ULL;

constexpr int kFractionBits = 52;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
// Exponent bias plus fraction bits: a normal double is mantissa × 2^(biased - offset).
constexpr int kExponentOffset = 1023 + kFractionBits;

// The largest power of five whose product with a 53-bit mantissa still fits in 128 bits.
constexpr int kMaxFivePower = 32;
// The largest power of ten below 2^128.
constexpr int kMaxTenPower = 38;
// The largest left shift of a 53-bit mantissa that still fits in 128 bits.
constexpr int kMaxMantissaShift = 75;
// Enough precision for every significant digit of any double (at most 767), so the library
// prints the expansion exactly and has nothing left to round.
constexpr int kExpansionPrecision = 800;

template <typename T, int N>
constexpr std::array<T, N + 1> powers(T base) {
  std::array<T, N + 1> table{};
  table[0] = 1;
  for (int i = 1; i <= N; ++i)
    table[i] = table[i - 1] * base;
  return table;
}

// Powers of five up to 5^27 fit in 64 bits, so their product with a mantissa is one
// 64 × 64-bit multiplication; only the few larger ones need the full 128-bit product.
constexpr int kMaxSmallFivePower = 27;
constexpr auto kSmallPowersOfFive = powers<std::uint64_t, kMaxSmallFivePower>(5);
constexpr auto kPowersOfFive = powers<Uint128, kMaxFivePower>(5);
constexpr auto kPowersOfTen = powers<Uint128, kMaxTenPower>(10);

std::uint64_t ten_to(int power) {
  return static_cast<std::uint64_t>(kPowersOfTen[power]);
}

// Rounds 18 truncated significant digits (0.d1 … d18 × 10^exponent) half-up to 17.
Decimal17 round_18_digits(std::uint64_t digits18, int exponent) {
  std::uint64_t digits = digits18 / 10 + (digits18 % 10 >= 5 ? 1 : 0);
  if (digits == kTenTo17) {
    digits = kTenTo16;
    ++exponent;
  }
  return {digits, exponent};
}

// floor(m × 2^b × 10^s) for s >= 0, when 128-bit arithmetic holds it exactly.
std::optional<Uint128> scaled_floor_up(std::uint64_t mantissa, int binary_exponent, int shift) {
  if (shift > kMaxFivePower) return std::nullopt;
  // m × 2^b × 10^s = (m × 5^s) × 2^(b+s)
  const Uint128 product = shift <= kMaxSmallFivePower
                              ? Uint128{mantissa} * Uint128{kSmallPowersOfFive[shift]}
                              : Uint128{mantissa} * kPowersOfFive[shift];
  const int twos = binary_exponent + shift;
  if (twos >= 0) {
    if (twos >= 64 || (product >> (64 - twos)) != 0) return std::nullopt;
    return product << twos;
  }
  if (-twos >= 128) return std::nullopt;
  return product >> -twos;
}

// floor(m × 2^b / 10^-s) for s < 0, when 128-bit arithmetic holds it exactly.
std::optional<Uint128> scaled_floor_down(std::uint64_t mantissa, int binary_exponent, int shift) {
  if (binary_exponent < 0 || binary_exponent > kMaxMantissaShift || -shift > kMaxTenPower) {
    return std::nullopt;
  }
  return (Uint128{mantissa} << binary_exponent) / kPowersOfTen[-shift];
}

std::optional<Uint128> scaled_floor(std::uint64_t mantissa, int binary_exponent, int shift) {
  return shift >= 0 ? scaled_floor_up(mantissa, binary_exponent, shift)
                    : scaled_floor_down(mantissa, binary_exponent, shift);
}

// Writes `value` as exactly `count` digits, leading zeros included.
void write_digits(char* out, std::uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

void append_asterisks(std::string& out, int width) {
  out.append(static_cast<std::size_t>(width), '*');
}

// Appends `width` columns and returns where a right-aligned text of `length` characters
// begins; the columns before it are blanks.
char* right_aligned_space(std::string& out, int width, int length) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(width), ' ');
  return out.data() + start + (width - length);
}

// Right-aligns `text` in `width` columns, or fills them with asterisks when it is longer.
void append_aligned(std::string& out, std::string_view text, int width) {
  if (text.size() > static_cast<std::size_t>(width)) return append_asterisks(out, width);
  text.copy(right_aligned_space(out, width, static_cast<int>(text.size())), text.size());
}

// NaN and infinities have no digits; they are named instead.
bool append_non_finite(std::string& out, double value, int width) {
  if (std::isfinite(value)) return false;
  append_aligned(out, std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"), width);
  return true;
}

void append_zero_fixed(std::string& out, int width, int decimals) {
  const int length = 1 + decimals;
  if (length > width) return append_asterisks(out, width);
  char* text = right_aligned_space(out, width, length);
  *text = '.';
  std::fill_n(text + 1, decimals, '0');
}

// Below 1e-15 the fast digit path gives up; with few decimals such a value is zero anyway, and
// the zero field is written without asking for its digits.
bool certainly_rounds_to_zero(double magnitude, int decimals) {
  constexpr double kTiny = 1e-15;
  constexpr int kDecimalsBelowTiny = 13;
  return magnitude < kTiny && decimals <= kDecimalsBelowTiny;
}

constexpr int kTwoDigitExponentLimit = 99;
constexpr int kThreeDigitExponentLimit = 999;
// Both exponent forms, "D+dd" and "+ddd", take four columns.
constexpr int kExponentLength = 4;

bool exponent_fits(int exponent) {
  return std::abs(exponent) <= kThreeDigitExponentLimit;
}

// Writes the four exponent columns at `text`.
void write_exponent(char* text, int exponent) {
  const int magnitude = std::abs(exponent);
  if (magnitude <= kTwoDigitExponentLimit) {
    *text++ = 'D';
    *text++ = exponent < 0 ? '-' : '+';
    write_digits(text, static_cast<std::uint64_t>(magnitude), 2);
    return;
  }
  *text++ = exponent < 0 ? '-' : '+';
  write_digits(text, static_cast<std::uint64_t>(magnitude), 3);
}

}  // namespace

Decimal17 decimal17(double magnitude) {
  if (magnitude == 0) return {};
  // magnitude = mantissa × 2^binary_exponent exactly.
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> kFractionBits);
  const std::uint64_t fraction = bits & (kHiddenBit - 1);
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | kHiddenBit;
  const int binary_exponent = (biased == 0 ? 1 : biased) - kExponentOffset;
  const int log2 = std::bit_width(mantissa) - 1 + binary_exponent;
  // 78913 / 2^18 is log10(2) closely enough that k = floor(log2 × log10(2)) for every double,
  // so log10(magnitude) lies in [k, k + 1) or [k + 1, k + 2) and the scaled value has 18 or 19
  // digits; should it not, the range check below sends the value to the slow path.
  const int k = (log2 * 78913) >> 18;
  const int shift = 17 - k;
  const std::optional<Uint128> scaled = scaled_floor(mantissa, binary_exponent, shift);
  if (!scaled || *scaled < kTenTo17 || *scaled >= kTenTo19) {
    return decimal17_from_expansion(magnitude);
  }
  const auto truncated = static_cast<std::uint64_t>(*scaled);
  if (truncated >= kTenTo18) return round_18_digits(truncated / 10, 19 - shift);
  return round_18_digits(truncated, 18 - shift);
}

Decimal17 decimal17_from_expansion(double magnitude) {
  if (magnitude == 0) return {};
  char text[kExpansionPrecision + 16];
  const auto result = std::to_chars(text, text + sizeof text, magnitude,
                                    std::chars_format::scientific, kExpansionPrecision);
  // text is "d.ddd…de±xx": the first digit, the point, then the others.
  std::uint64_t digits18 = static_cast<std::uint64_t>(text[0] - '0');
  for (int i = 2; i < 19; ++i)
    digits18 = digits18 * 10 + static_cast<std::uint64_t>(text[i] - '0');
  const char* exponent_text = std::find(text, result.ptr, 'e') + 1;
  if (*exponent_text == '+') ++exponent_text;
  int exponent = 0;
  std::from_chars(exponent_text, result.ptr, exponent);
  return round_18_digits(digits18, exponent + 1);
}

FieldDigits::FieldDigits(const Decimal17& value, int wanted, int limit)
    : exponent_(value.exponent) {
  if (value.digits == 0 || wanted < 0) return;
  const int used = std::min({wanted, limit, kDoubleDigitLimit});
  const std::uint64_t unit = ten_to(17 - used);
  std::uint64_t kept = value.digits / unit;
  if (value.digits % unit >= unit / 2) ++kept;
  count_ = used;
  if (kept == ten_to(used)) {
    // The carry ran through every digit: 1 followed by zeros, one place further left.
    kept = used == 0 ? 1 : ten_to(used - 1);
    count_ = std::max(used, 1);
    ++exponent_;
  } else if (kept == 0) {
    count_ = 0;
  }
  write_digits(text_.data(), kept, count_);
}

char FieldDigits::digit(int position) const {
  return position >= 0 && position < count_ ? text_[static_cast<std::size_t>(position)] : '0';
}

void append_integer_field(std::string& out, std::int32_t value, int width) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  append_aligned(out, std::string_view(text, static_cast<std::size_t>(result.ptr - text)), width);
}

void append_fixed_field(std::string& out, double value, int digit_limit, int width, int decimals) {
  if (append_non_finite(out, value, width)) return;
  const double magnitude = std::fabs(value);
  if (magnitude == 0 || certainly_rounds_to_zero(magnitude, decimals)) {
    return append_zero_fixed(out, width, decimals);
  }
  const Decimal17 exact = decimal17(magnitude);
  if (exact.exponent < -decimals) return append_zero_fixed(out, width, decimals);
  const FieldDigits shown(exact, exact.exponent + decimals, digit_limit);
  if (shown.zero()) return append_zero_fixed(out, width, decimals);
  const int before_point = std::max(shown.exponent(), 0);
  const bool negative = value < 0;
  const int length = (negative ? 1 : 0) + before_point + 1 + decimals;
  if (length > width) return append_asterisks(out, width);
  char* text = right_aligned_space(out, width, length);
  if (negative) *text++ = '-';
  for (int i = 0; i < before_point; ++i)
    *text++ = shown.digit(i);
  *text++ = '.';
  for (int j = 0; j < decimals; ++j)
    *text++ = shown.digit(shown.exponent() + j);
}

void append_exponent_field(std::string& out, double value, int digit_limit, int width, int digits,
                           int scale) {
  if (append_non_finite(out, value, width)) return;
  const int wanted = scale > 0 ? digits + 1 : digits + scale;
  const FieldDigits shown(decimal17(std::fabs(value)), wanted, digit_limit);
  const int exponent = shown.zero() ? 0 : shown.exponent() - scale;
  const bool negative = value < 0 && !shown.zero();
  const int mantissa_length = scale > 0 ? digits + 2 : digits + 1;
  const int length = (negative ? 1 : 0) + mantissa_length + kExponentLength;
  if (!exponent_fits(exponent) || length > width) return append_asterisks(out, width);
  char* text = right_aligned_space(out, width, length);
  if (negative) *text++ = '-';
  const int before_point = std::max(scale, 0);
  for (int i = 0; i < before_point; ++i)
    *text++ = shown.digit(i);
  *text++ = '.';
  // A scale factor of zero or less puts -scale zeros before the significant digits.
  const int first_after_point = before_point + std::min(scale, 0);
  for (int j = 0; j < mantissa_length - before_point - 1; ++j) {
    *text++ = shown.digit(first_after_point + j);
  }
  write_exponent(text, exponent);
}

}  // namespace tavolen
