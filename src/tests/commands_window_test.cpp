// Window tests of two asynchronous commands in the real application window:
// capture_screenshot, which shows the focused application window, and
// mesh_op, which carries raw requests to the mesh library and its answers
// or error texts back unchanged.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app_window_test.h"
#include "tessel/service.h"
#include "wire/mesh_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using CommandsWindowTest = AppWindowTest;
using Json = AppWindowTest::Json;

// Runs the real application with page scripts and checks what its commands hand back to the page.
// The C++ side writes the scripts, launches the build once per test and reads the main script's
// returned value as JSON. For the screenshot, a red main window and a green focused tab window
// make it visible in the decoded pixels which one was captured. For mesh_op, the requests are
// pasted into the script as numbers, and the expected answers come from calling the library in the
// test process.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<png_byte> rgba;  // empty when the bytes do not decode
};

// Gives an empty Picture on failure, so callers test rgba. libpng works in two steps here: the
// first reads the header, the second the pixels.
Picture decode_png(const Bytes& bytes) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return picture;
  // Must be set between the two reads: it makes libpng convert to four bytes a pixel, and
  // PNG_IMAGE_SIZE below depends on it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgba = std::move(pixels);
  return picture;
}

// Covers a page with one colour, above everything the page shows itself.
const char* kCoverFunction = R"JS(
const host = window.__QUARN_HOST__;
await new Promise((done) => {
  const check = () => (document.body.classList.contains("quarn-ready") ? done() : setTimeout(check, 20));
  check();
});
const cover = (colour) => {
  const layer = document.createElement("div");
  layer.style.cssText = `position:fixed;inset:0;z-index:2147483647;background:${colour}`;
  document.body.append(layer);
  return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
};
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
)JS";

// The main window turns red, opens the tab window and waits for it to be
// green and focused, then asks for the screenshot.
const char* kRedMainScript = R"JS(
await cover("rgb(255, 0, 0)");
const ready = new Promise((done) => host.event.listen("green-ready", (event) => done(event.payload)));
host.windows.create("tab-1", { url: "index.html", title: "Green", width: 640, height: 480 });
const tab = await ready;
const png = await host.core.invoke("capture_screenshot");
return { tab, png };
)JS";

// Asks for the focus up to 100 times with 50 ms between tries, about five seconds of waiting
// besides the calls. It emits green-ready even without the focus, so the main script does not wait
// for ever and the test can report the missing focus.
const char* kGreenTabScript = R"JS(
await cover("rgb(0, 255, 0)");
let focused = false;
for (let i = 0; i < 100 && !focused; i++) {
  await host.window.setFocus();
  focused = await host.core.invoke("plugin:window|is_focused", { label: host.window.label });
  if (!focused) await sleep(50);
}
const size = await host.window.innerSize();
await host.event.emit("green-ready", { focused, width: size.width, height: size.height });
return focused;
)JS";

TEST_F(CommandsWindowTest, TheScreenshotShowsTheFocusedTabWindowAtTheSizeOfItsView) {
  // Both scripts are prefixed with kCoverFunction, which defines the host, cover and sleep they
  // use; the second one is for the window labelled tab-1.
  const ProcessResult run =
      launch({"--test-script=" + write("red.js", std::string(kCoverFunction) + kRedMainScript),
              "--test-window-script=tab-1=" + write("green.js", std::string(kCoverFunction) + kGreenTabScript)});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json result = result_of(run);
  ASSERT_TRUE(result.is_object()) << run.out << run.err;
  const Json& tab = result["tab"];
  // Checked before the picture, because without the focus on the tab another window might rightly
  // be captured.
  ASSERT_EQ(tab["focused"], true) << "the tab window never got the focus";

  const Bytes png = result["png"].get<Bytes>();
  // Keeps the slice of eight bytes below within range.
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{137, 80, 78, 71, 13, 10, 26, 10}));
  const Picture picture = decode_png(png);
  ASSERT_FALSE(picture.rgba.empty()) << "the answer is not a PNG image";
  EXPECT_EQ(picture.width, tab["width"].get<std::uint32_t>());
  EXPECT_EQ(picture.height, tab["height"].get<std::uint32_t>());
  // Index of the first byte of the centre pixel. At 640 by 480 it is (240 * 640 + 320) * 4 =
  // 615680; the cast makes the multiplication run in std::size_t.
  const std::size_t centre = (static_cast<std::size_t>(picture.height / 2) * picture.width + picture.width / 2) * 4;
  // Red, green, blue, alpha; the main window's red would read 255, 0, 0, 255.
  EXPECT_EQ(std::vector<int>(picture.rgba.begin() + centre, picture.rgba.begin() + centre + 4),
            (std::vector<int>{0, 255, 0, 255}))
      << "the centre pixel is not the tab window's green";
}

