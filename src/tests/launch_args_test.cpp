// The command line: server options, ignored options and files kept as they
// were given; arguments without a text form; paths joined to a working
// directory.
#include "quarn/launch_args.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quarn {
namespace {

using Args = std::vector<std::string>;

// Checks three steps that turn a launch's raw arguments into server override and file list.
// parse_launch_args is fed a table of command lines, each with the override and files it must
// give. text_arguments has to drop what is not valid UTF-8 and report it on standard error,
// resting on the validity rule that is_valid_utf8 is tested for byte by byte. join_to_working_dir
// is checked last, as plain text joining. The cases share no state, so their order does not
// matter.
TEST(ParseLaunchArgs, EveryOptionFormAndEveryFile) {
  struct Case {
    const char* name;
    Args args;  // after the program path
    // nullopt means no override was given, while "" is an override with an empty address; the
    // comparison keeps the two apart, so "--server=" must not end up as nullopt.
    std::optional<std::string> server;
    Args files;
  };
  const Case cases[] = {
      {"no arguments", {}, std::nullopt, {}},
      {"--server and its address", {"--server", "https://a.example/q/"}, "https://a.example/q/", {}},
      {"--server takes an empty next argument", {"--server", ""}, "", {}},
      {"--server takes an option as its address", {"--server", "--local-server"}, "--local-server", {}},
      {"--server last is ignored", {"--server"}, std::nullopt, {}},
      {"--server last keeps an earlier override", {"--server=http://x/", "--server"}, "http://x/", {}},
      {"--server= alone is the empty address", {"--server="}, "", {}},
      {"--server= keeps everything after the sign", {"--server==a b"}, "=a b", {}},
      {"--local-server", {"--local-server"}, "http://localhost:9090/quarn/", {}},
      {"the last option wins", {"--local-server", "--server=http://y/"}, "http://y/", {}},
      {"the last option wins, the other way",
       {"--server=http://y/", "--local-server"},
       "http://localhost:9090/quarn/",
       {}},
      {"ignored dashes and options",
       {"-", "--", "--serverx", "--server-url=x", "--local-server2", "--LOCAL-SERVER", "-v"},
       std::nullopt,
       {}},
      {"files stay unchanged, in order, duplicates included",
       {"plan.qzf", "../up/plan.qzf", "plan.qzf"},
       std::nullopt,
       {"plan.qzf", "../up/plan.qzf", "plan.qzf"}},
      {"an empty argument is a file", {""}, std::nullopt, {""}},
      {"files around options", {"a.qzf", "--server", "http://z/", "b c.qln", "-x"}, "http://z/", {"a.qzf", "b c.qln"}},
  };
  for (const Case& c : cases) {
    // The parser expects the program path first and must leave it out of the files, so every case
    // gets one in front of its own arguments.
    Args args = {"/usr/bin/Quarn5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const LaunchArgs parsed = parse_launch_args(args);
    EXPECT_EQ(parsed.server_override, c.server) << c.name;
    EXPECT_EQ(parsed.files, c.files) << c.name;
  }
  // A vector without even a program path has to be accepted too, giving no override and no files.
  const LaunchArgs empty = parse_launch_args({});
  EXPECT_FALSE(empty.server_override);
  EXPECT_TRUE(empty.files.empty());
}

TEST(TextArguments, ArgumentsWithoutATextFormAreSkippedWithOneLineEach) {
  ::testing::internal::CaptureStderr();
  // In "bad\xc3(" the byte c3 announces a two-byte character, but "(" cannot continue it. The
  // first entry holds a stray ff and still has to survive, because the program path at index 0 is
  // exempt from the check.
  const Args kept = text_arguments(
      {"/opt/Quarn\xff/Quarn5", "ok.qzf", "bad\xc3(.qzf", "pl\xc3\xa4n.qzf", "\xed\xa0\x80"}, "second launch");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(kept, (Args{"/opt/Quarn\xff/Quarn5", "ok.qzf", "pl\xc3\xa4n.qzf"})) << "the program path is never dropped";
  // The numbers are positions in the whole vector with the program path as 0, so the third and
  // fifth entries are reported as 2 and 4.
  EXPECT_EQ(err,
            "quarn-host: skipped argument 2 of the second launch: it is not valid UTF-8\n"
            "quarn-host: skipped argument 4 of the second launch: it is not valid UTF-8\n");
}

TEST(TextArguments, Utf8Validity) {
  // The limits are tested just past their edge: ed a0 80 would be U+D800, the first surrogate, and
  // f4 90 80 80 would be U+110000, one past the last code point.
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"\xc3\xa4\xe2\x82\xac\xf0\x9f\x9a\x82", true},  // two, three and four bytes
      {"\xc0\xaf", false},                             // overlong
      {"\xe0\x80\xaf", false},                         // overlong
      {"\xed\xa0\x80", false},                         // a surrogate
      {"\xf4\x90\x80\x80", false},                     // past U+10FFFF
      {"\xe2\x82", false},                             // cut short
      {"\x80", false},                                 // a lone continuation byte
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(is_valid_utf8(text), valid) << text;
}

TEST(JoinToWorkingDir, RelativeFilesAreAppendedAndAbsoluteOnesStandAlone) {
  EXPECT_EQ(join_to_working_dir("/home/ada/plans", "c.qzf"), "/home/ada/plans/c.qzf");
  // The ".." is kept as written; joining does not normalise the path.
  EXPECT_EQ(join_to_working_dir("/home/ada/plans", "../c.qzf"), "/home/ada/plans/../c.qzf");
  EXPECT_EQ(join_to_working_dir("/home/ada/plans", "/srv/c.qzf"), "/srv/c.qzf");
  // An empty name still gets the separator, so the result is the folder with a slash at its end.
  EXPECT_EQ(join_to_working_dir("/home/ada/plans", ""), "/home/ada/plans/");
  // A folder that already ends in a slash gets no second one.
  EXPECT_EQ(join_to_working_dir("/home/ada/plans/", "c.qzf"), "/home/ada/plans/c.qzf");
}

}  // namespace
}  // namespace quarn
