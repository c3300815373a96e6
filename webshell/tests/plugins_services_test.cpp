// The dialog, opener, shell, OS and clipboard-manager plugins on fake
// platform services: arguments, scopes, the threads they run on, the
// answers and the error texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "plugin_answer.h"
#include "plugins/image_pixels.h"
#include "plugins/os_info.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

namespace fs = std::filesystem;

using testing::Answer;

// Answers inside the call, on the caller's thread, so any delay a test observes comes from the
// plugin and not from this class. Options are stored before the answer goes out, which means a
// call that ends in an error is recorded too.
class FakeDialogs final : public DialogBackend {
 public:
  void open(const OpenDialogOptions& options,
            std::function<void(tessel::Result<std::vector<std::string>>)> done) override {
    opened.push_back(options);
    if (error)
      done(tessel::fail(*error));
    else
      done(paths);
  }
  // Unlike open and message, this ignores error. The first entry of paths is the chosen file, and
  // an empty paths stands for a cancelled dialog.
  void save(const SaveDialogOptions& options,
            std::function<void(tessel::Result<std::optional<std::string>>)> done) override {
    saved.push_back(options);
    done(paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
  }
  void message(const MessageOptions& options, std::function<void(tessel::Result<bool>)> done) override {
    messages.push_back(options);
    if (error)
      done(tessel::fail(*error));
    else
      done(ok);
  }
  std::vector<OpenDialogOptions> opened;
  std::vector<SaveDialogOptions> saved;
  std::vector<MessageOptions> messages;
  std::vector<std::string> paths;
  // When set, open and message fail with this text instead of answering from paths or ok.
  std::optional<std::string> error;
  bool ok = true;
};

class FakeOpener final : public SystemOpener {
 public:
  // The call is logged before error is looked at, so a failed open still leaves an entry in calls.
  // reveal has no failing path.
  void open_uri(const std::string& uri, std::function<void(tessel::Status)> done) override {
    calls.push_back("open " + uri);
    done(error ? tessel::Status(tessel::fail(*error)) : tessel::ok_status());
  }
  void reveal(const std::string& path, std::function<void(tessel::Status)> done) override {
    calls.push_back("reveal " + path);
    done(tessel::ok_status());
  }
  std::vector<std::string> calls;
  std::optional<std::string> error;
};

// Writes and reads are kept apart: a write adds a line to writes and never changes text, image or
// markup, which a test fills by hand to play the part of another program's copy.
class FakeClipboard final : public ClipboardAccess {
 public:
  tessel::Status write_text(const std::string& text) override { return record("text " + text); }
  tessel::Status write_html(const std::string& html, const std::string& alt) override {
    return record("html " + html + " | " + alt);
  }
  tessel::Status write_png(std::span<const std::uint8_t> png) override {
    return record("png " + std::to_string(png.size()));
  }
  tessel::Result<std::string> read_text() override { return text; }
  tessel::Result<std::optional<RgbaImage>> read_image() override { return image; }
  // Keeps two outcomes apart: a type that markup lacks gives an empty optional, while a set error
  // gives a failure.
  tessel::Result<std::optional<std::string>> read_markup(const std::string& mime_type) override {
    if (error) return tessel::fail(*error);
    auto found = markup.find(mime_type);
    return found == markup.end() ? std::optional<std::string>() : std::optional<std::string>(found->second);
  }
  // Checks error first, so a failed write leaves nothing in writes.
  tessel::Status record(std::string what) {
    if (error) return tessel::fail(*error);
    writes.push_back(std::move(what));
    return tessel::ok_status();
  }
  std::vector<std::string> writes;
  std::string text;
  std::optional<RgbaImage> image;
  std::map<std::string, std::string> markup;
  std::optional<std::string> error;
};

// GoogleTest builds a new fixture for each test, so paths granted to access_ by one test do not
// carry over to the next.
class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creates temp_ along with sub, which has to happen before the file below can be opened. The
    // space in its name lets the opener test see percent-encoding.
    fs::create_directories(temp_ / "sub");
    std::ofstream(temp_ / "print 1.html") << "<p>";
  }
  void TearDown() override { fs::remove_all(temp_); }

  Answer call(Plugin& plugin, const std::string& command, InvokeBody body, const std::string& window = "main") {
    return testing::send_command(plugin, runtime_, access_, command, std::move(body), window);
  }
  // For commands with JSON arguments. A raw byte body, as write_image needs, goes through call
  // directly.
  Answer json_call(Plugin& plugin, const std::string& command, const Json& body, const std::string& window = "main") {
    return call(plugin, command, InvokeBody(body), window);
  }

  // The process id keeps test processes that run at the same time from deleting each other's files
  // in TearDown.
  fs::path temp_ = fs::temp_directory_path() / ("quarn-services-test-" + std::to_string(::getpid()));
  testing::FakeRuntime runtime_;
  // Must stay declared after temp_, because members are initialised in declaration order and this
  // one reads temp_.
  AccessChecker access_{app::access_rules(), ScopeFolders{"/home/nobody-here", temp_.string(), "", ""}};
};

