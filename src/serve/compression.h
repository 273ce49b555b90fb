#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavolen {

/// The content codings the lab's server answers in.
enum class Encoding { kNone, kGzip, kBrotli };

/// The coding a body of `size` bytes goes out in for a request's Accept-Encoding header: Brotli
/// when the client takes it, else gzip, else none; none for a body too small to gain from it or
/// a coding the header refuses with q=0.
Encoding chosen_encoding(std::string_view accept_encoding, std::size_t size);

/// The Content-Encoding header's value of `encoding` ("br", "gzip"; empty for none).
std::string_view encoding_name(Encoding encoding);

/// `body` compressed with `encoding` at a level whose cost stays small beside the time the body
/// took to make (lower for larger bodies); nothing when the coding failed or gained nothing.
std::optional<std::string> compressed(std::string_view body, Encoding encoding);

}  // namespace tavolen
