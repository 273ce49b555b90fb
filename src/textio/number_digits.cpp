#include "textio/number_digits.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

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

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the last `count` digits of `value` just before `end`, two at a time; returns where they
// begin and leaves the digits not written in `value`.
template <typename Unsigned>
char* write_last_digits(char* end, Unsigned& value, int count) {
  for (; count >= 2; count -= 2) {
    const auto pair = static_cast<std::size_t>(value % 100);
    value /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs.data() + 2 * pair, 2);
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

constexpr auto kWordPowersOfTen = powers<std::uint64_t, 19>(10);

// The number of decimal digits of `value`, 1 for zero: bit width × log10(2), 1233 / 2^12, is
// the count or one less.
int decimal_length(std::uint64_t value) {
  const int guess = (static_cast<int>(std::bit_width(value | 1)) * 1233) >> 12;
  const int length = guess + (value >= kWordPowersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
  return std::max(length, 1);
}

// A count below one writes nothing.
void repeat(char* out, int count, char c) {
  if (count > 0) write_repeated(out, static_cast<std::size_t>(count), c);
}

void write_asterisks(char* out, int width) {
  repeat(out, width, '*');
}

// Blanks the columns before a right-aligned text of `length` characters and returns where the
// text begins.
char* right_aligned(char* out, int width, int length) {
  repeat(out, width - length, ' ');
  return out + (width - length);
}

// Right-aligns `text` in `width` columns, or fills them with asterisks when it is longer.
void write_aligned(char* out, std::string_view text, int width) {
  if (text.size() > static_cast<std::size_t>(width)) return write_asterisks(out, width);
  text.copy(right_aligned(out, width, static_cast<int>(text.size())), text.size());
}

// NaN and infinities have no digits; they are named instead.
bool write_non_finite(char* out, double value, int width) {
  if (std::isfinite(value)) return false;
  write_aligned(out, std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"), width);
  return true;
}

void write_zero_fixed(char* out, int width, int decimals) {
  const int length = 1 + decimals;
  if (length > width) return write_asterisks(out, width);
  char* text = right_aligned(out, width, length);
  *text = '.';
  repeat(text + 1, decimals, '0');
}

// digits / 10^Power rounded half-up; a constant divisor makes the division a multiplication.
template <int Power>
std::uint64_t rounded_quotient(std::uint64_t digits) {
  constexpr auto kUnit = static_cast<std::uint64_t>(kPowersOfTen[Power]);
  const std::uint64_t quotient = digits / kUnit;
  return quotient + (digits - quotient * kUnit >= kUnit / 2 ? 1 : 0);
}

using RoundedQuotient = std::uint64_t (*)(std::uint64_t);

template <std::size_t... Index>
constexpr std::array<RoundedQuotient, sizeof...(Index)> rounded_quotients(
    std::index_sequence<Index...>) {
  return {&rounded_quotient<static_cast<int>(Index) + 1>...};
}

// Entry p - 1 divides by 10^p, for p = 1 to 17.
constexpr auto kRoundedQuotients = rounded_quotients(std::make_index_sequence<17>{});

// The field's text, right-aligned at `end`: `kept` with `decimals` decimals, `digit_count` being
// the number of its digits.
template <typename Unsigned>
char* write_point_number(char* end, Unsigned kept, int digit_count, int decimals) {
  char* text = write_last_digits(end, kept, std::min(digit_count, decimals));
  if (decimals > digit_count) {
    const int zeros = decimals - digit_count;
    text -= zeros;
    repeat(text, zeros, '0');
  }
  *--text = '.';
  return write_last_digits(text, kept, std::max(digit_count - decimals, 0));
}

// Writes the fixed-point field showing `kept` (not zero, `digit_count` digits) with `decimals`
// decimals.
inline void write_kept_fixed(char* out, std::uint64_t kept, int digit_count, bool negative,
                             int width, int decimals) {
  const int before_point = std::max(digit_count - decimals, 0);
  const int length = (negative ? 1 : 0) + before_point + 1 + decimals;
  if (length > width) return write_asterisks(out, width);
  repeat(out, width - length, ' ');
  char* end = out + width;
  char* text = kept <= UINT32_MAX ? write_point_number(end, static_cast<std::uint32_t>(kept),
                                                       digit_count, decimals)
                                  : write_point_number(end, kept, digit_count, decimals);
  if (negative) *--text = '-';
}

// A fixed-point field whose `wanted` digits (0 to 16) all come from the value: the digits of
// `exact` rounded half-up at that place, written as an integer with `decimals` decimals. This is
// what FieldDigits gives for such a field, carry and all, without its digit text.
void write_rounded_fixed(char* out, const Decimal17& exact, int wanted, bool negative, int width,
                         int decimals) {
  const std::uint64_t kept = kRoundedQuotients[static_cast<std::size_t>(16 - wanted)](exact.digits);
  if (kept == 0) return write_zero_fixed(out, width, decimals);
  write_kept_fixed(out, kept, decimal_length(kept), negative, width, decimals);
}

// The common field, a normal value with few decimals and fewer digits before the point than
// the digit limit, taken straight from the binary value; false when the value is not such a
// case, and the field is then left to the decimal expansion.
//
// The field shows the value rounded half-up to 17 significant digits and then half-up at its
// last decimal. With y = |value| × 10^decimals = I + f (I whole, 0 <= f < 1) and u the unit of
// the 17th significant digit of y, u = 10^(wanted - 17), the 17-digit rounding of y reaches
// I + 1/2 (a multiple of u) exactly when f >= 1/2 - u/2, and then the field shows I + 1, else
// I. In binary: 2f >= 1, or (1 - 2f) × 10^(17 - wanted) <= 1. A carry into a new leading digit
// makes the 17-digit form one digit longer; the field then shows 10^wanted either way, and the
// limit test below leaves room for that digit.
inline bool write_direct_fixed(char* out, double value, int digit_limit, int width, int decimals) {
  constexpr int kMaxDirectDecimals = 8;
  // |value| = mantissa / 2^shift; with at most 70 fraction bits every product below fits in
  // 128 bits: (1 - 2f) × 2^shift <= 2^70, times 10^17 < 2^57.
  constexpr int kMaxDirectShift = 70;
  if (decimals > kMaxDirectDecimals) return false;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> kFractionBits) & 0x7FF);
  const int shift = kExponentOffset - biased;
  if (biased == 0 || shift <= 0 || shift > kMaxDirectShift) return false;
  const std::uint64_t mantissa = (bits & (kHiddenBit - 1)) | kHiddenBit;
  const Uint128 scaled = Uint128{mantissa} * ten_to(decimals);
  const Uint128 one = Uint128{1} << shift;
  const Uint128 whole = scaled >> shift;
  const int limit = std::min(digit_limit, kDoubleDigitLimit);
  if (whole >= ten_to(limit - 1)) return false;
  const Uint128 twice_fraction = (scaled & (one - 1)) << 1;
  const auto integer = static_cast<std::uint64_t>(whole);
  const int wanted = integer == 0 ? 0 : decimal_length(integer);
  const bool up = twice_fraction >= one || (one - twice_fraction) * ten_to(17 - wanted) <= one;
  const std::uint64_t kept = integer + (up ? 1 : 0);
  if (kept == 0) {
    write_zero_fixed(out, width, decimals);
  } else {
    // I has `wanted` digits; I + 1 one more when it reaches 10^wanted.
    const int digit_count = kept >= ten_to(wanted) ? wanted + 1 : wanted;
    write_kept_fixed(out, kept, digit_count, value < 0, width, decimals);
  }
  return true;
}

// The field of most numbers a report shows, at most three decimals of a value below 2^52 and
// above 2^-11: write_direct_fixed's rounding in 64-bit arithmetic (a mantissa times 10^3 stays
// below 2^63), the digits written right to left in place; false when the value is not such a
// case.
inline bool write_short_fixed(char* out, double value, int digit_limit, int width, int decimals) {
  constexpr int kMaxShortDecimals = 3;
  constexpr int kMaxShortShift = 63;
  if (decimals > kMaxShortDecimals) return false;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> kFractionBits) & 0x7FF);
  const int shift = kExponentOffset - biased;
  if (biased == 0 || shift <= 0 || shift > kMaxShortShift) return false;
  const std::uint64_t mantissa = (bits & (kHiddenBit - 1)) | kHiddenBit;
  const std::uint64_t scaled = mantissa * kWordPowersOfTen[static_cast<std::size_t>(decimals)];
  const std::uint64_t one = std::uint64_t{1} << shift;
  const std::uint64_t whole = scaled >> shift;
  const int limit = std::min(digit_limit, kDoubleDigitLimit);
  if (whole >= kWordPowersOfTen[static_cast<std::size_t>(limit - 1)]) return false;
  const std::uint64_t twice_fraction = (scaled & (one - 1)) << 1;
  const int wanted = whole == 0 ? 0 : decimal_length(whole);
  const bool up =
      twice_fraction >= one || Uint128{one - twice_fraction} * ten_to(17 - wanted) <= Uint128{one};
  const std::uint64_t kept = whole + (up ? 1 : 0);
  if (kept == 0) {
    write_zero_fixed(out, width, decimals);
    return true;
  }
  // The digits before and after the point, split by a constant divisor.
  std::uint64_t before = kept;
  switch (decimals) {
    case 1:
      before = kept / 10;
      break;
    case 2:
      before = kept / 100;
      break;
    case 3:
      before = kept / 1000;
      break;
    default:
      break;
  }
  auto after = static_cast<std::uint32_t>(
      kept - before * kWordPowersOfTen[static_cast<std::size_t>(decimals)]);
  const bool negative = value < 0;
  const int before_point = before == 0 ? 0 : decimal_length(before);
  const int length = (negative ? 1 : 0) + before_point + 1 + decimals;
  if (length > width) {
    write_asterisks(out, width);
    return true;
  }
  repeat(out, width - length, ' ');
  char* text = write_last_digits(out + width, after, decimals);
  *--text = '.';
  text = write_last_digits(text, before, before_point);
  if (negative) *--text = '-';
  return true;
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

