#include "textio/layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "textio/format_items.h"
#include "textio/number_digits.h"

namespace tavolen {
namespace {

// A format text can describe far more output than any write needs ("(99999(99999(1X)))"), or
// loop without consuming values; the walk refuses to spend more than this many steps, literal
// characters and blanks, plus an allowance per value.
constexpr std::uint64_t kWorkLimit = std::uint64_t{1} << 22;
constexpr std::uint64_t kWorkPerValue = 1024;
// Spending up to this much at once is compared with the limit later, at the walk's next check.
constexpr std::uint64_t kUncheckedSpending = 64;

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

// The value a float field takes, or nothing when the value is of another kind.
std::optional<FloatValue> float_of(const Value& value) {
  if (const auto* wide = std::get_if<double>(&value)) return FloatValue{*wide, kDoubleDigitLimit};
  if (const auto* narrow = std::get_if<float>(&value)) {
    return FloatValue{static_cast<double>(*narrow), kFloatDigitLimit};
  }
  return std::nullopt;
}

// Where the characters of a record live: a block on the stack for the records the program writes
// (a few hundred columns at most), the heap beyond that.
struct RecordStorage {
  static constexpr std::size_t kInlineCapacity = 1024;
  std::array<char, kInlineCapacity> inline_block;
  std::unique_ptr<char[]> heap_block;
};

// A larger block holding the first `size` characters of `data`; it replaces the storage's heap
// block.
char* grown_block(RecordStorage& storage, const char* data, std::size_t size, std::size_t wanted) {
  auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
  std::memcpy(bigger.get(), data, size);
  storage.heap_block = std::move(bigger);
  return storage.heap_block.get();
}

// The record a write is building. Fields are written straight into its characters, in storage
// the write provides; the number writers fill their columns there without a std::string in
// between.
class RecordBuffer {
 public:
  explicit RecordBuffer(RecordStorage& storage)
      : storage_(&storage), data_(storage.inline_block.data()) {}

  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  void clear() { size_ = 0; }

  // Makes the record `count` characters longer and returns the first of them, to be written.
  char* extend(std::size_t count) {
    if (capacity_ - size_ < count) {
      const std::size_t wanted = std::max(size_ + count, 2 * capacity_);
      data_ = grown_block(*storage_, data_, size_, wanted);
      capacity_ = wanted;
    }
    char* place = data_ + size_;
    size_ += count;
    return place;
  }

  void append(std::string_view text) {
    char* place = extend(text.size());
    const char* from = text.data();
    const std::size_t count = text.size();
    // Literals are mostly a few characters: copied in at most two overlapping moves, without a
    // call into the C library.
    if (count > 16) {
      std::memcpy(place, from, count);
    } else if (count >= 8) {
      copy_ends<8>(place, from, count);
    } else if (count >= 4) {
      copy_ends<4>(place, from, count);
    } else if (count >= 2) {
      copy_ends<2>(place, from, count);
    } else if (count == 1) {
      *place = *from;
    }
  }

  void append_blanks(std::size_t count) { write_repeated(extend(count), count, ' '); }

 private:
  // Copies the first and the last `Size` of `count` characters (Size <= count <= 2 × Size).
  template <std::size_t Size>
  static void copy_ends(char* to, const char* from, std::size_t count) {
    char head[Size];
    char tail[Size];
    std::memcpy(head, from, Size);
    std::memcpy(tail, from + count - Size, Size);
    std::memcpy(to, head, Size);
    std::memcpy(to + count - Size, tail, Size);
  }

  RecordStorage* storage_;
  char* data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = RecordStorage::kInlineCapacity;
};

void append_text_field(RecordBuffer& out, std::string_view text, std::int32_t width) {
  if (width == kOwnLength) {
    out.append(text);
    return;
  }
  const auto columns = static_cast<std::size_t>(width);
  if (columns < text.size()) {
    out.append(text.substr(0, columns));
    return;
  }
  out.append_blanks(columns - text.size());
  out.append(text);
}

// One walk of a compiled format text over the values of a write.
class FormatWalk {
 public:
  FormatWalk(Destination& destination, const FormatView& format, std::span<const Value> values,
             int count, RecordStorage& storage)
      : record_(storage),
        destination_(destination),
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

  // Work is counted at every step but compared with the limit only where that can matter: before
  // anything leaves the walk (a record, an error), wherever much is spent at once, at every step
  // of the general walk and after every pass of a flat group. A walk over the limit therefore
  // ends with the same records written, and the same error, as one checked at every step.
  void spend(std::uint64_t amount) {
    work_ += amount;
    if (amount > kUncheckedSpending) check_work();
  }