TEST_F(Services, FileDialogsAnswerThePathsAndGrantThemToTheFileCommands) {
  auto dialogs = std::make_shared<FakeDialogs>();
  auto plugin = dialog_plugin(dialogs);
  dialogs->paths = {"/media/stick/a.qzf", "/media/stick/b.qzf"};
  // One extension has a leading dot and one has none; the backend must receive both without it, as
  // qzf and qln.
  const Json filters = Json::array({{{"name", "Plans"}, {"extensions", {"qzf", ".qln"}}}});

  // The dialog is shown by a main-thread job, not inside the call.
  auto sink = std::make_shared<testing::RecordingSink>();
  // Built by hand rather than through json_call, so the test can look at the state between handle
  // and run_pending.
  Invoke invoke{"plugin:dialog|open",
                InvokeBody(Json{{"multiple", true}, {"defaultPath", "/media/stick"}, {"filters", filters}}), "main",
                "quarn://localhost", Reply(sink)};
  PluginCall open_call{runtime_, access_, "open", invoke};
  ASSERT_TRUE(plugin->handle(open_call));
  EXPECT_TRUE(dialogs->opened.empty());
  // The path is out of scope before the dialog has run, which shows that the access found further
  // down comes from the user's choice and not from a standing rule.
  EXPECT_FALSE(access_.path_in_scope("plugin:fs|read_file", "main", "quarn://localhost", "/media/stick/a.qzf"));
  runtime_.run_pending();
  EXPECT_EQ(sink->json, Json({"/media/stick/a.qzf", "/media/stick/b.qzf"}));
  ASSERT_EQ(dialogs->opened.size(), 1u);
  EXPECT_TRUE(dialogs->opened[0].multiple);
  EXPECT_EQ(dialogs->opened[0].default_path, "/media/stick");
  ASSERT_EQ(dialogs->opened[0].filters.size(), 1u);
  EXPECT_EQ(dialogs->opened[0].filters[0].name, "Plans");
  EXPECT_EQ(dialogs->opened[0].filters[0].extensions, (std::vector<std::string>{"qzf", "qln"}));
  // Looks at the second path, since granting just the first of several chosen files would
  // otherwise go unnoticed.
  EXPECT_TRUE(access_.path_in_scope("plugin:fs|read_file", "main", "quarn://localhost", "/media/stick/b.qzf"));

  // Without multiple the answer is a bare string, not a list of one, even though the backend still
  // offers two paths.
  EXPECT_EQ(json_call(*plugin, "open", Json::object()).json, "/media/stick/a.qzf");
  dialogs->paths = {"/media/stick/new.qzf"};
  EXPECT_EQ(json_call(*plugin, "save", {{"defaultPath", "/media/stick/new.qzf"}}).json, "/media/stick/new.qzf");
  EXPECT_TRUE(access_.path_in_scope("plugin:fs|write_file", "main", "quarn://localhost", "/media/stick/new.qzf"));
  // No chosen path means the user cancelled. Both commands then answer null, not an empty list or
  // a rejection.
  dialogs->paths.clear();
  EXPECT_EQ(json_call(*plugin, "open", {{"multiple", true}}).json, Json(nullptr));
  EXPECT_EQ(json_call(*plugin, "save", Json::object()).json, Json(nullptr));

  dialogs->error = "the portal is not running";
  EXPECT_EQ(json_call(*plugin, "open", Json::object()).rejection, "open: the portal is not running");
  // Four malformed shapes: not a list, an entry that is no object, an entry without extensions,
  // and an extension that is no string. error is still set here, but FakeDialogs::save does not
  // read it, so these refusals come from the argument check.
  for (const Json& bad : {Json("qzf"), Json::array({"qzf"}), Json::array({{{"name", "x"}}}),
                          Json::array({{{"name", "x"}, {"extensions", {1}}}})})
    EXPECT_EQ(json_call(*plugin, "save", {{"filters", bad}}).rejection,
              "save: filters must be a list of {name, extensions}")
        << bad.dump();
}

