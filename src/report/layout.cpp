#include "report/layout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "report/format_items.h"
#include "report/number_digits.h"

namespace tavolen {
namespace {

// A format text can describe far more output than any write needs ("(99999(99999(1X)))"), or
// loop without consuming values; the walk refuses to spend more than this many steps, literal
// characters and blanks, plus an allowance per value.
constexpr std::uint64_t kWorkLimit = std::uint64_t{1} << 22;
constexpr std::uint64_t kWorkPerValue = 1024;

constexpr std::size_t kFreeRecordLength = 80;
constexpr int kFreeFirstIntegerWidth = 11;
constexpr int kFreeIntegerWidth = 12;

[[noreturn]] void refuse(const char* reason) {
  throw std::invalid_argument(reason);
}

// A float value widened to 64 bits, with the number of digits its own kind carries.
struct FloatValue {
  double value = 0;
  int digit_limit = kDoubleDigitLimit;
};

FloatValue float_of(const Value& value) {
  if (const auto* wide = std::get_if<double>(&value)) return {*wide, kDoubleDigitLimit};
  if (const auto* narrow = std::get_if<float>(&value)) {
    return {static_cast<double>(*narrow), kFloatDigitLimit};
  }
  refuse("a float field was given a value that is not a float");
}

std::int32_t integer_of(const Value& value) {
  if (const auto* integer = std::get_if<std::int32_t>(&value)) return *integer;
  refuse("an integer field was given a value that is not a 32-bit integer");
}

std::string_view text_of(const Value& value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) return *text;
  refuse("a text field was given a value that is not a text");
}

void append_text_field(std::string& out, std::string_view text, std::int32_t width) {
  if (width == kOwnLength) {
    out.append(text);
    return;
  }
  const auto columns = static_cast<std::size_t>(width);
  if (columns < text.size()) {
    out.append(text.substr(0, columns));
    return;
  }
  out.append(columns - text.size(), ' ');
  out.append(text);
}

// One walk of a compiled format text over the values of a write.
class FormatWalk {
 public:
  FormatWalk(Destination& destination, const CompiledFormat& format, std::span<const Value> values,
             int count)
      : destination_(destination),
        format_(format),
        values_(values),
        supplied_count_(count),
        work_limit_(kWorkLimit + kWorkPerValue * values.size()) {}

  void run() {
    while (step()) {
    }
    end_record();
  }

 private:
  struct OpenGroup {
    std::size_t open = 0;
    std::int64_t remaining = 0;
  };

  bool values_left() const { return next_value_ < values_.size(); }

  void spend(std::uint64_t amount) {
    work_ += amount;
    if (work_ > work_limit_) refuse("a format text needs more work than a write allows");
  }

  // Carries out the item at the current place; false when the walk stops.
  bool step() {
    spend(1);
    if (position_ == format_.items.size()) return restart();
    const FormatItem& item = format_.items[position_++];
    switch (item.kind) {
      case FormatItemKind::kGroupOpen:
        return open_group(item);
      case FormatItemKind::kGroupClose:
        return close_group();
      case FormatItemKind::kLiteral:
        return write_literal(format_.literal(item));
      case FormatItemKind::kAdvance:
        pending_blanks_ += static_cast<std::uint64_t>(item.count);
        return true;
      case FormatItemKind::kColumn:
        move_to_column(item.count);
        return true;
      case FormatItemKind::kEndRecord:
        end_record();
        return true;
      case FormatItemKind::kStopMark:
        return values_left();
      default:
        return write_field(item);
    }
  }

  // At the end of the format text with values left the walk resumes at the restart group; a
  // pass that consumed no value would only repeat itself, so the walk stops instead.
  bool restart() {
    if (!values_left() || consumed_in_pass_ == 0) return false;
    end_record();
    consumed_in_pass_ = 0;
    position_ = format_.restart;
    return true;
  }

  bool open_group(const FormatItem& item) {
    const std::int64_t repeats = item.count == kSuppliedCount ? supplied_count_ : item.count;
    if (repeats <= 0) {
      position_ = item.partner + 1;
      return true;
    }
    groups_[depth_++] = {position_ - 1, repeats};
    return true;
  }

  bool close_group() {
    OpenGroup& group = groups_[depth_ - 1];
    if (--group.remaining > 0) {
      position_ = group.open + 1;
    } else {
      --depth_;
    }
    return true;
  }

  // Puts the pending blanks into the record: a character follows them.
  void settle_blanks() {
    if (pending_blanks_ == 0) return;
    spend(pending_blanks_);
    record_.append(static_cast<std::size_t>(pending_blanks_), ' ');
    pending_blanks_ = 0;
  }

