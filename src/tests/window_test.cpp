// Window tests: the real application in a real window under Xvfb, each run
// in its own session bus. They drive the page through the test build's
// --test-script switch.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "process.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need a display: run them under xvfb-run";
    dir_ = fs::temp_directory_path() / ("quarn-window-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the test build in its own session bus, from an empty folder.
  ProcessResult launch(std::vector<std::string> args) {
    std::vector<std::string> argv = {"dbus-run-session", "--", QUARN_TEST_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, dir_.string(), 120);
  }

  std::string write(const std::string& name, const std::string& content) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << content;
    return path.string();
  }

  static std::string line_after(const std::string& out, const std::string& tag) {
    const auto at = out.find(tag + " ");
    if (at == std::string::npos) return "";
    const auto end = out.find('\n', at);
    return out.substr(at + tag.size() + 1, end == std::string::npos ? std::string::npos : end - at - tag.size() - 1);
  }

  fs::path dir_;
};

// Number of distinct RGBA colours in a PNG file (0 when it does not decode).
std::size_t distinct_colours(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < pixels.size() && colours.size() < 16; i += 4)
    colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16 | static_cast<std::uint32_t>(pixels[i + 3]) << 24);
  return colours.size();
}

const char* kStartScript = R"JS(
const host = window.__QUARN_HOST__;
const rejection = async (call) => { try { await call(); return null; } catch (e) { return e; } };
const manifest = await (await fetch("/quarn-host.vkb-output.json")).json();
const workerFile = manifest.workers.find((w) => w.name === "tesseloperations_worker").file;
const version = await new Promise((done) => {
  const worker = new Worker("/" + workerFile, { type: "module" });
  worker.onmessage = (event) => done(event.data.version);
  worker.onerror = () => done("worker failed");
  worker.postMessage({ id: 1, type: "version" });
});
const page = await (await fetch("/index.html")).text();
return {
  label: host.window.label,
  origin: location.origin,
  greeting: await host.core.invoke("greet", { name: "Ada" }),
  port: await host.core.invoke("ux_bridge_port"),
  rawGreet: await rejection(() => host.core.invoke("greet", new Uint8Array([1, 2, 3]))),
  missingName: await rejection(() => host.core.invoke("greet", { Name: "x" })),
  unknown: await rejection(() => host.core.invoke("Greet", { name: "x" })),
  page,
  missingAssetIsMainPage: (await (await fetch("/no/such/file.js")).text()) === page,
  wasmVersion: version,
};
)JS";

}  // namespace

TEST_F(WindowTest, TheMainWindowServesThePageAndAnswersCommands) {
  const std::string snapshot = (dir_ / "snapshot.png").string();
  auto run = launch({"--test-script=" + write("start.js", kStartScript), "--test-snapshot=" + snapshot});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(line_after(run.out, "TEST-TITLE"), "Quarn 5");
  const Json result = Json::parse(line_after(run.out, "TEST-RESULT"), nullptr, false);
  ASSERT_TRUE(result.is_object()) << run.out << run.err;
  EXPECT_EQ(result["label"], "main");
  EXPECT_EQ(result["origin"], "quarn://localhost");
  EXPECT_NE(result["greeting"].get<std::string>().find("Ada"), std::string::npos);
  EXPECT_TRUE(result["port"].is_null());
  EXPECT_NE(result["rawGreet"].get<std::string>().find("name"), std::string::npos);
  EXPECT_NE(result["missingName"].get<std::string>().find("missing required key name"), std::string::npos);
  EXPECT_EQ(result["unknown"], "command Greet not found");
  EXPECT_TRUE(result["missingAssetIsMainPage"].get<bool>());
  EXPECT_EQ(result["wasmVersion"], 1);

  // The page came from the table compiled in, which holds the built tree.
  std::ifstream built(std::string(QUARN_FRONTEND_DIST) + "/index.html");
  const std::string on_disk((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
  EXPECT_EQ(result["page"], on_disk);

  EXPECT_GE(distinct_colours(snapshot), 2u) << "the snapshot of the web view is blank";
}

TEST_F(WindowTest, AFailedContextBuildExitsWith101AndOneLine) {
  auto run = launch({"--test-fail-context"});
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_EQ(run.out, "");
  // The session bus may report on standard error too; the program's own
  // lines begin with its short name.
  std::vector<std::string> own_lines;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("dbus-daemon")) own_lines.push_back(line);
  ASSERT_EQ(own_lines.size(), 1u) << run.err;
  EXPECT_TRUE(own_lines[0].starts_with("quarn-host: ")) << own_lines[0];
}
