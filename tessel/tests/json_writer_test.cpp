// The compact JSON writer: the number form, string escapes, member order,
// and the values it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "wire_test_bytes.h"

namespace tessel {
namespace {

// Starts from an empty string, so the comparison covers the whole text that write_json_number
// produces. It returns no status: a value that is not finite shows up as the text null.
std::string number(double value) {
  std::string out;
  write_json_number(value, out);
  return out;
}

// Folds a refusal into the returned text, so one string comparison checks both outcomes. On
// failure, whatever was already written to out is dropped.
std::string written(const Json& value) {
  std::string out;
  const Status status = write_json(value, out);
  return status ? out : "failed: " + status.error();
}

TEST(JsonWriterTest, WritesNumbersInTheLibrarysForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {-1.0, "-1.0"},
      {12.5, "12.5"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {1e-5, "0.00001"},
      {1.25e-5, "0.0000125"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {123456789012345.6, "123456789012345.6"},
      {1e16, "1e+16"},
      {1.5e300, "1.5e+300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {-std::numeric_limits<double>::denorm_min(), "-5e-324"},
      {1.0 / 6.0, "0.16666666666666666"},
      {2.3660254037844384, "2.3660254037844384"},
      {4.242640687119286, "4.242640687119286"},
      {9007199254740993.0, "9007199254740992.0"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  // The table brackets the changes of form: 1e-5 is still plain and 1e-6 takes an exponent, 1e15
  // is plain and 1e16 is not. A plain whole number keeps ".0". 9007199254740993 is 2^53 + 1, which
  // no double holds, so the literal is already 9007199254740992 before the writer sees it.
  for (const auto& c : cases) EXPECT_EQ(number(c.value), c.text) << c.text;
}

TEST(JsonWriterTest, WritesIntegersInPlainDecimal) {
  // The two large values are 2^64 - 1 and -2^63. Passing integers through a double would turn the
  // first into 2^64.
  EXPECT_EQ(written(Json::array({0, -1, 18446744073709551615u, std::numeric_limits<std::int64_t>::min()})),
            "[0,-1,18446744073709551615,-9223372036854775808]");
}

TEST(JsonWriterTest, WritesCompactlyInStoredOrder) {
  Json value = Json::object();
  value["m"] = "x";
  value["a"] = Json::array({true, false, nullptr, Json::object(), Json::array()});
  value["b"] = 2.5;
  // A writer that sorted its keys would put "a" first; the expected text starts with "m".
  EXPECT_EQ(written(value), R"({"m":"x","a":[true,false,null,{},[]],"b":2.5})");
}

TEST(JsonWriterTest, EscapesOnlyWhatJsonRequires) {
  const std::string text = std::string("q\"b\\\b\t\n\f\r") + '\x01' + '\x1f' + "\x7f/\xc3\xa9\xf0\x9f\x98\x80";
  EXPECT_EQ(written(Json(text)), "\"q\\\"b\\\\\\b\\t\\n\\f\\r\\u0001\\u001f\x7f/\xc3\xa9\xf0\x9f\x98\x80\"");
  Json keyed = Json::object();
  keyed["\n"] = 1;
  EXPECT_EQ(written(keyed), "{\"\\n\":1}");
}

TEST(JsonWriterTest, RefusesValuesThatNoJsonTextCarries) {
  // In order: a byte that UTF-8 never uses, an overlong NUL, a surrogate, a code point above
  // U+10FFFF and a sequence cut short.
  for (const char* bad : {"\xff", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
    EXPECT_EQ(written(Json(bad)), "failed: write_json: a string is not valid UTF-8") << bad;
  }
  EXPECT_EQ(written(Json::binary({1, 2})), "failed: write_json: a binary value has no JSON text");
  Json deep = Json::array();
  // 127 wraps around one empty array make 128 levels, the depth that the reader refuses as well.
  for (int i = 0; i < 127; ++i) deep = Json::array({deep});
  EXPECT_EQ(written(deep).rfind("failed: ", 0), 0u);
}

TEST(JsonWriterTest, WhatTheReaderReadsIsWrittenCompactly) {
  const std::string text = " { \"b\" : [ 1 , 2.0 , -3e-7 , \"\\u00e9\\n\" ] , \"a\" : { } } ";
  auto read = read_json(testing::bytes_of(text));
  EXPECT_EQ(written(std::get<Json>(read)), "{\"b\":[1,2.0,-3e-7,\"\xc3\xa9\\n\"],\"a\":{}}");
}

}  // namespace
}  // namespace tessel