TEST_F(Services, TheMessageBoxAnswersOkOrCancel) {
  auto dialogs = std::make_shared<FakeDialogs>();
  auto plugin = dialog_plugin(dialogs);
  const Json confirm = {{"message", "You have unsaved changes. Do you want to close anyway?"},
                        {"title", "Quarn 5"},
                        {"kind", "warning"},
                        {"buttons", "OkCancel"}};
  EXPECT_EQ(json_call(*plugin, "message", confirm).json, "Ok");
  dialogs->ok = false;
  EXPECT_EQ(json_call(*plugin, "message", confirm).json, "Cancel");
  ASSERT_EQ(dialogs->messages.size(), 2u);
  EXPECT_TRUE(dialogs->messages[0].with_cancel);
  EXPECT_EQ(dialogs->messages[0].kind, MessageKind::warning);
  EXPECT_EQ(dialogs->messages[0].title, "Quarn 5");
  // With neither kind nor buttons given, the defaults are an info box without a cancel button.
  json_call(*plugin, "message", {{"message", "Saved"}});
  EXPECT_FALSE(dialogs->messages[2].with_cancel);
  EXPECT_EQ(dialogs->messages[2].kind, MessageKind::info);

  dialogs->error = "no display";
  EXPECT_EQ(json_call(*plugin, "message", confirm).rejection, "message: no display");
  // Cleared so that the refusals below can't be the backend's error.
  dialogs->error.reset();

  EXPECT_EQ(json_call(*plugin, "message", {{"message", "x"}, {"kind", "question"}}).rejection,
            "message: unknown kind question (info, warning or error)");
  EXPECT_EQ(json_call(*plugin, "message", {{"message", "x"}, {"buttons", "YesNo"}}).rejection,
            "message: unknown buttons YesNo (Ok or OkCancel)");
  // An absent rejection becomes an empty string, in which find returns npos, so a call that
  // wrongly succeeds fails this check.
  EXPECT_NE(json_call(*plugin, "message", Json::object()).rejection.value_or("").find("missing required key message"),
            std::string::npos);
  // The four are two confirmations, the Saved message and the one that failed with no display,
  // which the fake records before failing. The three malformed calls add none.
  EXPECT_EQ(dialogs->messages.size(), 4u) << "only well-formed calls reach the message box";
}

