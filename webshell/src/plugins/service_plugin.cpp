// Command dispatch and shared helpers of the host-service plugins.
#include "service_plugin.h"

#include <cstdint>
#include <span>
#include <utility>

namespace webshell {

// Routes a call to its registered command and offers helpers for reading arguments and answering.
// False means that the name isn't registered and nothing was answered; true means only that the
// command ran, as its reply may come later. named_arguments turns a framed body into a plain JSON
// call with the same reply and hands the bytes back separately.
bool ServicePlugin::handle(PluginCall& call) {
  auto it = commands_.find(call.command);
  if (it == commands_.end()) return false;
  it->second(call);
  return true;
}

void answer(const Reply& reply, const tessel::Result<Json>& result) {
  if (result)
    reply.resolve(*result);
  else
    reply.reject(result.error());
}

namespace {

struct FramedBody {
  Json args;
  std::span<const std::uint8_t> data;  // a view into the body
};

tessel::Result<FramedBody> read_framed_body(std::string_view operation, std::span<const std::uint8_t> body) {
  const std::string op(operation);
  if (body.size() < 4) return tessel::fail(op + ": the body is shorter than its header length");
  const std::uint32_t length = static_cast<std::uint32_t>(body[0]) | static_cast<std::uint32_t>(body[1]) << 8 |
                               static_cast<std::uint32_t>(body[2]) << 16 | static_cast<std::uint32_t>(body[3]) << 24;
  // The subtraction can't wrap after the size check above. In a 12-byte body starting 05 00 00 00,
  // the header is bytes 4 to 8 and the data is the last three.
  if (length > body.size() - 4) return tessel::fail(op + ": the body ends inside its header");
  const auto head = body.subspan(4, length);
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  Json args = Json::parse(head.begin(), head.end(), nullptr, false);
  if (args.is_discarded() || !args.is_object()) return tessel::fail(op + ": the body's header is not a JSON object");
  return FramedBody{std::move(args), body.subspan(4 + length)};
}

}  // namespace

tessel::Result<Invoke> named_arguments(std::string_view operation, const Invoke& call, Bytes& data) {
  data.clear();
  if (const Json* json = call.body.json())
    return Invoke{call.command, InvokeBody(*json), call.window_label, call.origin, call.reply};
  auto framed = read_framed_body(operation, *call.body.raw());
  if (!framed) return std::move(framed).take_error();
  // Copied, because the span is only a view into the call's body.
  data.assign(framed->data.begin(), framed->data.end());
  return Invoke{call.command, InvokeBody(std::move(framed->args)), call.window_label, call.origin, call.reply};
}

}  // namespace webshell
