// Encoding and decoding of command calls on the application's scheme.
#include "ipc_protocol.h"

#include <utility>

namespace webshell {
namespace {

// Translates between scheme requests and command calls: a path becomes a command name, a body
// becomes raw bytes or a JSON value, and a reply becomes a status, a content type and bytes.
// Malformed input comes back as an empty optional, with an error text for bodies, and not as a
// parser exception.
int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

std::optional<std::string> ipc_command_from_path(std::string_view path) {
  if (path.substr(0, kIpcPrefix.size()) != kIpcPrefix) return std::nullopt;
  std::string_view encoded = path.substr(kIpcPrefix.size());
  std::string command;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      command += encoded[i];
      continue;
    }
    // Two digits must follow the percent sign: "a%4" is refused, since 1 + 2 reaches its size of
    // 3, while "a%41" gives "aA".
    if (i + 2 >= encoded.size()) return std::nullopt;
    int high = hex_value(encoded[i + 1]);
    int low = hex_value(encoded[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    command += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (command.empty()) return std::nullopt;
  return command;
}

IpcBodyResult ipc_body(std::string_view content_type, Bytes bytes) {
  // Only the first 24 characters are compared, the length of the name, so parameters after it do
  // not matter.
  if (content_type.substr(0, 24) == "application/octet-stream") return {InvokeBody(std::move(bytes)), {}};
  if (bytes.empty()) return {InvokeBody(Json::object()), {}};
  Json value = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (value.is_discarded()) return {std::nullopt, "the command body is not valid JSON"};
  return {InvokeBody(std::move(value)), {}};
}

std::string json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

IpcResponse ipc_json_response(const Json& value) { return {200, "application/json", text_bytes(json_text(value))}; }

IpcResponse ipc_raw_response(Bytes bytes) { return {200, "application/octet-stream", std::move(bytes)}; }

// Only the status differs from ipc_json_response, so it is what tells a rejection from a result.
IpcResponse ipc_rejection_response(const Json& value) {
  return {400, "application/json", text_bytes(json_text(value))};
}

}  // namespace webshell
