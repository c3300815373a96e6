// The byte form of command calls between the injected script interface and
// the shell: POST "/__ipc/<command>" with a JSON or a raw body; replies with
// a status, a content type and the body.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "webshell/invoke.h"

namespace webshell {

inline constexpr std::string_view kIpcPrefix = "/__ipc/";

// The command named by a call's path, percent-decoded; nothing when the path
// is not a call or does not decode.
std::optional<std::string> ipc_command_from_path(std::string_view path);

struct IpcBodyResult {
  std::optional<InvokeBody> body;
  std::string error;
};

// A raw body for "application/octet-stream", otherwise the JSON value of the
// text (an empty text is an empty object).
IpcBodyResult ipc_body(std::string_view content_type, Bytes bytes);

struct IpcResponse {
  int status = 200;
  std::string content_type;
  Bytes body;
};

IpcResponse ipc_json_response(const Json& value);
IpcResponse ipc_raw_response(Bytes bytes);
IpcResponse ipc_rejection_response(const Json& value);

// JSON text of a value; invalid UTF-8 in strings is replaced, never fatal.
std::string json_text(const Json& value);

}  // namespace webshell
