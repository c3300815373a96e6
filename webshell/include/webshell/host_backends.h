// The platform services behind the page's host-service plugins: file
// dialogs and message boxes, the system's opener, the clipboard and HTTP.
// The plugins hold the logic (arguments, scopes, threads, error texts); these
// small interfaces hold the platform calls, so that tests put fakes in their
// place. The GTK, GIO and libsoup implementations are in src/gtk/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessel/result.h"
#include "webshell/invoke.h"

namespace webshell {

// ---- dialogs: called on the main thread; each answers once, later, on the
// main thread.

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the leading dot
};

struct OpenDialogOptions {
  std::string title;
  bool multiple = false;
  bool directory = false;
  std::optional<std::string> default_path;  // a folder to start in, or a file to preselect
  std::vector<FileFilter> filters;
};

struct SaveDialogOptions {
  std::string title;
  std::optional<std::string> default_path;  // a folder, or a file whose name is suggested
  std::vector<FileFilter> filters;
};

enum class MessageKind { info, warning, error };

struct MessageOptions {
  std::string message;
  std::string title;
  MessageKind kind = MessageKind::info;
  bool with_cancel = false;  // buttons Ok and Cancel, else Ok alone
};

class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  // The chosen paths; none when the user cancelled.
  virtual void open(const OpenDialogOptions& options,
                    std::function<void(tessel::Result<std::vector<std::string>>)> done) = 0;
  // The chosen path; nothing when the user cancelled.
  virtual void save(const SaveDialogOptions& options,
                    std::function<void(tessel::Result<std::optional<std::string>>)> done) = 0;
  // True when the user answered Ok; an error when the message box could not
  // be shown.
  virtual void message(const MessageOptions& options, std::function<void(tessel::Result<bool>)> done) = 0;
};

// ---- the system's opener: called on the main thread; answers once, later,
// on the main thread.

class SystemOpener {
 public:
  virtual ~SystemOpener() = default;
  // Opens an address ("https:", "mailto:", "file:", ...) with the program
  // the desktop has for it.
  virtual void open_uri(const std::string& uri, std::function<void(tessel::Status)> done) = 0;
  // Shows the path selected in the file manager.
  virtual void reveal(const std::string& path, std::function<void(tessel::Status)> done) = 0;
};

// ---- the clipboard: called on worker threads, never on the main thread;
// each call waits for its answer.

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes rgba;  // width * height * 4 bytes, straight alpha, rows top to bottom
};

class ClipboardAccess {
 public:
  virtual ~ClipboardAccess() = default;
  virtual tessel::Status write_text(const std::string& text) = 0;
  // The HTML, with the text offered beside it for plain-text targets.
  virtual tessel::Status write_html(const std::string& html, const std::string& alt_text) = 0;
  virtual tessel::Status write_png(std::span<const std::uint8_t> png) = 0;
  // The clipboard's text; empty when it holds none.
  virtual tessel::Result<std::string> read_text() = 0;
  // The clipboard's image; nothing when it holds none.
  virtual tessel::Result<std::optional<RgbaImage>> read_image() = 0;
  // The clipboard's text under a markup type ("text/html", "image/svg+xml");
  // nothing when it offers none.
  virtual tessel::Result<std::optional<std::string>> read_markup(const std::string& mime_type) = 0;
};

// ---- HTTP: called on worker threads.

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method;
  std::string url;
  std::vector<HttpHeader> headers;
  Bytes body;
};

struct HttpHead {
  int status = 0;
  std::string status_text;
  std::vector<HttpHeader> headers;
};

// One request on its way, for exactly one hop: redirects are answered as
// they are, not followed. `send` and `read` wait; one of them runs at a time.
class HttpExchange {
 public:
  virtual ~HttpExchange() = default;
  virtual tessel::Result<HttpHead> send() = 0;
  // Up to `max` bytes of the body; empty at its end.
  virtual tessel::Result<Bytes> read(std::size_t max) = 0;
  // From any thread at any time: a wait in progress, and every later one,
  // fails.
  virtual void cancel() = 0;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Prepares the request; nothing is sent before `send`.
  virtual std::unique_ptr<HttpExchange> start(const HttpRequest& request) = 0;
};

// What the HTTP client keeps between runs.
struct HttpStore {
  std::string cookie_file;  // in the application's data folder
};

}  // namespace webshell
