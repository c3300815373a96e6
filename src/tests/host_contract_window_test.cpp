// Window tests of the page's host services: the host contract that the front
// end's fake host keeps in vitest, run unchanged against the real shell;
// HTTP with the browser's fetch semantics against a server of the test;
// clipboard images; and a PDF printed through GTK's print-to-file printer.
// Each run is the test build in a real window under Xvfb, in its own
// session bus, driven by a page script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "http_test_server.h"
#include "process.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using webshell::testing::ServerRequest;
using webshell::testing::ServerResponse;
using webshell::testing::TestServer;

namespace {

// Paths are matched exactly, and an unknown one gets the 404 that the fetch test asks for with
// "/missing".
ServerResponse route(const ServerRequest& request) {
  if (request.path == "/ping") return {200, "OK", {{"Content-Type", "text/plain"}}, "pong"};
  if (request.path == "/echo") {
    // The header is looked up in lower case although the page sends "Content-Type". "none" makes a
    // lost header visible in the reply.
    const auto type = request.headers.find("content-type");
    return {201,
            "Created",
            {{"Content-Type", type != request.headers.end() ? type->second : "none"}, {"X-Method", request.method}},
            request.body};
  }
  if (request.path == "/bin") {
    std::string bytes;
    // The values 0 to 255 four times over, so zero bytes and bytes that are not valid UTF-8 have
    // to survive the trip. The last byte is 1023 & 255 = 255, which the test checks.
    for (int i = 0; i < 1024; ++i) bytes += static_cast<char>(i & 255);
    return {200, "OK", {{"Content-Type", "application/octet-stream"}}, bytes};
  }
  // The abort case needs this body to stay unfinished after "first": a finished one would end the
  // script's second read normally instead of letting the abort reject it.
  if (request.path == "/slow") return {200, "OK", {{"Content-Type", "text/plain"}}, "first", true};
  return {404, "Not Found", {}, "missing"};
}

// Gives each test its own folder, which holds the script, the application's configuration and
// data, and anything the test lets it write. run_page() does the work of a run and leaves the
// process result in run_ for the test's failure messages.
class HostServicesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test's body, so no window is started without a display.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need a display: run them under xvfb-run";
    // The process id and the test's name keep test processes that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("quarn-host-window-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "config");
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the test build with the page script, in its own session bus (of
  // `bus_config` when given) and with its own configuration and data folders;
  // answers the script's result.
  Json run_page(const std::string& script, std::vector<std::string> args = {},
                std::map<std::string, std::string> env = {}, const std::string& bus_config = {}) {
    const fs::path file = dir_ / "script.js";
    // The temporary stream is closed at the end of this statement, so the script is completely on
    // disk before the process starts.
    std::ofstream(file) << script;
    std::vector<std::string> argv = {"dbus-run-session"};
    if (!bus_config.empty()) argv.push_back("--config-file=" + bus_config);
    // Everything before "--" is for dbus-run-session, everything after it is the command to run; a
    // bus configuration therefore has to be added before this line and the test's own arguments
    // after it.
    argv.insert(argv.end(), {"--", QUARN_TEST_BINARY, "--test-script=" + file.string()});
    argv.insert(argv.end(), args.begin(), args.end());
    // Set last, so these two win over values from the caller and a test cannot reach the user's
    // real configuration by mistake.
    env["XDG_CONFIG_HOME"] = (dir_ / "config").string();
    env["XDG_DATA_HOME"] = (dir_ / "data").string();
    run_ = run_process(argv, dir_.string(), 120, env);
    // Not fatal, since gtest's ASSERT macros need a function returning void. The result is still
    // looked for, and callers must check its type before they use it.
    EXPECT_EQ(run_.exit_code, 0) << run_.err;
    const auto at = run_.out.find("TEST-RESULT ");
    // Without a result line the answer is a null Json, which fails the callers' is_object() or
    // is_array() check.
    if (at == std::string::npos) return Json();
    const auto end = run_.out.find('\n', at);
    // 12 is the length of "TEST-RESULT ". With the marker at 0 and the line's end at 14, the two
    // characters from 12 are parsed; a last line without a newline is taken to its end. Parsing
    // does not throw: broken text gives a discarded value, which is neither an object nor an
    // array.
    return Json::parse(run_.out.substr(at + 12, end == std::string::npos ? std::string::npos : end - at - 12), nullptr,
                       false);
  }

  // A session bus that starts no services: a name that nobody owns is
  // unknown at once instead of waiting on a service that may never come up.
  std::string bus_without_services() {
    const fs::path services = dir_ / "no-services";
    fs::create_directories(services);
    const fs::path config = dir_ / "session-bus.conf";
    // The empty folder is the one place named for service files, and the standard service folders
    // are not included, so the bus finds nothing to start. The policy lets every client own names
    // and send messages.
    std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <servicedir>)" << services.string() << R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    return config.string();
  }

