// Command calls on the application's scheme: names, bodies and replies.
#include <gtest/gtest.h>

#include "ipc_protocol.h"

using webshell::Bytes;
using webshell::Json;

// The tests call the protocol functions directly, without a web view: a path gives a command name
// or nothing, a content type with bytes gives a body or an error text, and a value gives a
// finished response. The last test covers the reply object that sits between a command and its
// sink.
TEST(IpcProtocol, TheCommandComesFromThePathPercentDecoded) {
  EXPECT_EQ(webshell::ipc_command_from_path("/__ipc/greet"), "greet");
  EXPECT_EQ(webshell::ipc_command_from_path("/__ipc/plugin%3Aevent%7Cemit"), "plugin:event|emit");
  EXPECT_EQ(webshell::ipc_command_from_path("/__ipc/quit_app%20"), "quit_app ");
  // The refused paths are a wrong prefix, an empty name, an escape cut off after one digit, an
  // escape that is not hexadecimal, and the prefix without its slash.
  for (const char* bad : {"/index.html", "/__ipc/", "/__ipc/a%2", "/__ipc/a%zz", "/__ipc"})
    EXPECT_FALSE(webshell::ipc_command_from_path(bad).has_value()) << bad;
}

TEST(IpcProtocol, BodiesAreJsonOrRawByContentType) {
  auto json = webshell::ipc_body("application/json", Bytes{'{', '"', 'a', '"', ':', '1', '}'});
  ASSERT_TRUE(json.body.has_value());
  EXPECT_EQ((*json.body->json())["a"], 1);
  // No bytes at all count as an empty object, so a command without arguments still gets an object
  // to look into.
  auto empty = webshell::ipc_body("application/json", {});
  ASSERT_TRUE(empty.body.has_value());
  EXPECT_TRUE(empty.body->json()->is_object());
  // It starts with a brace like the JSON body above; the content type alone decides.
  auto raw = webshell::ipc_body("application/octet-stream", Bytes{'{', 0, 255});
  ASSERT_TRUE(raw.body.has_value());
  EXPECT_EQ(*raw.body->raw(), (Bytes{'{', 0, 255}));
  auto broken = webshell::ipc_body("application/json", Bytes{'{', 'x'});
  EXPECT_FALSE(broken.body.has_value());
  EXPECT_EQ(broken.error, "the command body is not valid JSON");
}

TEST(IpcProtocol, RepliesCarryStatusAndType) {
  auto ok = webshell::ipc_json_response(Json("Hello \u2028 \"x\""));
  EXPECT_EQ(ok.status, 200);
  // U+2028 passes through unescaped; only the quotes gain a backslash.
  EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), "\"Hello \u2028 \\\"x\\\"\"");
  auto rejected = webshell::ipc_rejection_response(Json("command x not found"));
  EXPECT_EQ(rejected.status, 400);
  EXPECT_EQ(rejected.content_type, "application/json");
  EXPECT_EQ(webshell::ipc_raw_response(Bytes{1, 2}).content_type, "application/octet-stream");
  // Invalid UTF-8 is replaced rather than failing the reply.
  auto replaced = webshell::ipc_json_response(Json(std::string("a\xff")));
  EXPECT_EQ(replaced.status, 200);
}

TEST(Reply, AnswersOnceAndRejectsWhenDropped) {
  struct Sink : webshell::ReplySink {
    std::vector<std::string>* log;
    explicit Sink(std::vector<std::string>* l) : log(l) {}
    void send_json(const Json& v) override { log->push_back("json " + v.dump()); }
    void send_raw(Bytes b) override { log->push_back("raw " + std::to_string(b.size())); }
    void send_rejection(const Json& v) override { log->push_back("reject " + v.dump()); }
  };
  // Declared outside both blocks, because the sinks keep a plain pointer to it and write when a
  // reply is destroyed.
  std::vector<std::string> log;
  {
    webshell::Reply reply(std::make_shared<Sink>(&log));
    reply.resolve(Json(1));
    reply.reject("late");
  }
  { webshell::Reply dropped(std::make_shared<Sink>(&log)); }
  // The late rejection leaves no entry, and neither does the destruction of the answered reply;
  // only the dropped one adds its own.
  EXPECT_EQ(log, (std::vector<std::string>{"json 1", "reject \"the command ended without an answer\""}));
}