TEST_F(Services, TheOpenerAndTheShellOpenOnlyWhatTheirScopesAllow) {
  auto opener = std::make_shared<FakeOpener>();
  // The trailing underscore keeps the variable from hiding the factory function called in its own
  // initialiser.
  auto opener_plugin_ = opener_plugin(opener);
  // Shares one opener with the plugin above, so calls is a single log, in order, across both
  // plugins.
  auto shell = shell_plugin(opener);
  struct Case {
    Plugin* plugin;
    std::string command;
    Json args;
    std::string window;
    std::string refusal;  // empty: allowed
  };
  const std::string temp = temp_.string();
  // Order matters, because the log is compared in sequence afterwards. Scopes depend on the
  // window: preview may open the print file but not a web address that main may. Paths are judged
  // once resolved, so sub/../print 1.html passes while sub/x.html does not. The shell's host must
  // match as a whole: quarn.app.example.org is refused although it begins with quarn.app.
  const Case cases[] = {
      {opener_plugin_.get(), "open_url", {{"url", "https://example.org/a?b=1"}}, "main", ""},
      {opener_plugin_.get(), "open_url", {{"url", "mailto:help@quarn.app"}}, "tab-17", ""},
      {opener_plugin_.get(),
       "open_url",
       {{"url", "file:///etc/passwd"}},
       "main",
       "open_url: file:///etc/passwd is not an allowed address"},
      {opener_plugin_.get(),
       "open_url",
       {{"url", "javascript:alert(1)"}},
       "main",
       "open_url: javascript:alert(1) is not an allowed address"},
      {opener_plugin_.get(),
       "open_url",
       {{"url", "https://example.org/"}},
       "preview",
       "open_url: https://example.org/ is not an allowed address"},
      {opener_plugin_.get(), "open_path", {{"path", temp + "/print 1.html"}}, "preview", ""},
      {opener_plugin_.get(), "open_path", {{"path", temp + "/sub/../print 1.html"}}, "main", ""},
      {opener_plugin_.get(),
       "open_path",
       {{"path", temp + "/sub/x.html"}},
       "main",
       "open_path: access to " + temp + "/sub/x.html is not allowed"},
      {opener_plugin_.get(),
       "open_path",
       {{"path", temp + "/plan.qzf"}},
       "main",
       "open_path: access to " + temp + "/plan.qzf is not allowed"},
      {opener_plugin_.get(),
       "open_path",
       {{"path", "print.html"}},
       "main",
       "open_path: print.html is not an absolute path"},
      {opener_plugin_.get(), "reveal_item_in_dir", {{"path", temp + "/sub/"}}, "main", ""},
      {opener_plugin_.get(),
       "reveal_item_in_dir",
       {{"path", temp + "/gone.qzf"}},
       "main",
       "reveal_item_in_dir: " + temp + "/gone.qzf does not exist"},
      {shell.get(), "open", {{"path", "https://quarn.app/help/en"}}, "main", ""},
      {shell.get(),
       "open",
       {{"path", "https://quarn.app.example.org/"}},
       "main",
       "open: https://quarn.app.example.org/ is not an allowed address"},
      {shell.get(),
       "open",
       {{"path", "http://quarn.app/"}},
       "main",
       "open: http://quarn.app/ is not an allowed address"},
      {shell.get(),
       "open",
       {{"path", "https://example.org/"}},
       "main",
       "open: https://example.org/ is not an allowed address"},
  };
  for (const Case& c : cases) {
    const Answer answer = json_call(*c.plugin, c.command, c.args, c.window);
    // An allowed call answers null; if it was refused instead, the failure output shows the
    // rejection text.
    if (c.refusal.empty())
      EXPECT_EQ(answer.json, Json(nullptr)) << c.args.dump() << ": " << answer.rejection.value_or("");
    else
      EXPECT_EQ(answer.rejection, c.refusal) << c.args.dump();
  }
  // Six entries for the six allowed cases, so no refused call reached the opener. open_path hands
  // over a file address with the space as %20 and the .. step resolved, whereas reveal gets a
  // plain path without its trailing slash.
  EXPECT_EQ(opener->calls, (std::vector<std::string>{"open https://example.org/a?b=1", "open mailto:help@quarn.app",
                                                     "open file://" + temp + "/print%201.html",
                                                     "open file://" + temp + "/print%201.html",
                                                     "reveal " + temp + "/sub", "open https://quarn.app/help/en"}));
  opener->error = "no program opens it";
  EXPECT_EQ(json_call(*opener_plugin_, "open_url", {{"url", "https://example.org/"}}).rejection,
            "open_url: no program opens it");
}

TEST_F(Services, TheOsPluginNamesTheSystem) {
  auto os = os_plugin();
  EXPECT_EQ(json_call(*os, "platform", Json::object()).json, "linux");
  EXPECT_EQ(json_call(*os, "family", Json::object()).json, "unix");
  EXPECT_EQ(json_call(*os, "exe_extension", Json::object()).json, "");
  // Version and arch depend on the machine running the test, so just the type or non-emptiness is
  // checked here; the exact mappings are tested below on fixed input.
  EXPECT_TRUE(json_call(*os, "version", Json::object()).json->is_string());
  EXPECT_FALSE(json_call(*os, "arch", Json::object()).json->get<std::string>().empty());

  for (const auto& [machine, arch] : std::vector<std::pair<std::string, std::string>>{
           {"x86_64", "x86_64"}, {"amd64", "x86_64"}, {"aarch64", "aarch64"}, {"i686", "x86"}, {"armv7l", "arm"}})
    EXPECT_EQ(os_info::arch_name(machine), arch);
  // The encoding after the dot and the modifier after the at sign are dropped, and the underscore
  // becomes a hyphen.
  EXPECT_EQ(os_info::language_tag("de_DE.UTF-8@euro"), "de-DE");
  EXPECT_EQ(os_info::language_tag("fr"), "fr");
  // C and POSIX are locales that name no language, so there is no tag to return.
  EXPECT_FALSE(os_info::language_tag("C.UTF-8"));
  EXPECT_FALSE(os_info::language_tag("POSIX"));
  // Quotes around the value are removed, and the key is found on a later line. The next two checks
  // cover a bare value without a final newline and a file that lacks the key.
  EXPECT_EQ(os_info::os_release_version("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"), "12");
  EXPECT_EQ(os_info::os_release_version("VERSION_ID=24.04"), "24.04");
  EXPECT_FALSE(os_info::os_release_version("ID=arch\n"));
}