  void check_work() const {
    if (work_ > work_limit_) refuse("a format text needs more work than a write allows");
  }

  [[noreturn]] void refuse_value(const char* reason) const {
    check_work();
    refuse(reason);
  }

  // Carries out the item at the current place; false when the walk stops.
  bool step() {
    spend(1);
    check_work();
    if (position_ == format_.items.size()) return restart();
    const FormatItem& item = format_.items[position_++];
    switch (item.kind) {
      case FormatItemKind::kGroupOpen:
        return open_group(item);
      case FormatItemKind::kGroupClose:
        return close_group();
      default:
        return carry_out(item);
    }
  }

  // Carries out an item that is no parenthesis; false when the walk stops.
  bool carry_out(const FormatItem& item) {
    if (item.folded_steps != 0) {
      // The advances folded into the item, each a step of its own.
      spend(item.folded_steps);
      pending_blanks_ += item.blanks_before;
    }
    switch (item.kind) {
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
    if (item.flat) return run_flat_group(item, repeats);
    groups_[depth_++] = {position_ - 1, repeats};
    return true;
  }

  // A group without groups inside runs all its repetitions here, step for step as the walk
  // would take them, without going back through the group stack for each.
  bool run_flat_group(const FormatItem& open, std::int64_t repeats) {
    const FormatItem* first = &open + 1;
    const FormatItem* close = &format_.items[open.partner];
    if (close - first == 1 && first->kind == FormatItemKind::kFixedField) {
      return run_fixed_field_group(open, *first, repeats);
    }
    for (std::int64_t left = repeats; left > 0; --left) {
      for (const FormatItem* item = first; item != close; ++item) {
        spend(1);
        if (!carry_out(*item)) return false;
      }
      spend(1);
      check_work();
    }
    position_ = open.partner + 1;
    return true;
  }

  // The commonest group of all, one fixed-point field with the blanks before it ("^(2X,F6.3)"
  // holds most numbers of a report): the steps of run_flat_group, without the item switch.
  bool run_fixed_field_group(const FormatItem& open, const FormatItem& item, std::int64_t repeats) {
    if (item.blanks_before + static_cast<std::uint64_t>(item.width) <= kUncheckedSpending &&
        pending_blanks_ <= kUncheckedSpending) {
      return run_short_fixed_fields(open, item, repeats);
    }
    const std::uint64_t steps = 1 + std::uint64_t{item.folded_steps};
    for (std::int64_t left = repeats; left > 0; --left) {
      work_ += steps;
      pending_blanks_ += item.blanks_before;
      if (!values_left()) return false;
      const Value& value = values_[next_value_++];
      ++consumed_in_pass_;
      settle_blanks();
      const std::optional<FloatValue> number = float_of(value);
      if (!number) refuse_value("a float field was given a value that is not a float");
      write_fixed_field(field(item), number->value, number->digit_limit, item.width, item.decimals);
      spend(1);
      check_work();
    }
    position_ = open.partner + 1;
    return true;
  }

  // run_fixed_field_group for fields of a few columns: the columns of all of them taken from the
  // record at once and the work compared with the limit once. Work only grows, and it is
  // compared again before a value error or a record leaves the walk, so the walk ends the same.
  bool run_short_fixed_fields(const FormatItem& open, const FormatItem& item,
                              std::int64_t repeats) {
    const std::uint64_t steps = 1 + std::uint64_t{item.folded_steps};
    const auto left = static_cast<std::uint64_t>(values_.size() - next_value_);
    const std::uint64_t fields = std::min(static_cast<std::uint64_t>(repeats), left);
    const std::size_t blanks = static_cast<std::size_t>(item.blanks_before);
    const auto width = static_cast<std::size_t>(item.width);
    const std::size_t first_blanks = static_cast<std::size_t>(pending_blanks_) + blanks;
    if (fields > 0) {
      char* out = record_.extend(first_blanks - blanks + fields * (blanks + width));
      pending_blanks_ = first_blanks;
      for (std::uint64_t k = 0; k < fields; ++k) {
        const std::size_t before = k == 0 ? first_blanks : blanks;
        work_ += steps + before + 1;
        const std::optional<FloatValue> number = float_of(values_[next_value_++]);
        ++consumed_in_pass_;
        pending_blanks_ = 0;
        write_repeated(out, before, ' ');
        out += before;
        if (!number) refuse_value("a float field was given a value that is not a float");
        write_fixed_field(out, number->value, number->digit_limit, item.width, item.decimals);
        out += width;
      }
      check_work();
    }
    if (fields < static_cast<std::uint64_t>(repeats)) {
      // The values ran out: the next field's blanks are pending when the walk stops.
      work_ += steps;
      pending_blanks_ += item.blanks_before;
      return false;
    }
    position_ = open.partner + 1;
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
    record_.append_blanks(static_cast<std::size_t>(pending_blanks_));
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
      case FormatItemKind::kIntegerField: {
        const auto* integer = std::get_if<std::int32_t>(&value);
        if (integer == nullptr) {
          refuse_value("an integer field was given a value that is not a 32-bit integer");
        }
        return write_integer_field(field(item), *integer, item.width);
      }
      case FormatItemKind::kFixedField: {
        const std::optional<FloatValue> number = float_of(value);
        if (!number) refuse_value("a float field was given a value that is not a float");
        return write_fixed_field(field(item), number->value, number->digit_limit, item.width,
                                 item.decimals);
      }
      case FormatItemKind::kExponentField: {
        const std::optional<FloatValue> number = float_of(value);
        if (!number) refuse_value("a float field was given a value that is not a float");
        return write_exponent_field(field(item), number->value, number->digit_limit, item.width,
                                    item.decimals, item.scale);
      }
      default: {
        const auto* text = std::get_if<std::string_view>(&value);
        if (text == nullptr) refuse_value("a text field was given a value that is not a text");
        return append_text_field(record_, *text, item.width);
      }
    }
  }

