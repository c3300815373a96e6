// The JSON reader: nlohmann's parser drives our own SAX handler, which builds
// the order-preserving value and enforces the depth limit; the checks the
// parser does not make (a leading byte-order mark, a NUL byte, which it takes
// for the end of the text) are made here.
#include "json/json_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tessel {
namespace {

constexpr std::uint8_t kNoJsonByte = 0xFF;  // never part of a JSON text, in or out of strings

JsonFault fault_at(std::string description, std::span<const std::uint8_t> text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const auto before = text.first(offset);
  const auto newline = std::find(before.rbegin(), before.rend(), std::uint8_t{'\n'});
  JsonFault fault{std::move(description), 1, 0};
  fault.line += static_cast<std::uint64_t>(std::count(before.begin(), before.end(), std::uint8_t{'\n'}));
  fault.column = static_cast<std::uint64_t>(newline - before.rbegin()) + 1;
  return fault;
}

// The parser's message names the fault in fixed words and then, after
// "; last read: ", repeats the bytes it read: only the words are kept.
std::string describe_parse_error(const Json::exception& error) {
  if (error.id == 406) return "number out of range";
  std::string_view message = error.what();
  const auto dash = message.find(" - ");
  if (dash == std::string_view::npos) return "syntax error";
  message.remove_prefix(dash + 3);
  const auto echo = message.find("; last read: '");
  if (echo != std::string_view::npos) message = message.substr(0, echo);
  return std::string(message);
}

// Offset of the bracket that opens the given nesting level, in a text that
// the parser read correctly up to that bracket.
std::size_t offset_of_level(std::span<const std::uint8_t> text, std::size_t level) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth == level) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

class ValueBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return put(Json(nullptr)) != nullptr; }
  bool boolean(bool value) { return put(Json(value)) != nullptr; }
  bool number_integer(number_integer_t value) { return put(Json(value)) != nullptr; }
  bool number_unsigned(number_unsigned_t value) { return put(Json(value)) != nullptr; }
  bool number_float(number_float_t value, const string_t&) { return put(Json(value)) != nullptr; }
  bool string(string_t& value) { return put(Json(std::move(value))) != nullptr; }
  bool binary(binary_t&) { return false; }  // the text format has no binary values
  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& key) {
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string&, const Json::exception& error) {
    error_ = ParseError{position, describe_parse_error(error)};
    return false;
  }

  bool depth_exceeded() const { return depth_exceeded_; }
  const auto& error() const { return error_; }
  Json take_root() && { return std::move(root_); }

 private:
  struct ParseError {
    std::size_t position;
    std::string description;
  };

  // Containers on the stack are always the last value of their parent, and
  // a parent gets no new value while its child is open, so the pointers stay valid.
  Json* put(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // A repeated key keeps its first place and takes the later value.
    Json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }

  bool open(Json&& container) {
    if (open_.size() + 1 >= kJsonDepthLimit) {
      depth_exceeded_ = true;
      return false;
    }
    open_.push_back(put(std::move(container)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> open_;
  std::string key_;
  bool depth_exceeded_ = false;
  std::optional<ParseError> error_;
};

}  // namespace

std::variant<Json, JsonFault> read_json(std::span<const std::uint8_t> text) {
  // The parser would skip a byte-order mark silently; the text must begin with its value.
  if (!text.empty() && text[0] == 0xEF) {
    const bool mark = text.size() >= 3 && text[1] == 0xBB && text[2] == 0xBF;
    return fault_at(mark ? "byte order mark before the value" : "invalid literal", text, 0);
  }

  // The parser ends the text at a NUL byte; swapped for a byte that no JSON
  // text holds, it is reported where it stands.
  std::vector<std::uint8_t> swapped;
  std::span<const std::uint8_t> input = text;
  if (!text.empty() && std::memchr(text.data(), 0, text.size()) != nullptr) {
    swapped.assign(text.begin(), text.end());
    std::replace(swapped.begin(), swapped.end(), std::uint8_t{0}, kNoJsonByte);
    input = swapped;
  }

  const char* begin = reinterpret_cast<const char*>(input.data());
  ValueBuilder builder;
  if (Json::sax_parse(begin, begin + input.size(), &builder, Json::input_format_t::json, true, false)) {
    return std::move(builder).take_root();
  }
  if (builder.depth_exceeded()) {
    return fault_at("arrays and objects nested " + std::to_string(kJsonDepthLimit) + " levels deep", input,
                    offset_of_level(input, kJsonDepthLimit));
  }
  if (const auto& error = builder.error()) {
    return fault_at(error->description, input, error->position == 0 ? 0 : error->position - 1);
  }
  return fault_at("syntax error", input, input.size());
}

std::string json_error_text(const JsonFault& fault) {
  return fault.description + " at line " + std::to_string(fault.line) + " column " + std::to_string(fault.column);
}

}  // namespace tessel