TEST_F(Services, TheClipboardWritesAndReadsTextHtmlAndImages) {
  auto clipboard = std::make_shared<FakeClipboard>();
  auto plugin = clipboard_plugin(clipboard);
  EXPECT_EQ(json_call(*plugin, "write_text", {{"text", "a ✓"}}).json, Json(nullptr));
  EXPECT_EQ(json_call(*plugin, "write_html", {{"html", "<b>a</b>"}, {"altText", "a"}}).json, Json(nullptr));
  // Four bytes are no complete image, yet the call succeeds: the plugin passes the payload on
  // without needing to decode it.
  EXPECT_EQ(call(*plugin, "write_image", InvokeBody(Bytes{137, 80, 78, 71})).json, Json(nullptr));
  EXPECT_EQ(clipboard->writes, (std::vector<std::string>{"text a ✓", "html <b>a</b> | a", "png 4"}));

  clipboard->text = "from elsewhere";
  EXPECT_EQ(json_call(*plugin, "read_text", Json::object()).json, "from elsewhere");
  // A missing image is a rejection, unlike missing HTML further down, which answers null.
  EXPECT_EQ(json_call(*plugin, "read_image", Json::object()).rejection, "read_image: the clipboard holds no image");
  clipboard->image = RgbaImage{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  // The raw answer starts with width and height as 32-bit little-endian numbers, followed by the
  // RGBA bytes. For 2 by 1 pixels that makes 8 + 2 * 4 = 16 bytes.
  EXPECT_EQ(json_call(*plugin, "read_image", Json::object()).raw,
            (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));

  EXPECT_EQ(json_call(*plugin, "read_html", Json::object()).json, Json(nullptr));
  // Each read command asks for its own MIME type: read_html for text/html and read_svg for
  // image/svg+xml.
  clipboard->markup = {{"text/html", "<b>elsewhere</b>"}, {"image/svg+xml", "<svg/>"}};
  EXPECT_EQ(json_call(*plugin, "read_html", Json::object()).json, "<b>elsewhere</b>");
  EXPECT_EQ(json_call(*plugin, "read_svg", Json::object()).json, "<svg/>");

  EXPECT_EQ(json_call(*plugin, "write_image", {{"png", {1, 2}}}).rejection, "write_image expects a raw byte payload");
  EXPECT_NE(json_call(*plugin, "write_text", Json::object()).rejection.value_or("").find("missing required key text"),
            std::string::npos);
  // Set last, because from here every write fails, as does every markup read. The fake's read_text
  // and read_image ignore error, so read_svg stands for the reading side.
  clipboard->error = "no display is open";
  EXPECT_EQ(json_call(*plugin, "write_text", {{"text", "x"}}).rejection, "write_text: no display is open");
  EXPECT_EQ(json_call(*plugin, "read_svg", Json::object()).rejection, "read_svg: no display is open");
}

TEST(ImagePixels, PremultipliedBgraBecomesStraightRgba) {
  // Two rows of two pixels, each row padded to 12 bytes.
  const Bytes bgra = {0, 0, 255, 255, /**/ 64,  32,  0,   128, /**/ 9, 9, 9, 9,
                      0, 0, 0,   0,   /**/ 255, 255, 255, 255, /**/ 9, 9, 9, 9};
  // The arguments are width, height and bytes per row. In the half-transparent pixel, green 32 *
  // 255 / 128 = 63.75 becomes 64 and blue 64 * 255 / 128 = 127.5 becomes 128, so results are
  // rounded, not cut off. Zero alpha must give four zeros without a division by zero, and the
  // padding nines must not show up in the output.
  EXPECT_EQ(straight_rgba(bgra, 2, 2, 12), (Bytes{255, 0, 0, 255, 0, 64, 128, 128, 0, 0, 0, 0, 255, 255, 255, 255}));
}

}  // namespace
}  // namespace webshell