// A closed tetrahedron.
tessel::Mesh tetrahedron() {
  tessel::Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Corners run so that the faces point outwards; each edge is shared by two triangles in opposite
  // directions.
  mesh.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  return mesh;
}

// Builds a mesh_op request: eight fixed bytes, the header's length with its lowest byte first, the
// JSON header, then the encoded mesh. For "classify" the header is {"op":"classify"}, 17 bytes, so
// the length is 17, 0, 0, 0 and the mesh buffer starts at byte 29.
Bytes request_for(const std::string& op) {
  const std::vector<tessel::Mesh> meshes = {tetrahedron()};
  const Bytes buffer = *tessel::encode_mesh_buffer(meshes);
  const std::string header = Json{{"op", op}}.dump();
  Bytes request = {'M', 'O', 'P', 'R', 1, 0, 0, 0};
  const auto length = static_cast<std::uint32_t>(header.size());
  for (int shift = 0; shift < 32; shift += 8) request.push_back(static_cast<std::uint8_t>(length >> shift));
  request.insert(request.end(), header.begin(), header.end());
  request.insert(request.end(), buffer.begin(), buffer.end());
  return request;
}

// CLASSIFY and UNKNOWN are the requests' bytes as arrays of numbers.
const char* kMeshOpScript = R"JS(
const host = window.__QUARN_HOST__;
const rejection = async (call) => { try { await call(); return null; } catch (e) { return e; } };
const bytesOf = (reply) => ({ raw: reply instanceof ArrayBuffer, bytes: Array.from(new Uint8Array(reply)) });
const classify = new Uint8Array(CLASSIFY);
const [first, second] = await Promise.all([
  host.core.invoke("mesh_op", classify),
  host.core.invoke("mesh_op", classify.slice()),
]);
return {
  first: bytesOf(first),
  second: bytesOf(second),
  jsonObject: await rejection(() => host.core.invoke("mesh_op", { bytes: CLASSIFY })),
  jsonArray: await rejection(() => host.core.invoke("mesh_op", CLASSIFY)),
  empty: await rejection(() => host.core.invoke("mesh_op", new Uint8Array(0))),
  unknown: await rejection(() => host.core.invoke("mesh_op", new Uint8Array(UNKNOWN))),
};
)JS";

std::string with_requests(std::string script, const Bytes& classify, const Bytes& unknown) {
  for (const auto& [name, bytes] : {std::pair<std::string, const Bytes&>{"CLASSIFY", classify}, {"UNKNOWN", unknown}}) {
    // Resumes at the replaced spot: the inserted text is digits, commas and brackets, so it cannot
    // contain a name and the loop ends. The search is case-sensitive, which leaves the script's
    // own `classify` variable alone.
    for (auto at = script.find(name); at != std::string::npos; at = script.find(name, at))
      script.replace(at, name.size(), Json(bytes).dump());
  }
  return script;
}

TEST_F(CommandsWindowTest, MeshOpCarriesRawRequestsAndAnswersOrTheLibrarysTextsUnchanged) {
  const Bytes classify = request_for("classify");
  const Bytes unknown = request_for("no-such-op");
  const ProcessResult run = launch({"--test-script=" + write("mesh.js", with_requests(kMeshOpScript, classify, unknown))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json result = result_of(run);
  ASSERT_TRUE(result.is_object()) << run.out << run.err;

  // Both calls, sent together, answer the library's report as raw bytes.
  const auto expected = tessel::run_mesh_request(classify);
  ASSERT_TRUE(expected.ok()) << expected.error();
  for (const char* call : {"first", "second"}) {
    // raw is true when the page received an ArrayBuffer, which a JSON array of the same numbers
    // would not be.
    EXPECT_EQ(result[call]["raw"], true) << call;
    EXPECT_EQ(result[call]["bytes"].get<Bytes>(), *expected) << call;
  }
  EXPECT_EQ(result["jsonObject"], "mesh_op expects a raw byte payload");
  EXPECT_EQ(result["jsonArray"], "mesh_op expects a raw byte payload");
  EXPECT_EQ(result["empty"], tessel::run_mesh_request({}).error());
  EXPECT_EQ(result["unknown"], tessel::run_mesh_request(unknown).error());
  // Shows that the text is about this request, not a general failure.
  EXPECT_NE(result["unknown"].get<std::string>().find("no-such-op"), std::string::npos) << result["unknown"];
}

}  // namespace
