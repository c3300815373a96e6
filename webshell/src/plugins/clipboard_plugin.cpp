// The clipboard-manager plugin: text, HTML with its alternative text and
// PNG images written, text, HTML, SVG and images read, each on a worker task,
// since the clipboard answers on the main thread and the caller waits for it.
#include <memory>
#include <string>
#include <utility>

#include "service_plugin.h"
#include "webshell/args.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

// Runs clipboard commands as spawned tasks. A handler checks any arguments first and rejects bad
// ones without starting a task; the task then uses ClipboardAccess and answers through its own
// copy of the reply. Writes share on_worker, which resolves with null, while the reads spawn their
// own tasks because they return data. Failures from the clipboard carry the command's name in
// front. Tasks share ownership of the clipboard and do not use the plugin itself, so they can
// outlast it.
void put_u32(Bytes& out, std::uint32_t value) {
  // The lowest byte goes first: 258 is written as 2, 1, 0, 0.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

class ClipboardPlugin final : public ServicePlugin {
 public:
  explicit ClipboardPlugin(std::shared_ptr<ClipboardAccess> clipboard) : clipboard_(std::move(clipboard)) {
    // {text}
    add("write_text", [this](PluginCall& call) {
      std::string text;
      ArgReader args(call.invoke);
      if (!args.text("text", text).ok()) return call.invoke.reply.reject(args.error());
      on_worker(call, "write_text", [text](ClipboardAccess& c) { return c.write_text(text); });
    });
    // {html, altText?}
    add("write_html", [this](PluginCall& call) {
      std::string html;
      std::optional<std::string> alt_text;
      ArgReader args(call.invoke);
      if (!args.text("html", html).optional_text("altText", alt_text).ok())
        return call.invoke.reply.reject(args.error());
      on_worker(call, "write_html",
                [html, alt = alt_text.value_or("")](ClipboardAccess& c) { return c.write_html(html, alt); });
    });
    // The PNG bytes as the whole body.
    add("write_image", [this](PluginCall& call) {
      if (!call.invoke.body.is_raw()) return call.invoke.reply.reject("write_image expects a raw byte payload");
      // The image sits behind a shared pointer so that copies of the task's function share the
      // bytes and do not duplicate them.
      auto png = std::make_shared<Bytes>(call.invoke.body.take_raw());
      on_worker(call, "write_image", [png](ClipboardAccess& c) { return c.write_png(*png); });
    });
    add("read_text", [this](PluginCall& call) {
      call.runtime.spawn([clipboard = clipboard_, reply = call.invoke.reply] {
        auto text = clipboard->read_text();
        if (!text) return reply.reject("read_text: " + text.error());
        reply.resolve(Json(*text));
      });
    });
    // The HTML or SVG text; null when the clipboard offers none.
    for (const auto& [command, mime_type] : {std::pair<std::string, std::string>{"read_html", "text/html"},
                                             std::pair<std::string, std::string>{"read_svg", "image/svg+xml"}}) {
      // command and mime_type are captured by value, because the pairs end with the loop while the
      // handlers stay in the table.
      add(command, [this, command, mime_type](PluginCall& call) {
        call.runtime.spawn([clipboard = clipboard_, reply = call.invoke.reply, command, mime_type] {
          auto markup = clipboard->read_markup(mime_type);
          if (!markup) return reply.reject(command + ": " + markup.error());
          // There are two layers: the result tells whether the read worked, and the optional
          // inside it whether there was any markup, hence the double dereference.
          reply.resolve(*markup ? Json(**markup) : Json(nullptr));
        });
      });
    }
    // Answers u32 little-endian width and height, then the RGBA bytes.
    add("read_image", [this](PluginCall& call) {
      call.runtime.spawn([clipboard = clipboard_, reply = call.invoke.reply] {
        auto image = clipboard->read_image();
        if (!image) return reply.reject("read_image: " + image.error());
        // A missing image is a rejection, unlike missing markup, which resolves with null.
        if (!*image) return reply.reject("read_image: the clipboard holds no image");
        Bytes out;
        // The 8 bytes are the two sizes. A 2 by 1 image answers 2, 0, 0, 0, 1, 0, 0, 0 and then
        // its 8 RGBA bytes, 16 in all.
        out.reserve(8 + (*image)->rgba.size());
        put_u32(out, (*image)->width);
        put_u32(out, (*image)->height);
        out.insert(out.end(), (*image)->rgba.begin(), (*image)->rgba.end());
        reply.resolve_raw(std::move(out));
      });
    });
  }
  std::string_view name() const override { return "clipboard-manager"; }

 private:
  void on_worker(PluginCall& call, std::string operation, std::function<tessel::Status(ClipboardAccess&)> body) {
    // The task captures what it needs by value or by move, since call is only a reference and may
    // be gone when the task runs.
    call.runtime.spawn(
        [clipboard = clipboard_, operation = std::move(operation), body = std::move(body), reply = call.invoke.reply] {
          if (auto done = body(*clipboard); !done)
            reply.reject(operation + ": " + done.error());
          else
            reply.resolve(Json(nullptr));
        });
  }

  std::shared_ptr<ClipboardAccess> clipboard_;
};

}  // namespace

std::unique_ptr<Plugin> clipboard_plugin(std::shared_ptr<ClipboardAccess> clipboard) {
  return std::make_unique<ClipboardPlugin>(std::move(clipboard));
}

}  // namespace webshell
