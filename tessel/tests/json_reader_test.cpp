// The JSON reader: one value with only JSON white space around it, the depth
// limit, insertion order, and fault texts with positions that never repeat
// the input.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json_reader.h"
#include "wire_test_bytes.h"

namespace tessel {
namespace {

using testing::bytes_of;

std::variant<Json, JsonFault> read(std::string_view text) { return read_json(bytes_of(text)); }

std::string fault_text(std::string_view text) {
  auto result = read(text);
  const auto* fault = std::get_if<JsonFault>(&result);
  return fault == nullptr ? "accepted" : json_error_text(*fault);
}

TEST(JsonReaderTest, AcceptsOneValueWithJsonWhiteSpaceAround) {
  for (const std::string_view text : {"[]", " \t\r\n{} \t\r\n", "null", "-0.5e3", "\"a\"\n", "true "}) {
    EXPECT_TRUE(std::holds_alternative<Json>(read(text))) << text;
  }
}

TEST(JsonReaderTest, RefusesEverythingElse) {
  const std::string_view cases[] = {
      "",         // no value
      " ",        // white space only
      "[] x",     // a second token
      "[]\f",     // form feed is not JSON white space
      "[][]",     // two values
      "{\"a\":}", // missing value
      "[1,]",     // trailing comma
      "1e999",    // beyond the f64 range
      "// x\n1",  // comments
      "'a'",      // single quotes
  };
  for (const std::string_view text : cases) EXPECT_NE(fault_text(text), "accepted") << text;
}

TEST(JsonReaderTest, RefusesALeadingByteOrderMark) {
  EXPECT_EQ(fault_text("\xEF\xBB\xBF[]"), "byte order mark before the value at line 1 column 1");
}

TEST(JsonReaderTest, RefusesNulBytesWhereTheyStand) {
  // Many parsers take a NUL byte for the end of the text.
  const std::string after_value("[1] \0x", 6);
  EXPECT_EQ(fault_text(after_value), "invalid literal at line 1 column 5");
  const std::string in_string("[\"a\0\"]", 6);
  EXPECT_NE(fault_text(in_string), "accepted");
}

TEST(JsonReaderTest, Accepts127LevelsAndRefuses128) {
  const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_TRUE(std::holds_alternative<Json>(read(nested(127))));
  EXPECT_EQ(fault_text(nested(128)), "arrays and objects nested 128 levels deep at line 1 column 128");
  // Brackets inside strings do not count.
  EXPECT_EQ(fault_text("{\"a\":\"[[\\\"[\",\"b\":" + nested(127) + "}"),
            "arrays and objects nested 128 levels deep at line 1 column 144");
}

TEST(JsonReaderTest, KeepsObjectMembersInInsertionOrder) {
  auto result = read(R"({"z":1,"a":{"y":2,"b":3},"m":[true,null]})");
  const Json& value = std::get<Json>(result);
  std::string keys;
  for (const auto& [key, member] : value.items()) keys += key;
  EXPECT_EQ(keys, "zam");
  EXPECT_EQ(value["a"].begin().key(), "y");
}

TEST(JsonReaderTest, ARepeatedKeyKeepsItsFirstPlaceAndTakesTheLastValue) {
  auto result = read(R"({"a":1,"b":2,"a":3})");
  const Json& value = std::get<Json>(result);
  ASSERT_EQ(value.size(), 2u);
  EXPECT_EQ(value.begin().key(), "a");
  EXPECT_EQ(value["a"], 3);
}

TEST(JsonReaderTest, ReadsNumbersByTheirForm) {
  auto result = read("[1,-2,18446744073709551615,1.5,1e2,5e-324]");
  const Json& value = std::get<Json>(result);
  EXPECT_TRUE(value[0].is_number_unsigned());
  EXPECT_TRUE(value[1].is_number_integer());
  EXPECT_EQ(value[2].get<std::uint64_t>(), 18446744073709551615u);
  EXPECT_TRUE(value[3].is_number_float());
  EXPECT_EQ(value[4].get<double>(), 100.0);
  EXPECT_EQ(value[5].get<double>(), 5e-324);
}

TEST(JsonReaderTest, GivesLineAndColumnOfTheFault) {
  EXPECT_EQ(fault_text("[1,\n 2,\n  x]"), "invalid literal at line 3 column 3");
  EXPECT_EQ(fault_text("[1,2"), "unexpected end of input; expected ']' at line 1 column 5");
  EXPECT_EQ(fault_text("[1] 2"), "unexpected number literal; expected end of input at line 1 column 5");
}

TEST(JsonReaderTest, FaultTextsDoNotRepeatTheInput) {
  for (const std::string_view text : {"[secret]", "\"secret", "[1e99999secret]", "{\"a\" secret}", "tsecret"}) {
    const std::string message = fault_text(text);
    EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    EXPECT_NE(message, "accepted");
  }
}

}  // namespace
}  // namespace tessel
