// What the lab takes for a JSON request and which paths may name a file of its page.

#include "serve/lab_server.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavolen {
namespace {

TEST(LabServer, TakesJsonInAnyCaseWithAUtf8CharsetAlone) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"application/json", true},
      {"APPLICATION/JSON", true},
      {"Application/Json ; charset=UTF-8", true},
      {"application/json; charset=utf-8", true},
      {"application/json;charset=\"utf-8\"", true},
      {" application/json ", true},
      {"application/jsonfoo", false},
      {"application/json-seq", false},
      {"application/json; charset=latin1", false},
      {"text/plain", false},
      {"application/x-www-form-urlencoded", false},
      {"", false},
  };
  for (const auto& [header, json] : cases)
    EXPECT_EQ(is_json_content_type(header), json) << header;
}

TEST(LabServer, ServesOnlyThePagesFiles) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/", true},
      {"/index.html", true},
      {"/lab.js", true},
      {"/lab.css", true},
      {"/jsme/", true},
      {"/jsme/jsme.nocache.js", true},
      {"/jsme/gwt/clear.cache.gif", true},
      {"/CMakeLists.txt", false},
      {"/package.json", false},
      {"/package-lock.json", false},
      {"/install_editor.cmake", false},
      {"/jsme/license.txt", false},
      {"/.git", false},
      {"/Makefile", false},
      {std::string("/index.html\0.js", 15), false},
  };
  for (const auto& [path, served] : cases)
    EXPECT_EQ(is_served_file(path), served) << path;
}

}  // namespace
}  // namespace tavolen
