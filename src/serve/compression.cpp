#include "serve/compression.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace tavolen {
namespace {

// Under a kibibyte a body fits in a packet or two: coding it would cost more than it saves.
constexpr std::size_t kSmallestCompressed = 1024;
// Brotli's default quality (11) takes seconds for a molecule's pictures (a few MiB); quality 5
// takes a few milliseconds for a page's script, and quality 0 (a tenth of C60's answer with its
// pictures, still smaller than gzip's fastest) a few milliseconds for a large answer, well under
// the time its calculation took.
constexpr std::size_t kLargeBody = 256 * 1024;
constexpr int kSmallBodyQuality = 5;
constexpr int kLargeBodyQuality = 0;
constexpr int kBrotliWindow = 22;
constexpr int kGzipLevel = 1;
constexpr int kGzipWindow = 15 + 16;  // 16: a gzip header and trailer rather than zlib's
constexpr int kGzipMemory = 8;

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Whether one element of Accept-Encoding ("br", "gzip;q=0.8") names `coding` with a weight above
// zero.
bool accepts(std::string_view element, std::string_view coding) {
  const auto semicolon = element.find(';');
  if (trimmed(element.substr(0, semicolon)) != coding) return false;
  if (semicolon == std::string_view::npos) return true;
  const std::string parameters = lowered(element.substr(semicolon + 1));
  const auto q = parameters.find("q=");
  if (q == std::string::npos) return true;
  const std::string_view weight = trimmed(std::string_view(parameters).substr(q + 2));
  return weight.find_first_not_of("0.") != std::string_view::npos;
}

bool header_accepts(std::string_view header, std::string_view coding) {
  const std::string text = lowered(header);
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    if (accepts(rest.substr(0, comma), coding)) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

std::optional<std::string> brotli(std::string_view body) {
  const int quality = body.size() > kLargeBody ? kLargeBodyQuality : kSmallBodyQuality;
  std::string out(BrotliEncoderMaxCompressedSize(body.size()), '\0');
  std::size_t size = out.size();
  if (out.empty() ||
      BrotliEncoderCompress(quality, kBrotliWindow, BROTLI_MODE_TEXT, body.size(),
                            reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_TRUE) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::optional<std::string> gzip(std::string_view body) {
  if (body.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
  z_stream stream{};
  if (deflateInit2(&stream, kGzipLevel, Z_DEFLATED, kGzipWindow, kGzipMemory, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return std::nullopt;
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  const std::size_t size = stream.total_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace

Encoding chosen_encoding(std::string_view accept_encoding, std::size_t size) {
  if (size < kSmallestCompressed) return Encoding::kNone;
  if (header_accepts(accept_encoding, "br")) return Encoding::kBrotli;
  if (header_accepts(accept_encoding, "gzip")) return Encoding::kGzip;
  return Encoding::kNone;
}

std::string_view encoding_name(Encoding encoding) {
  switch (encoding) {
    case Encoding::kBrotli:
      return "br";
    case Encoding::kGzip:
      return "gzip";
    case Encoding::kNone:
      break;
  }
  return {};
}

std::optional<std::string> compressed(std::string_view body, Encoding encoding) {
  std::optional<std::string> out;
  if (encoding == Encoding::kBrotli) out = brotli(body);
  if (encoding == Encoding::kGzip) out = gzip(body);
  if (out && out->size() >= body.size()) return std::nullopt;
  return out;
}

}  // namespace tavolen