  fs::path dir_;
  ProcessResult run_;
};

// The contract's cases in one page script, bundled from the front end's sources.
std::string contract_bundle() {
  const std::string root = QUARN_SOURCE_DIR;
  // No output file is named, so esbuild writes the bundle to stdout. The iife format exports
  // nothing, which is why the page code has to leave its entry point on globalThis for the test to
  // call.
  const ProcessResult bundled =
      run_process({root + "/frontend/node_modules/.bin/esbuild", root + "/src/tests/host_contract_page.mjs", "--bundle",
                   "--format=iife", "--target=es2020", "--log-level=error"},
                  root, 60);
  // A failed bundling still returns its output; the caller stops on an empty one.
  EXPECT_EQ(bundled.exit_code, 0) << bundled.err;
  return bundled.out;
}

TEST_F(HostServicesWindowTest, TheRealShellKeepsTheHostContract) {
  const std::string bundle = contract_bundle();
  ASSERT_FALSE(bundle.empty());
  TestServer server(route);
  // The newline keeps a comment at the bundle's end from swallowing the call. dump() turns the
  // address into a quoted JavaScript string, and the scope admits this server's port, which is
  // known only once the server is up.
  const Json results = run_page(
      bundle + "\nreturn await globalThis.__quarnHostContract({ pingUrl: " + Json(server.url("/ping")).dump() + " });",
      {"--test-http-scope=http://127.0.0.1:" + std::to_string(server.port()) + "/*"});
  ASSERT_TRUE(results.is_array()) << run_.out << run_.err;
  // An empty list would pass the loop below without checking anything.
  ASSERT_GT(results.size(), 10u);
  for (const Json& result : results)
    EXPECT_TRUE(result["ok"].get<bool>()) << result["name"].get<std::string>() << ": " << result["error"].dump();
  EXPECT_EQ(server.hits("/ping"), 1) << "the HTTP case reached the server";
}

// BASE stands for the server's quoted address. The method is given in lower case and the headers
// are read in other cases than they were sent, as fetch allows; the umlauts check that the body
// stays UTF-8 in both directions. The abort comes from a timer so that the second read is already
// waiting when it fires.
const char* kHttpScript = R"JS(
const host = window.__QUARN_HOST__;
const base = BASE;
const posted = await host.http.fetch(base + "/echo", {
  method: "post",
  headers: { "Content-Type": "application/json", "X-Plan": "a" },
  body: JSON.stringify({ plan: "Grüße" }),
});
const echoed = {
  ok: posted.ok, status: posted.status, url: posted.url, type: posted.headers.get("CONTENT-TYPE"),
  method: posted.headers.get("x-method"), body: await posted.json(),
};
const binary = new Uint8Array(await (await host.http.fetch(base + "/bin")).arrayBuffer());
const missing = await host.http.fetch(base + "/missing");
const controller = new AbortController();
const slow = await host.http.fetch(base + "/slow", { signal: controller.signal });
const reader = slow.body.getReader();
const first = new TextDecoder().decode((await reader.read()).value);
setTimeout(() => controller.abort(), 50);
let aborted = null;
try { await reader.read(); } catch (error) { aborted = error.name; }
let refused = null;
try { await host.http.fetch("https://example.org/"); } catch (error) { refused = String(error); }
return {
  echoed, binaryLength: binary.length, binaryLast: binary[1023],
  missing: [missing.ok, missing.status, await missing.text()], first, aborted, refused,
};
)JS";

