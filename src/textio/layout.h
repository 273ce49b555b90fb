#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tavolen {

// FORMATWRITE and FREEWRITE: historical routine names (docs/ARCHITECTURE.md, "Names in the code").

/// One value handed to a write: a 32-bit integer, a 32-bit or 64-bit float, or a text of fixed
/// length (its trailing blanks are part of it).
using Value = std::variant<std::int32_t, float, double, std::string_view>;

/// Where the records of a write go. A record is one line, handed over without a line end.
class Destination {
 public:
  virtual ~Destination() = default;
  /// Receives one complete record.
  virtual void put_record(std::string_view record) = 0;
};

/// A text variable of fixed length: the single record of a write, blank filled to its length.
class TextVariable final : public Destination {
 public:
  explicit TextVariable(std::size_t length);
  void put_record(std::string_view record) override;
  /// The variable's contents, always exactly `length` characters.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

/// Records collected in memory with CR LF after each, the way the report file holds them.
class CrLfBuffer : public Destination {
 public:
  void put_record(std::string_view record) override;
  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 protected:
  std::string bytes_;
};

/// Writes `values` under the format text; `count` is the repeat count of "^" groups.
/// A malformed format text is a programming error and throws std::invalid_argument.
void FORMATWRITE(Destination& destination, std::string_view format_text,
                 std::span<const Value> values, int count = 0);
void FORMATWRITE(Destination& destination, std::string_view format_text,
                 std::initializer_list<Value> values, int count = 0);

struct FormatView;

/// FORMATWRITE under a format text compiled beforehand: a literal compiled with the program
/// (static_format), or a CompiledFormat's view.
void FORMATWRITE(Destination& destination, const FormatView& format, std::span<const Value> values,
                 int count = 0);
void FORMATWRITE(Destination& destination, const FormatView& format,
                 std::initializer_list<Value> values, int count = 0);

/// Writes `values` (texts and 32-bit integers) in the free-form layout; no values writes one
/// empty record.
void FREEWRITE(Destination& destination, std::span<const Value> values);
void FREEWRITE(Destination& destination, std::initializer_list<Value> values = {});

}  // namespace tavolen