  char* field(const FormatItem& item) {
    return record_.extend(static_cast<std::size_t>(item.width));
  }

  void end_record() {
    spend(1);
    check_work();
    destination_.put_record(record_.view());
    record_.clear();
    pending_blanks_ = 0;
  }

  RecordBuffer record_;
  Destination& destination_;
  FormatView format_;
  std::span<const Value> values_;
  std::int64_t supplied_count_;
  std::uint64_t work_limit_;
  std::uint64_t work_ = 0;
  std::size_t next_value_ = 0;
  std::size_t consumed_in_pass_ = 0;
  std::size_t position_ = 0;
  std::array<OpenGroup, kMaxGroupDepth> groups_{};
  std::size_t depth_ = 0;
  std::uint64_t pending_blanks_ = 0;
};

// The free-form layout: a record begins with a blank, integers take 11 columns when first in
// their record and 12 otherwise, texts follow directly.
class FreeWalk {
 public:
  FreeWalk(Destination& destination, RecordStorage& storage)
      : record_(storage), destination_(destination) {
    record_.append_blanks(1);
  }
  FreeWalk(const FreeWalk&) = delete;
  FreeWalk& operator=(const FreeWalk&) = delete;

  void write(const Value& value) {
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
      make_room(kFreeIntegerWidth);
      const int width = first_in_record_ ? kFreeFirstIntegerWidth : kFreeIntegerWidth;
      write_integer_field(record_.extend(static_cast<std::size_t>(width)), *integer, width);
    } else {
      const std::string_view text = std::get<std::string_view>(value);
      make_room(text.size());
      record_.append(text);
    }
    first_in_record_ = false;
  }

  void finish() { destination_.put_record(record_.view()); }

 private:
  // A value that would pass column 80 goes to a new record, unless this one holds no value
  // yet: then it is written whole however long it is.
  void make_room(std::size_t length) {
    if (first_in_record_ || record_.size() + length <= kFreeRecordLength) return;
    destination_.put_record(record_.view());
    record_.clear();
    record_.append_blanks(1);
    first_in_record_ = true;
  }

  RecordBuffer record_;
  Destination& destination_;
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
  RecordStorage storage;
  FormatWalk(destination, format->view(), values, count, storage).run();
}

void FORMATWRITE(Destination& destination, const FormatView& format, std::span<const Value> values,
                 int count) {
  if (count < 0) refuse("the repeat count of a write is negative");
  RecordStorage storage;
  FormatWalk(destination, format, values, count, storage).run();
}

void FORMATWRITE(Destination& destination, const FormatView& format,
                 std::initializer_list<Value> values, int count) {
  FORMATWRITE(destination, format, std::span<const Value>(values.begin(), values.size()), count);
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
  RecordStorage storage;
  FreeWalk walk(destination, storage);
  for (const Value& value : values)
    walk.write(value);
  walk.finish();
}

void FREEWRITE(Destination& destination, std::initializer_list<Value> values) {
  FREEWRITE(destination, std::span<const Value>(values.begin(), values.size()));
}

}  // namespace tavolen