TEST_F(HostServicesWindowTest, FetchAnswersWithTheBrowsersResponsesAndStopsOnAbort) {
  TestServer server(route);
  std::string script = kHttpScript;
  // Replaces the first match only, which is enough as the script uses BASE once; the search
  // respects case, so the variable "base" is not touched.
  script.replace(script.find("BASE"), 4, Json("http://127.0.0.1:" + std::to_string(server.port())).dump());
  const Json result = run_page(script, {"--test-http-scope=http://127.0.0.1:" + std::to_string(server.port()) + "/*"});
  ASSERT_TRUE(result.is_object()) << run_.out << run_.err;
  // Compared without regard to the order of the keys.
  EXPECT_EQ(nlohmann::json::parse(result["echoed"].dump()),
            nlohmann::json::parse(R"({"ok":true,"status":201,"url":")" + server.url("/echo") +
                                  R"(","type":"application/json","method":"POST","body":{"plan":"Grüße"}})"));
  EXPECT_EQ(result["binaryLength"], 1024);
  EXPECT_EQ(result["binaryLast"], 255);
  // As with the browser's fetch, a 404 is an ordinary response with ok false and a readable body,
  // not a rejection.
  EXPECT_EQ(result["missing"], Json::parse(R"([false, 404, "missing"])"));
  EXPECT_EQ(result["first"], "first");
  EXPECT_EQ(result["aborted"], "AbortError");
  // The scope covers the test's server alone, so this address is refused by the host and the test
  // needs no outside network.
  EXPECT_EQ(result["refused"], "fetch: https://example.org/ is not an allowed address");
}

// The last of the 3 x 2 pixels is at (1 * 3 + 2) * 4 = 20, hence slice(20, 24). It is cleared
// before it is painted half transparent: over the red, the blue would blend into an opaque purple
// and the alpha would go untested.
const char* kClipboardScript = R"JS(
const clipboard = window.__QUARN_HOST__.clipboardManager;
await clipboard.writeHtml("<b>bold</b>", "bold as text");
const alternative = await clipboard.readText();
const canvas = document.createElement("canvas");
canvas.width = 3;
canvas.height = 2;
const context = canvas.getContext("2d");
context.fillStyle = "rgb(255, 0, 0)";
context.fillRect(0, 0, 3, 2);
context.clearRect(2, 1, 1, 1);
context.fillStyle = "rgba(0, 0, 255, 0.5)";
context.fillRect(2, 1, 1, 1);
const blob = await new Promise((done) => canvas.toBlob(done, "image/png"));
await clipboard.writeImage(new Uint8Array(await blob.arrayBuffer()));
const image = await clipboard.readImage();
const rgba = Array.from(await image.rgba());
let notPng = null;
try { await clipboard.writeImage(new Uint8Array([1, 2, 3])); } catch (error) { notPng = String(error); }
return { alternative, size: await image.size(), first: rgba.slice(0, 4), last: rgba.slice(20, 24), notPng };
)JS";

TEST_F(HostServicesWindowTest, TheClipboardKeepsHtmlWithItsTextAndImagesAsRgba) {
  const Json result = run_page(kClipboardScript);
  ASSERT_TRUE(result.is_object()) << run_.out << run_.err;
  EXPECT_EQ(result["alternative"], "bold as text");
  // The answer's key order is not kept on its way from the page: compared key by key.
  EXPECT_EQ(result["size"]["width"], 3);
  EXPECT_EQ(result["size"]["height"], 2);
  EXPECT_EQ(result["first"], Json::parse("[255, 0, 0, 255]"));
  ASSERT_EQ(result["last"].size(), 4u);
  EXPECT_EQ(result["last"][0], 0);
  EXPECT_EQ(result["last"][1], 0);
  // Some room for rounding: an alpha of 0.5 is 127.5 of 255, and canvas colours may shift slightly
  // when they are multiplied by alpha and divided back.
  EXPECT_NEAR(result["last"][2].get<int>(), 255, 2);
  EXPECT_NEAR(result["last"][3].get<int>(), 128, 1);
  // Only the start of the message is fixed; what follows it is left open.
  EXPECT_TRUE(result["notPng"].get<std::string>().starts_with("write_image: the image is not a PNG"))
      << result["notPng"];
}