  bool write_literal(std::string_view text) {
    if (text.empty()) return true;
    spend(text.size());
    settle_blanks();
    record_.append(text);
    return true;
  }

  // A column left of the current one keeps the current column: nothing already written is
  // overwritten.
  void move_to_column(std::int32_t column) {
    const auto target = static_cast<std::uint64_t>(column - 1);
    pending_blanks_ = target > record_.size() ? target - record_.size() : 0;
  }

  bool write_field(const FormatItem& item) {
    if (!values_left()) return false;
    const Value& value = values_[next_value_++];
    ++consumed_in_pass_;
    settle_blanks();
    append_field(item, value);
    return true;
  }

  void append_field(const FormatItem& item, const Value& value) {
    switch (item.kind) {
      case FormatItemKind::kIntegerField:
        return append_integer_field(record_, integer_of(value), item.width);
      case FormatItemKind::kFixedField: {
        const FloatValue number = float_of(value);
        return append_fixed_field(record_, number.value, number.digit_limit, item.width,
                                  item.decimals);
      }
      case FormatItemKind::kExponentField: {
        const FloatValue number = float_of(value);
        return append_exponent_field(record_, number.value, number.digit_limit, item.width,
                                     item.decimals, item.scale);
      }
      default:
        return append_text_field(record_, text_of(value), item.width);
    }
  }

  void end_record() {
    spend(1);
    destination_.put_record(record_);
    record_.clear();
    pending_blanks_ = 0;
  }

  Destination& destination_;
  const CompiledFormat& format_;
  std::span<const Value> values_;
  std::int64_t supplied_count_;
  std::uint64_t work_limit_;
  std::uint64_t work_ = 0;
  std::size_t next_value_ = 0;
  std::size_t consumed_in_pass_ = 0;
  std::size_t position_ = 0;
  std::array<OpenGroup, kMaxGroupDepth> groups_{};
  std::size_t depth_ = 0;
  std::string record_;
  std::uint64_t pending_blanks_ = 0;
};

// The free-form layout: a record begins with a blank, integers take 11 columns when first in
// their record and 12 otherwise, texts follow directly.
class FreeWalk {
 public:
  explicit FreeWalk(Destination& destination) : destination_(destination) {}

  void write(const Value& value) {
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
      make_room(kFreeIntegerWidth);
      append_integer_field(record_, *integer,
                           first_in_record_ ? kFreeFirstIntegerWidth : kFreeIntegerWidth);
    } else {
      const std::string_view text = std::get<std::string_view>(value);
      make_room(text.size());
      record_.append(text);
    }
    first_in_record_ = false;
  }

  void finish() { destination_.put_record(record_); }

 private:
  // A value that would pass column 80 goes to a new record, unless this one holds no value
  // yet: then it is written whole however long it is.
  void make_room(std::size_t length) {
    if (first_in_record_ || record_.size() + length <= kFreeRecordLength) return;
    destination_.put_record(record_);
    record_.assign(1, ' ');
    first_in_record_ = true;
  }

  Destination& destination_;
  std::string record_ = " ";
  bool first_in_record_ = true;
};

void check_free_values(std::span<const Value> values) {
  for (const Value& value : values) {
    if (!std::holds_alternative<std::int32_t>(value) &&
        !std::holds_alternative<std::string_view>(value)) {
      refuse("a free-form write takes only texts and 32-bit integers");
    }
  }
}

}  // namespace

TextVariable::TextVariable(std::size_t length) : text_(length, ' ') {}

void TextVariable::put_record(std::string_view record) {
  const std::size_t length = text_.size();
  text_.assign(record.substr(0, length));
  text_.resize(length, ' ');
}

void CrLfBuffer::put_record(std::string_view record) {
  bytes_.append(record);
  bytes_.append("\r\n");
}

void FORMATWRITE(Destination& destination, std::string_view format_text,
                 std::span<const Value> values, int count) {
  if (count < 0) refuse("the repeat count of a write is negative");
  const std::shared_ptr<const CompiledFormat> format = cached_format(format_text);
  FormatWalk(destination, *format, values, count).run();
}

void FORMATWRITE(Destination& destination, std::string_view format_text,
                 std::initializer_list<Value> values, int count) {
  FORMATWRITE(destination, format_text, std::span<const Value>(values.begin(), values.size()),
              count);
}

void FREEWRITE(Destination& destination, std::span<const Value> values) {
  check_free_values(values);
  if (values.empty()) {
    destination.put_record({});
    return;
  }
  FreeWalk walk(destination);
  for (const Value& value : values)
    walk.write(value);
  walk.finish();
}

void FREEWRITE(Destination& destination, std::initializer_list<Value> values) {
  FREEWRITE(destination, std::span<const Value>(values.begin(), values.size()));
}

}  // namespace tavolen