// The field from the value's 17 digits, rounded once more at the field's last decimal: the
// general path, which every quicker one must match.
void write_fixed_from_digits(char* out, const Decimal17& exact, bool negative, int digit_limit,
                             int width, int decimals) {
  const FieldDigits shown(exact, exact.exponent + decimals, digit_limit);
  if (shown.zero()) return write_zero_fixed(out, width, decimals);
  const int before_point = std::max(shown.exponent(), 0);
  const int length = (negative ? 1 : 0) + before_point + 1 + decimals;
  if (length > width) return write_asterisks(out, width);
  char* text = right_aligned(out, width, length);
  if (negative) *text++ = '-';
  for (int i = 0; i < before_point; ++i)
    *text++ = shown.digit(i);
  *text++ = '.';
  for (int j = 0; j < decimals; ++j)
    *text++ = shown.digit(shown.exponent() + j);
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
  const int log2 = static_cast<int>(std::bit_width(mantissa)) - 1 + binary_exponent;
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

void write_integer_field(char* out, std::int32_t value, int width) {
  const bool negative = value < 0;
  std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const int digit_count = decimal_length(magnitude);
  const int length = (negative ? 1 : 0) + digit_count;
  if (length > width) return write_asterisks(out, width);
  repeat(out, width - length, ' ');
  char* text = write_last_digits(out + width, magnitude, digit_count);
  if (negative) *--text = '-';
}

void write_fixed_field(char* out, double value, int digit_limit, int width, int decimals) {
  // Zeros, NaN, infinities and values too small or too large for it leave the short path at
  // once.
  if (write_short_fixed(out, value, digit_limit, width, decimals)) return;
  if (write_non_finite(out, value, width)) return;
  const double magnitude = std::fabs(value);
  if (magnitude == 0 || certainly_rounds_to_zero(magnitude, decimals)) {
    return write_zero_fixed(out, width, decimals);
  }
  if (write_direct_fixed(out, value, digit_limit, width, decimals)) return;
  const Decimal17 exact = decimal17(magnitude);
  if (exact.exponent < -decimals) return write_zero_fixed(out, width, decimals);
  const bool negative = value < 0;
  const int wanted = exact.exponent + decimals;
  if (decimals <= kDoubleDigitLimit && wanted <= std::min(digit_limit, kDoubleDigitLimit)) {
    return write_rounded_fixed(out, exact, wanted, negative, width, decimals);
  }
  write_fixed_from_digits(out, exact, negative, digit_limit, width, decimals);
}

void write_fixed_field_exactly(char* out, double value, int digit_limit, int width, int decimals) {
  if (write_non_finite(out, value, width)) return;
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return write_zero_fixed(out, width, decimals);
  write_fixed_from_digits(out, decimal17_from_expansion(magnitude), value < 0, digit_limit, width,
                          decimals);
}

void write_exponent_field(char* out, double value, int digit_limit, int width, int digits,
                          int scale) {
  if (write_non_finite(out, value, width)) return;
  const int wanted = scale > 0 ? digits + 1 : digits + scale;
  const FieldDigits shown(decimal17(std::fabs(value)), wanted, digit_limit);
  const int exponent = shown.zero() ? 0 : shown.exponent() - scale;
  const bool negative = value < 0 && !shown.zero();
  const int mantissa_length = scale > 0 ? digits + 2 : digits + 1;
  const int length = (negative ? 1 : 0) + mantissa_length + kExponentLength;
  if (!exponent_fits(exponent) || length > width) return write_asterisks(out, width);
  char* text = right_aligned(out, width, length);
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