// String() keeps the answer visible: null arrives as "null", whereas an undefined would become the
// text "undefined" rather than silently drop out of the JSON result.
const char* kMarkupScript = R"JS(
const clipboard = window.__QUARN_HOST__.clipboardManager;
await clipboard.writeHtml("<b>bold</b>", "bold as text");
const html = await clipboard.readHtml();
const svg = String(await clipboard.readSvg());
return { html, svg };
)JS";

TEST_F(HostServicesWindowTest, TheClipboardReadsHtmlBackAndAnswersNullForAnSvgItDoesNotHold) {
  const Json result = run_page(kMarkupScript);
  ASSERT_TRUE(result.is_object()) << run_.out << run_.err;
  EXPECT_EQ(result["html"], "<b>bold</b>");
  EXPECT_EQ(result["svg"], "null");
}

// The page size is the millimetres in points: 105 / 25.4 * 72 = 297.638 and 148 / 25.4 * 72 =
// 419.528. The cross-reference table needs byte offsets, and text.length gives them only while the
// document is pure ASCII; the first object starts at 9, right after "%PDF-1.4\n". The command
// takes one byte block: the header's length as four little-endian bytes, the JSON header, then the
// PDF.
const char* kPrintScript = R"JS(
const host = window.__QUARN_HOST__;
// A one-page PDF, 105 x 148 mm, with a rectangle.
function onePagePdf(widthPt, heightPt) {
  const content = "0.2 w 20 20 200 300 re S";
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${widthPt} ${heightPt}] /Contents 4 0 R /Resources << >> >>`,
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
  let text = "%PDF-1.4\n";
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(text.length);
    text += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += `${String(offset).padStart(10, "0")} 00000 n \n`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(text);
}
function request(header, pdf) {
  const head = new TextEncoder().encode(JSON.stringify(header));
  const bytes = new Uint8Array(4 + head.length + pdf.length);
  new DataView(bytes.buffer).setUint32(0, head.length, true);
  bytes.set(head, 4);
  bytes.set(pdf, 4 + head.length);
  return bytes;
}
const pdf = onePagePdf(297.638, 419.528);
const printed = await host.core.invoke("print_pdf", request({ title: "Window test print", widthMm: 105, heightMm: 148 }, pdf));
let notPdf = null;
try {
  await host.core.invoke("print_pdf", request({ title: "x", widthMm: 105, heightMm: 148 }, new TextEncoder().encode("<html>")));
} catch (error) { notPdf = error; }
return { printed, notPdf, size: pdf.length };
)JS";

TEST_F(HostServicesWindowTest, APdfPrintedToAFileIsAValidPdf) {
  const fs::path out = dir_ / "printed.pdf";
  // GTK's printing asks the session bus to start the Secret Service; where
  // that service hangs on start-up the print would wait for the bus's
  // two-minute start limit, so this bus starts none.
  const Json result = run_page(kPrintScript, {"--test-print-to-file=" + out.string()},
                               {{"GTK_PRINT_BACKENDS", "file"}, {"GTK_A11Y", "none"}}, bus_without_services());
  ASSERT_TRUE(result.is_object()) << run_.out << run_.err;
  EXPECT_TRUE(result["printed"].is_null()) << result.dump();
  // The script returns the caught value as it is, so this also shows that the command rejects with
  // a plain string and not an Error object.
  EXPECT_EQ(result["notPdf"], "print_pdf: the document is not a PDF");
  // Fatal, because file_size() throws for a file that does not exist. The application has exited
  // by now, so the file is no longer being written.
  ASSERT_TRUE(fs::exists(out)) << run_.err;
  EXPECT_GT(fs::file_size(out), 0u);
  // qpdf reads the printed file independently of GTK; it exits with a code other than 0 for
  // warnings too, so a damaged but repairable file also fails.
  const ProcessResult check = run_process({"qpdf", "--check", out.string()}, dir_.string(), 60);
  EXPECT_EQ(check.exit_code, 0) << "qpdf --check (is qpdf installed?): " << check.out << check.err;
}

}  // namespace
