// The file-system plugin on a scratch folder tree: the scopes (the global
// file-system scope joined with the write commands' "$TEMP/**"), base
// folders, names with a leading dot, ".." and links, the error texts, and
// writes that fail without touching the previous file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "call_support.h"
#include "fake_runtime.h"
#include "plugin_answer.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

namespace fs = std::filesystem;
using testing::Answer;

// Each test works on a fresh folder tree and checks the disk directly as well as the plugin's
// reply. Most commands carry their arguments as a JSON body; writes go through this function,
// which puts the length of the JSON arguments in four bytes, low byte first, then the arguments,
// then the data. Arguments of 300 bytes thus start with 44, 1, 0, 0. SetUp() creates the access
// checker that every call needs, with folders of the tree in place of the user's own.
Bytes framed(const Json& head, std::string_view data) {
  const std::string text = head.dump();
  Bytes out;
  const auto n = static_cast<std::uint32_t>(text.size());
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A file that cannot be opened reads as an empty string, so comparing with a text that is not
// empty also shows that the file exists.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next plugin call.
  std::ofstream(path, std::ios::binary) << text;
}

class FsPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Tests within one
    // process share the name, so the folder is emptied before each of them.
    root_ = fs::temp_directory_path() / ("quarn-fs-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // "outside" lies next to the scope folders and belongs to none of them; the refusal tests aim
    // at it.
    for (const char* folder : {"home/.config/app", "home/.local/share/app", "temp", "outside"})
      fs::create_directories(root_ / folder);
    // The folders go in as home, temp, configuration and data. The last two lie inside home here,
    // as they do on a real system.
    access_ = std::make_unique<AccessChecker>(
        app::access_rules(),
        ScopeFolders{path("home"), path("temp"), path("home/.config/app"), path("home/.local/share/app")});
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string path(std::string_view relative) const { return (root_ / relative).string(); }

  Answer send(const std::string& command, InvokeBody body, const std::string& window = "main") {
    return testing::send_command(*plugin_, runtime_, *access_, command, std::move(body), window);
  }
  Answer call(const std::string& command, const Json& body, const std::string& window = "main") {
    return send(command, InvokeBody(body), window);
  }
  Answer write(const std::string& command, const Json& head, std::string_view data) {
    return send(command, InvokeBody(framed(head, data)));
  }
  std::string refused(const std::string& command, const Json& body) {
    return call(command, body).rejection.value_or("<not refused>");
  }

  fs::path root_;
  testing::FakeRuntime runtime_;
  std::unique_ptr<AccessChecker> access_;
  std::unique_ptr<Plugin> plugin_ = fs_plugin();
};

