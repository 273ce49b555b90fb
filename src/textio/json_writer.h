#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavolen {

/// Room write_shortest needs at `out`: it writes at most 24 characters, and scratch past them.
constexpr int kShortestRoom = 48;

/// Writes a finite double at `out` as std::to_chars(first, last, number) does (the shortest
/// digits that read back as the same double, fixed or scientific, whichever is shorter) and
/// returns the end.
char* write_shortest(double number, char* out);

/// A number as the JSON documents write it at `out` (whole numbers as integers, a number that is
/// not finite as null), with kShortestRoom there; returns the end.
char* write_number(double number, char* out);

/// Row `index` of an order-`count` matrix whose elements below the diagonal are mostly the
/// same doubles as their mirrors above: `numbers` (`stride` apart) the row, `mirrors` (one
/// apart) the column of the same index, and `texts` (count x count) where each element's text
/// lies in the output, filled in by each row for the rows after it.
struct SymmetricRow {
  const double* numbers = nullptr;
  std::size_t stride = 1;
  const double* mirrors = nullptr;
  std::size_t index = 0;
  std::size_t count = 0;
  std::pair<std::size_t, std::size_t>* texts = nullptr;
};

/// Writes one JSON text into a string, with the commas in their places. Numbers are written in
/// the shortest form that reads back as the same double; text is written as UTF-8, bytes that
/// are not UTF-8 as U+FFFD.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}
  /// The same, handing the text written so far to `drain` (which empties it) at each
  /// checkpoint() once it holds `bytes` or more: a document of any size in a bounded buffer.
  JsonWriter(std::string& out, std::function<void(std::string&)> drain, std::size_t bytes)
      : out_(out), drain_(std::move(drain)), drain_bytes_(bytes) {}

  /// A point between values where the text so far may be handed on.
  void checkpoint() {
    if (drain_ && out_.size() >= drain_bytes_) drain_(out_);
  }

  /// Opens an object or array, as a value or under `key`.
  void begin_object();
  void begin_array();
  void end_object();
  void end_array();
  /// The key of the next value in the current object.
  void key(std::string_view name);
  /// A key that comes from the input (an SD data item's name), escaped as a string value is.
  void text_key(std::string_view name);

  void value(double number);
  /// Values already written as JSON text, commas between them, as the next values here.
  void raw_values(std::string_view text);
  /// The same, handed straight on to the drain when there is one (which empties `text`)
  /// instead of copied into the output first.
  void pass_values(std::string& text);
  /// An array of `count` numbers, `stride` doubles apart.
  void values(const double* numbers, std::size_t count, std::size_t stride = 1);
  /// A row of a nearly symmetric matrix as an array, an element that is the same double as its
  /// mirror copied from the mirror's text. The output must still hold the earlier rows.
  void mirrored_row(const SymmetricRow& row);
  void value(int number);
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(bool flag);
  void null();
  /// A number or null.
  void value(const std::optional<double>& number);
  void value(const std::optional<int>& number);

 private:
  void separate();
  void append_number(double number);
  void text(std::string_view text);

  std::string& out_;
  std::function<void(std::string&)> drain_;
  std::size_t drain_bytes_ = 0;
  std::vector<bool> first_;
  bool after_key_ = false;
};

}  // namespace tavolen
