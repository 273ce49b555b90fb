#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavolen {

/// `tavolen serve ARGS...`: serves the Hückel lab's page and its JSON API until SIGINT or
/// SIGTERM, then finishes the requests in flight. Returns the exit status.
int run_serve_command(std::span<const std::string> args);

/// Whether a request's Content-Type header is application/json, in any case, with no charset
/// parameter but UTF-8.
bool is_json_content_type(std::string_view header);

/// Whether a decoded request path may name a file of the page: a folder's index, or a file of
/// the kinds a page loads (HTML, script, style, image, font); never one with a NUL byte in it.
/// The build tree's page folder also holds its build and npm files, which are not served.
bool is_served_file(std::string_view path);

}  // namespace tavolen
