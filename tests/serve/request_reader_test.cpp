// Reading a request whole before a handler sees it: bodies joined and inflated within the limit
// as they come, heads bounded in size and lines, and each malformed request refused by status.

#include "serve/request_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace tavolen {
namespace {

constexpr std::size_t kLimit = 1024 * 1024;

std::string gzipped(const std::string& text) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&stream, text.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

std::string chunked(const std::string& body, std::size_t piece) {
  std::string text;
  char size[32];
  for (std::size_t at = 0; at < body.size(); at += piece) {
    const std::string part = body.substr(at, piece);
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    text += size + part + "\r\n";
  }
  return text + "0\r\n\r\n";
}

std::string post(const std::string& headers, const std::string& body) {
  return "POST /api/calc HTTP/1.1\r\nHost: h\r\n" + headers + "\r\n" + body;
}

// Each byte apart, as the slowest client sends them.
RequestReader::State fed_bytewise(RequestReader& reader, const std::string& bytes) {
  for (const char c : bytes)
    reader.feed(std::string_view(&c, 1));
  return reader.state();
}

TEST(RequestReader, RewritesEveryBodyAsOneWithItsLength) {
  const std::string json = R"({"smiles": "c1ccccc1"})";
  const std::string rewritten =
      "POST /api/calc HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(json.size()) +
      "\r\n\r\n" + json;
  const std::vector<std::string> forms = {
      post("Content-Length: " + std::to_string(json.size()) + "\r\n", json),
      post("Transfer-Encoding: chunked\r\n", chunked(json, 5)),
      post("Content-Encoding: gzip\r\nTransfer-Encoding: Chunked\r\n", chunked(gzipped(json), 7)),
      post("content-encoding: GZIP\r\nContent-Length: " + std::to_string(gzipped(json).size()) +
               "\r\n",
           gzipped(json)),
  };
  for (const std::string& form : forms) {
    RequestReader reader;
    ASSERT_EQ(fed_bytewise(reader, form), RequestReader::State::kComplete) << reader.reason();
    EXPECT_EQ(reader.take(), rewritten);
  }
}

TEST(RequestReader, KeepsTheNextRequestOfAConnection) {
  RequestReader reader;
  const std::string get = "GET /api/health HTTP/1.1\r\nHost: h\r\n\r\n";
  EXPECT_EQ(reader.feed(get + get + "GET /"), RequestReader::State::kComplete);
  EXPECT_EQ(reader.take(), get);
  EXPECT_EQ(reader.state(), RequestReader::State::kComplete);
  EXPECT_EQ(reader.take(), get);
  EXPECT_EQ(reader.state(), RequestReader::State::kReading);
  EXPECT_TRUE(reader.started());
}

TEST(RequestReader, AnswersExpectContinueOnceBeforeTheBody) {
  RequestReader reader;
  reader.feed(post("Expect: 100-continue\r\nContent-Length: 2\r\n", ""));
  EXPECT_EQ(reader.take_interim(), "HTTP/1.1 100 Continue\r\n\r\n");
  EXPECT_EQ(reader.take_interim(), "");
  EXPECT_EQ(reader.feed("{}"), RequestReader::State::kComplete);
  EXPECT_EQ(reader.take().find("Expect"), std::string::npos);
}

struct Refused {
  const char* what;
  std::string bytes;
  int status;
};

TEST(RequestReader, RefusesEachRequestPastALimitOrMalformed) {
  const std::string large(kLimit + 1, ' ');
  std::string lines;
  for (int i = 0; i < 101; ++i)
    lines += "X-Line: " + std::to_string(i) + "\r\n";
  const std::string trailing = gzipped(R"({"smiles": "C"})") + "junk";
  const std::vector<Refused> cases = {
      {"a declared body over the limit", post("Content-Length: 1048577\r\n", ""), 413},
      {"a length past any number", post("Content-Length: 99999999999999999999999\r\n", ""), 413},
      {"chunks adding up past the limit",
       post("Transfer-Encoding: chunked\r\n", chunked(large, 60000)), 413},
      {"one chunk past the limit", post("Transfer-Encoding: chunked\r\n", "100001\r\n"), 413},
      {"gzip unpacking past the limit",
       post("Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
            chunked(gzipped(std::string(20 * kLimit, ' ')), 4096)),
       413},
      {"more header lines than allowed", post(lines, ""), 431},
      {"a header line past the head's size", post("X-Long: " + std::string(17000, 'a'), ""), 431},
      {"a request line past its size", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n", 414},
      {"another transfer encoding", post("Transfer-Encoding: gzip\r\n", ""), 501},
      {"a length and chunks", post("Content-Length: 3\r\nTransfer-Encoding: chunked\r\n", ""), 400},
      {"two lengths that differ", post("Content-Length: 3\r\nContent-Length: 4\r\n", ""), 400},
      {"a length that is not a number", post("Content-Length: 3x\r\n", ""), 400},
      {"an unknown content encoding", post("Content-Encoding: br\r\nContent-Length: 1\r\n", ""),
       415},
      {"gzip that is not gzip",
       post("Content-Encoding: gzip\r\nContent-Length: 10\r\n", "not gzip!!"), 400},
      {"bytes after the gzip stream",
       post("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(trailing.size()) + "\r\n",
            trailing),
       400},
      {"gzip cut short",
       post("Content-Encoding: gzip\r\nContent-Length: 12\r\n",
            gzipped(std::string(5000, 'x')).substr(0, 12)),
       400},
      {"a chunk size that is not hexadecimal", post("Transfer-Encoding: chunked\r\n", "zz\r\n"),
       400},
      {"a chunk longer than its size",
       post("Transfer-Encoding: chunked\r\n", "2\r\nabc\r\n0\r\n\r\n"), 400},
      {"a folded header line", post("X-A: b\r\n  c\r\n", ""), 400},
      {"a header line without a colon", post("X-A b\r\n", ""), 400},
      {"a request line without a version", "GET /\r\n\r\n", 400},
      {"another expectation", post("Expect: more\r\n", ""), 417},
  };
  for (const Refused& refused : cases) {
    RequestReader reader;
    EXPECT_EQ(reader.feed(refused.bytes), RequestReader::State::kRefused) << refused.what;
    EXPECT_EQ(reader.status(), refused.status) << refused.what << ": " << reader.reason();
    EXPECT_FALSE(reader.reason().empty()) << refused.what;
  }
}

TEST(RequestReader, RefusesAFloodOfHeaderLinesAtTheLimitWhateverFollows) {
  RequestReader reader;
  reader.feed("GET / HTTP/1.1\r\n");
  int fed = 0;
  while (reader.state() == RequestReader::State::kReading && fed < 1000000) {
    reader.feed("X-A: b\r\n");
    ++fed;
  }
  EXPECT_EQ(reader.status(), 431);
  EXPECT_LE(fed, 101);
  EXPECT_EQ(reader.feed("X-A: b\r\n\r\n"), RequestReader::State::kRefused);
}

TEST(RequestReader, RefusesAGzipBombBeforeUnpackingItWhole) {
  // A thousandfold packing: the refusal comes within the first pieces of the packed body.
  const std::string packed = gzipped(std::string(100 * kLimit, '0'));
  RequestReader reader;
  reader.feed(post(
      "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size()) + "\r\n", ""));
  std::size_t sent = 0;
  for (; sent < packed.size() && reader.state() == RequestReader::State::kReading; sent += 1024)
    reader.feed(std::string_view(packed).substr(sent, 1024));
  EXPECT_EQ(reader.status(), 413);
  EXPECT_LT(sent, packed.size() / 4);
}

}  // namespace
}  // namespace tavolen
