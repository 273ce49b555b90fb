// Format texts and values through the layout engine's two writes.
//
// Input: byte 0 chooses the destination (bit 0: a text variable, else CR LF records) and whether
// the values also go through the free-form write (bit 1); byte 1 is the repeat count of "^"
// groups as a signed byte; byte 2 the length of the text variable; then the format text up to a
// NUL byte; then values, each a tag byte (mod 4: 0 a 32-bit integer, 1 a float, 2 a double,
// 3 a text) followed by 4 or 8 little-endian bytes, or for a text a length byte and its bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "textio/layout.h"

namespace tavolen {
namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size)
      : text_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return text_.empty(); }
  std::uint8_t byte() {
    if (text_.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(text_.front());
    text_.remove_prefix(1);
    return value;
  }
  std::string_view take(std::size_t count) {
    const std::string_view part = text_.substr(0, count);
    text_.remove_prefix(part.size());
    return part;
  }
  std::string_view take_until_nul() {
    const std::size_t nul = text_.find('\0');
    const std::string_view part = text_.substr(0, nul);
    text_.remove_prefix(nul == std::string_view::npos ? text_.size() : nul + 1);
    return part;
  }
  template <typename T>
  T number() {
    T value{};
    const std::string_view part = take(sizeof(T));
    std::memcpy(&value, part.data(), part.size());
    return value;
  }

 private:
  std::string_view text_;
};

std::vector<Value> values_from(Bytes& bytes) {
  std::vector<Value> values;
  while (!bytes.empty()) {
    switch (bytes.byte() % 4) {
      case 0:
        values.emplace_back(bytes.number<std::int32_t>());
        break;
      case 1:
        values.emplace_back(bytes.number<float>());
        break;
      case 2:
        values.emplace_back(bytes.number<double>());
        break;
      default:
        values.emplace_back(bytes.take(bytes.byte()));
        break;
    }
  }
  return values;
}

void write_all(Destination& destination, std::string_view format, std::span<const Value> values,
               int count, bool free_form) {
  try {
    FORMATWRITE(destination, format, values, count);
  } catch (const std::invalid_argument&) {
    // A malformed format text or a value of the wrong kind is refused, never written.
  }
  if (!free_form) return;
  std::vector<Value> free_values;
  for (const Value& value : values) {
    if (std::holds_alternative<std::int32_t>(value) ||
        std::holds_alternative<std::string_view>(value)) {
      free_values.push_back(value);
    }
  }
  FREEWRITE(destination, free_values);
}

}  // namespace
}  // namespace tavolen

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavolen;
  Bytes bytes(data, size);
  const std::uint8_t mode = bytes.byte();
  const int count = static_cast<std::int8_t>(bytes.byte());
  const std::size_t length = bytes.byte();
  const std::string_view format = bytes.take_until_nul();
  const std::vector<Value> values = values_from(bytes);
  if ((mode & 1) != 0) {
    TextVariable variable(length);
    write_all(variable, format, values, count, (mode & 2) != 0);
  } else {
    CrLfBuffer buffer;
    write_all(buffer, format, values, count, (mode & 2) != 0);
  }
  return 0;
}