TEST_F(FsPlugin, FilesAreWrittenReadListedRenamedAndRemoved) {
  const std::string folder = path("temp/work");
  ASSERT_TRUE(call("mkdir", {{"path", folder + "/a/b"}, {"recursive", true}}).json);
  // The explicit length is needed because the data begins with a zero byte; without it the string
  // would come out empty.
  const Answer written = write("write_file", {{"path", folder + "/data.bin"}}, std::string("\0\1\xfe\xff", 4));
  ASSERT_FALSE(written.rejection) << *written.rejection;
  EXPECT_EQ(call("read_file", {{"path", folder + "/data.bin"}}).raw, (Bytes{0, 1, 254, 255}));
  ASSERT_FALSE(write("write_text_file", {{"path", folder + "/a/t.txt"}}, "Grüße ✓").rejection);
  const Bytes text = call("read_text_file", {{"path", folder + "/a/t.txt"}}).raw.value_or(Bytes{});
  EXPECT_EQ(std::string(text.begin(), text.end()), "Grüße ✓");
  EXPECT_EQ(call("stat", {{"path", folder + "/data.bin"}}).json,
            Json({{"size", 4}, {"isFile", true}, {"isDirectory", false}}));
  // The arrays are compared whole, so the order of the entries counts as well: "a" comes before
  // "data.bin".
  EXPECT_EQ(call("read_dir", {{"path", folder}}).json, Json::parse(R"([{"name":"a","isFile":false,"isDirectory":true},
                            {"name":"data.bin","isFile":true,"isDirectory":false}])"));
  ASSERT_FALSE(call("rename", {{"oldPath", folder + "/data.bin"}, {"newPath", folder + "/moved.bin"}}).rejection);
  EXPECT_EQ(call("exists", {{"path", folder + "/data.bin"}}).json, Json(false));
  EXPECT_EQ(call("exists", {{"path", folder + "/moved.bin"}}).json, Json(true));
  ASSERT_FALSE(call("remove", {{"path", folder}, {"recursive", true}}).rejection);
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(FsPlugin, PathsOutsideTheScopesAreRefusedWithATextAndNothingChanges) {
  write_text(path("home/plans/a.qzf"), "<Plan/>");
  write_text(path("home/.hidden/.secret.json"), "{}");
  write_text(path("outside/secret.txt"), "secret");
  // The link's own name is inside the home scope while its target is not, so a check on the name
  // alone would let it through.
  fs::create_symlink(path("outside"), path("home/link-out"));

  // Inside $HOME/**, names with a leading dot included.
  EXPECT_EQ(call("read_text_file", {{"path", path("home/plans/a.qzf")}}).raw,
            (Bytes{'<', 'P', 'l', 'a', 'n', '/', '>'}));
  EXPECT_TRUE(call("read_file", {{"path", path("home/.hidden/.secret.json")}}).raw);
  // temp/.x does not exist, so the ".." has to be resolved in the path text, which gives temp/.y;
  // the system itself would fail on the missing folder.
  EXPECT_FALSE(write("write_file", {{"path", path("temp/.x/../.y")}}, "y").rejection);
  EXPECT_EQ(read_text(path("temp/.y")), "y");

  struct Case {
    std::string command;
    Json args;
  };
  const std::string outside = path("outside/secret.txt");
  // The paths leave the scopes by name, by ".." and through the link. Rename appears twice because
  // both of its ends need permission. exists is refused as well, so its reply does not tell
  // whether the file is there.
  const Case reads[] = {
      {"read_file", {{"path", outside}}},
      {"read_text_file", {{"path", path("home/../outside/secret.txt")}}},
      {"read_file", {{"path", path("home/link-out/secret.txt")}}},
      {"exists", {{"path", outside}}},
      {"stat", {{"path", path("temp/../outside/secret.txt")}}},
      {"read_dir", {{"path", path("outside")}}},
      {"remove", {{"path", outside}}},
      {"mkdir", {{"path", path("home/link-out/new")}, {"recursive", true}}},
      {"rename", {{"oldPath", path("home/plans/a.qzf")}, {"newPath", path("outside/a.qzf")}}},
      {"rename", {{"oldPath", outside}, {"newPath", path("home/secret.txt")}}},
  };
  for (const Case& c : reads) {
    const std::string text = refused(c.command, c.args);
    EXPECT_TRUE(text.starts_with(c.command + ": access to ")) << text;
    EXPECT_NE(text.find("is not allowed"), std::string::npos) << text;
  }
  // A write command with the "$TEMP/**" scope, outside every scope.
  const std::string text = write("write_file", {{"path", path("outside/new.txt")}}, "x").rejection.value_or("");
  EXPECT_EQ(text, "write_file: access to " + path("outside/new.txt") + " is not allowed");
  EXPECT_FALSE(fs::exists(path("outside/new.txt")));
  // Checked after all the refusals, among them a remove and a rename of this very file.
  EXPECT_EQ(read_text(outside), "secret");
  EXPECT_TRUE(fs::exists(path("home/plans/a.qzf")));
  // A window that no capability names has no scope at all.
  EXPECT_TRUE(call("read_file", {{"path", path("home/plans/a.qzf")}}, "help-manual").rejection);
}

TEST_F(FsPlugin, BaseFoldersResolveRelativePathsThatStayInside) {
  // As the next check shows, base 13 is the application's configuration folder; 14 further down is
  // its data folder.
  ASSERT_FALSE(write("write_text_file", {{"path", "settings.json"}, {"baseDir", 13}}, "{\"a\":1}").rejection);
  EXPECT_EQ(read_text(path("home/.config/app/settings.json")), "{\"a\":1}");
  ASSERT_FALSE(call("mkdir", {{"path", "userfiles/shapes"}, {"baseDir", 14}, {"recursive", true}}).rejection);
  EXPECT_TRUE(fs::is_directory(path("home/.local/share/app/userfiles/shapes")));
  // A missing file inside the scope is an ordinary answer of false and not a rejection.
  EXPECT_EQ(call("exists", {{"path", "no-such.json"}, {"baseDir", 14}}).json, Json(false));
  // Each end of a rename has a base folder of its own, so a file can move from one to the other.
  ASSERT_FALSE(call("rename", {{"oldPath", "settings.json"},
                               {"oldPathBaseDir", 13},
                               {"newPath", "userfiles/s.json"},
                               {"newPathBaseDir", 14}})
                   .rejection);
  EXPECT_TRUE(fs::exists(path("home/.local/share/app/userfiles/s.json")));

  // The first step up already leaves the base folder. The text repeats the path as the page sent
  // it, not the joined one.
  EXPECT_EQ(refused("read_file", {{"path", "../../../../outside/secret.txt"}, {"baseDir", 13}}),
            "read_file: ../../../../outside/secret.txt leaves its base folder");
  EXPECT_EQ(refused("read_file", {{"path", "settings.json"}}), "read_file: settings.json is not an absolute path");
  EXPECT_EQ(refused("read_file", {{"path", "a.json"}, {"baseDir", 7}}), "read_file: unknown base folder 7");
}

TEST_F(FsPlugin, FailuresNameTheOperationAndThePath) {
  const std::string folder = path("temp/f");
  // These three give the failure cases a folder that is not empty and a plain file where a folder
  // is wanted.
  fs::create_directories(folder + "/full");
  write_text(folder + "/full/x", "x");
  write_text(folder + "/file", "x");
  struct Case {
    std::string command;
    Json args;
    std::string text;
  };
  // The ends of most texts are the system's own error messages. A plain mkdir fails on an existing
  // folder and on a missing parent; a recursive one still fails when a file is in the way. Rename
  // names both paths, since either can be the cause.
  const Case cases[] = {
      {"read_file", {{"path", folder + "/missing"}}, "read_file: " + folder + "/missing: No such file or directory"},
      {"read_file", {{"path", folder}}, "read_file: " + folder + ": it is a folder"},
      {"remove", {{"path", folder + "/full"}}, "remove: " + folder + "/full: Directory not empty"},
      {"remove", {{"path", folder + "/missing"}}, "remove: " + folder + "/missing: No such file or directory"},
      {"mkdir", {{"path", folder + "/full"}}, "mkdir: " + folder + "/full: File exists"},
      {"mkdir", {{"path", folder + "/a/b"}}, "mkdir: " + folder + "/a/b: No such file or directory"},
      {"mkdir", {{"path", folder + "/file"}, {"recursive", true}}, "mkdir: " + folder + "/file: Not a directory"},
      {"read_dir", {{"path", folder + "/file"}}, "read_dir: " + folder + "/file: Not a directory"},
      {"stat", {{"path", folder + "/missing"}}, "stat: " + folder + "/missing: No such file or directory"},
      {"rename",
       {{"oldPath", folder + "/missing"}, {"newPath", folder + "/b"}},
       "rename: " + folder + "/missing to " + folder + "/b: No such file or directory"},
  };
  for (const Case& c : cases) EXPECT_EQ(refused(c.command, c.args), c.text);
  EXPECT_NE(refused("read_file", {{"path", 3}}).find("expected a string"), std::string::npos);
  // The body is JSON here, without the frame that carries the file's bytes.
  EXPECT_EQ(refused("write_file", {{"path", folder + "/w"}}), "write_file expects a raw byte payload");
  // The first four bytes announce 200 bytes of arguments, but only one follows.
  EXPECT_EQ(send("write_file", InvokeBody(Bytes{200, 0, 0, 0, '{'})).rejection,
            "write_file: the body ends inside its header");
  // rfind() with position 0 returns 0 only if the text starts with this prefix, so the system's
  // reason after it stays open. The prefix names the folder, because the write begins by creating
  // a file there.
  EXPECT_EQ(write("write_file", {{"path", folder + "/missing/w"}}, "w")
                .rejection.value_or("")
                .rfind("write_file: " + folder + "/missing/w: cannot create a file in " + folder + "/missing: ", 0),
            0u);
  EXPECT_NE(write("write_file", {{"path", folder + "/full"}}, "w").rejection.value_or("").find("it is a folder"),
            std::string::npos);
}

TEST_F(FsPlugin, AFailedWriteLeavesThePreviousFileAndNoPartOfTheNewOne) {
  const fs::path target = path("temp/plan.qzf");
  write_text(target, "the previous plan");
  ::chmod(target.c_str(), 0640);
  // A file-size limit makes the write fail midway, as a full disk would.
  ::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write beyond the limit returns an error; by default the signal would
  // end the whole test process.
  rlimit previous{};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  rlimit small = previous;
  // Only the soft limit goes down. It can then be raised again without privileges, which lowering
  // the hard limit would prevent.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The 100000 bytes pass the limit of 4096 partway. The limit holds for the whole process, so it
  // is restored right after this call, before a check can write output or leave the test.
  const Answer failed = write("write_file", {{"path", target.string()}}, std::string(100000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &previous);
  EXPECT_EQ(failed.rejection, "write_file: " + target.string() + ": File too large");
  EXPECT_EQ(read_text(target), "the previous plan");
  // One entry means that only the target is left and no partly written file lies beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

  // A write that goes through replaces the content and keeps the permissions;
  // through a link it replaces the file the link points to.
  fs::create_symlink(target, path("temp/link.qzf"));
  // The target must change while the link stays a link; replacing the file at the name as given
  // would turn the link into a plain file.
  ASSERT_FALSE(write("write_file", {{"path", path("temp/link.qzf")}}, "the new plan").rejection);
  EXPECT_EQ(read_text(target), "the new plan");
  EXPECT_TRUE(fs::is_symlink(path("temp/link.qzf")));
  // These are the bits of 0640 set at the start, so the new content did not bring default
  // permissions with it.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FsPlugin, AnExclusiveWriteMakesANewFileWithItsModeAndTouchesNothingThatIsThere) {
  const fs::path target = path("temp/quarn_print.html");
  // The mode travels as a plain JSON number: octal 0600 arrives as 384.
  ASSERT_FALSE(write("write_text_file", {{"path", target.string()}, {"createNew", true}, {"mode", 0600}}, "<p>1</p>").rejection);
  EXPECT_EQ(read_text(target), "<p>1</p>");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // A file or a link already at the name (another user's, in a shared folder) is neither replaced nor followed.
  EXPECT_EQ(write("write_text_file", {{"path", target.string()}, {"createNew", true}}, "<p>2</p>").rejection,
            "write_text_file: " + target.string() + ": the file exists");
  EXPECT_EQ(read_text(target), "<p>1</p>");
  // A write that followed the link would overwrite this file, so its text shows whether that
  // happened.
  write_text(path("temp/victim.txt"), "keep");
  fs::create_symlink(path("temp/victim.txt"), path("temp/planted.html"));
  EXPECT_TRUE(write("write_file", {{"path", path("temp/planted.html")}, {"createNew", true}}, "x").rejection);
  EXPECT_EQ(read_text(path("temp/victim.txt")), "keep");

  EXPECT_EQ(write("write_file", {{"path", path("temp/m.html")}, {"createNew", true}, {"mode", 0.5}}, "x").rejection,
            "write_file: mode must be a whole number from 0 to 0o7777");
  // The bad mode must be refused before the file is created, or an empty file would be left
  // behind.
  EXPECT_FALSE(fs::exists(path("temp/m.html")));
}

}  // namespace
}  // namespace webshell
