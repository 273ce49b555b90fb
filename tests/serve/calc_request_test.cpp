// Reading the lab's requests: each documented key and type, and a message naming the key and the
// value for each fault.

#include "serve/calc_request.h"

#include <gtest/gtest.h>

#include <string>

namespace tavolen {
namespace {

TEST(CalcRequest, ReadsEveryKey) {
  const CalcRequest request = parse_calc_request(
      R"({"smiles": " c1ccncc1 ", "params": "van-catledge", "electrons": 4, "omega": 1.2,
          "twist": ["6-1", [2, 3]], "h": {"4": 0.75}, "k": {"4-3": 0.5}, "pictures": true,
          "report": false, "csv": true, "geometry": true, "language": "es-ES"})");
  EXPECT_EQ(request.job.kind, InputKind::kSmiles);
  EXPECT_EQ(request.job.text, "c1ccncc1");  // as --smiles takes it
  EXPECT_EQ(request.params, "van-catledge");
  EXPECT_EQ(request.electrons, 4);
  EXPECT_TRUE(request.omega.on);
  EXPECT_EQ(request.omega.w, 1.2);
  EXPECT_EQ(request.twist, (std::vector<std::pair<int, int>>{{1, 6}, {2, 3}}));
  EXPECT_EQ(request.overrides.h.at(4), 0.75);
  EXPECT_EQ(request.overrides.k.at({3, 4}), 0.5);  // either order names the bond
  EXPECT_TRUE(request.pictures);
  EXPECT_FALSE(request.report);
  EXPECT_TRUE(request.csv);
  EXPECT_TRUE(request.geometry);
  EXPECT_EQ(request.language, "es-ES");
}

TEST(CalcRequest, MolfileIsNamedByItsFirstLine) {
  const CalcRequest request = parse_calc_request(R"({"molfile": "pyridine  \n  RDKit\n"})");
  EXPECT_EQ(request.job.kind, InputKind::kMolBlock);
  EXPECT_EQ(request.job.name, "pyridine");
  // Blank molfile text does not throw: the call returns, and the fault sits in job.error.
  EXPECT_TRUE(parse_calc_request(R"({"molfile": " \n"})").job.error.english() == "empty molfile");
}

struct Fault {
  const char* body;
  int status;
  const char* message;
};

const Fault kFaults[] = {
    {"", 400, "the request is not well-formed JSON"},
    {"{\"smiles\": \"C=C\"", 400, "the request is not well-formed JSON"},
    {"null", 400, "the request must be a JSON object, not null"},
    {"{}", 400, "no molecule: give \"smiles\" or \"molfile\""},
    {R"({"smiles": "C", "molfile": "C"})", 400, "give \"smiles\" or \"molfile\", not both"},
    {R"({"smiles": ["C"]})", 400, "\"smiles\" must be a string, not [\"C\"]"},
    {R"({"smiles": "C", "electrons": "2"})", 400,
     "\"electrons\" must be a whole number of at least 0, not \"2\""},
    {R"({"smiles": "C", "electrons": 3000000000})", 400,
     "\"electrons\" must be a whole number of at least 0, not 3000000000"},
    {R"({"smiles": "C", "charge": 0.5})", 400, "\"charge\" must be a whole number, not 0.5"},
    {R"({"smiles": "C", "geometry": 1})", 400, "\"geometry\" must be true or false, not 1"},
    {R"({"smiles": "C", "language": ["es"]})", 400, "\"language\" must be a string, not [\"es\"]"},
    {R"({"smiles": "C", "omega": -0.5})", 400,
     "\"omega\" must be true, false or a number not below 0, not -0.5"},
    {R"({"smiles": "C", "twist": ["1-1"]})", 400,
     "\"twist\" item \"1-1\" is not a bond \"I-J\" of pi atoms"},
    {R"({"smiles": "C", "h": {"0": 1}})", 400, "\"h\" key '0' is not a pi atom number"},
    {R"({"smiles": "C", "h": {"1": true}})", 400, "h of atom 1 must be a number, not true"},
    {R"({"smiles": "C", "h": {"1": -10.5}})", 422, "h of atom 1 is -10.5, outside -10 to 10"},
    {R"({"smiles": "C", "k": {"1-x": 1}})", 400,
     "\"k\" key '1-x' is not a bond \"I-J\" of pi atoms"},
    {R"({"smiles": "C", "report": 1})", 400, "\"report\" must be true or false, not 1"},
    {R"({"smiles": "C", "path": "/etc/passwd"})", 400, "unknown key \"path\""},
    {R"({"smiles": "C", "charge": 1, "electrons": 2})", 400,
     "\"charge\" and \"electrons\" exclude each other"},
};

TEST(CalcRequest, FaultsNameTheKeyAndTheValue) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.body);
    try {
      parse_calc_request(fault.body);
      // Reached only when nothing was thrown; unlike FAIL, it lets the remaining rows run.
      ADD_FAILURE() << "read without a fault";
    } catch (const RequestError& error) {
      EXPECT_EQ(error.status, fault.status);
      EXPECT_EQ(error.message, fault.message);
    }
  }
}

TEST(CalcRequest, DeepNestingIsRefusedBeforeParsing) {
  // A million brackets would take the parser's stack; brackets inside strings do not count.
  const std::string deep = R"({"smiles": "C", "h": )" + std::string(1000000, '[') + "}";
  try {
    parse_calc_request(deep);
    ADD_FAILURE() << "read without a fault";
  } catch (const RequestError& error) {
    // The brackets are never closed either, so a parser that saw this body first would have called
    // it malformed instead.
    EXPECT_EQ(error.message, "the request nests deeper than 32 levels");
  }
  // A hundred brackets are well over the limit of 32, so a count that ignored the quotes would
  // refuse this body.
  const std::string quoted = R"({"smiles": ")" + std::string(100, '[') + R"("})";
  EXPECT_EQ(parse_calc_request(quoted).job.text, std::string(100, '['));
}

std::string depth_fault(const std::string& body) {
  try {
    parse_calc_request(body);
    return "";
  } catch (const RequestError& error) {
    return error.message;
  }
}

TEST(CalcRequest, DepthIsCountedToTheLimitExactly) {
  // The object itself is the first level, so 31 brackets inside it make 32.
  const auto nested = [](int brackets) {
    return R"({"smiles": "C", "h": )" + std::string(brackets, '[') + std::string(brackets, ']') +
           "}";
  };
  const std::string too_deep = "the request nests deeper than 32 levels";
  EXPECT_NE(depth_fault(nested(kMaxRequestDepth - 1)), too_deep);
  EXPECT_EQ(depth_fault(nested(kMaxRequestDepth)), too_deep);
}

TEST(CalcRequest, AnEscapedQuoteDoesNotEndTheString) {
  // Read as the end of the string, the escaped quote would put the brackets that follow inside a
  // string, and the parser would recurse 400,000 levels deep.
  const std::string body =
      R"({"smiles": "C\"", "h": )" + std::string(400000, '[') + std::string(400000, ']') + "}";
  EXPECT_EQ(depth_fault(body), "the request nests deeper than 32 levels");
}

TEST(CalcRequest, AtomPairs) {
  EXPECT_EQ(atom_pair("3-1"), std::pair(1, 3));
  // Refused are a missing half, an atom paired with itself, atom 0 (numbers start at 1), letters,
  // a third number, blanks and empty text.
  for (const char* text : {"1", "1-", "-1", "1-1", "0-2", "a-b", "1-2-3", "1 - 2", ""})
    EXPECT_FALSE(atom_pair(text)) << text;
}

}  // namespace
}  // namespace tavolen
