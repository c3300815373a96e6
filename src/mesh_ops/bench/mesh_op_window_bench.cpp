// Benchmark of the mesh_op transport in the real application window: calls
// made from the page of the test build, timed in the page, and how long each
// call holds the GTK main loop, read by the test build's main-loop probe
// (the longest delay of a 1 ms timer on the main loop during the call, the
// sum of its delays over 2 ms, and the main thread's processor time, which
// unlike the delays does not grow when the machine is loaded).
//
// Not a test: run it by hand under a display, after building Quarn5_test:
//   xvfb-run -a -s "-screen 0 1600x1000x24" src/mesh_ops/mesh_op_window_bench
// Two runs of the test build: one where the shell answers mesh_op with its
// request bytes at once (64 KB, 4 MB, 64 MB), one with the mesh library (the
// union of two 20,000-triangle spheres). Each case also has a reading of the
// idle loop for comparison. Peak memory is the shell process's peak
// resident size after the case (the page's web process is not included).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "sphere_requests.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// CASES: [{name, size?, file?, idle?, repeat}].
const char* kScript = R"JS(
const host = window.__QUARN_HOST__;
await new Promise((done) => {
  const check = () => (document.body.classList.contains("quarn-ready") ? done() : setTimeout(check, 20));
  check();
});
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const probe = () => host.core.invoke("test_main_loop_probe");
const rows = [];
for (const c of CASES) {
  await sleep(500);
  if (c.idle) {
    await probe();
    await sleep(c.idle);
    const reading = await probe();
    rows.push({ name: c.name, bytes: 0, replyBytes: 0, tripMs: 0, longestMs: reading.longest_ms,
                longestMaxMs: reading.longest_ms, blockedMs: reading.blocked_ms, cpuMs: reading.main_cpu_ms,
                peakRssMb: reading.peak_rss_mb });
    continue;
  }
  let body;
  if (c.file) {
    body = await host.fs.readFile(c.file);
  } else {
    body = new Uint8Array(c.size);
    for (let i = 0; i < body.length; i++) body[i] = (i * 131) & 255;
  }
  const trips = [], longest = [], blocked = [], cpu = [];
  let replyBytes = 0;
  for (let i = 0; i < c.repeat; i++) {
    await probe();
    const start = performance.now();
    const reply = await host.core.invoke("mesh_op", body);
    trips.push(performance.now() - start);
    const reading = await probe();
    longest.push(reading.longest_ms);
    blocked.push(reading.blocked_ms);
    cpu.push(reading.main_cpu_ms);
    replyBytes = reply.byteLength;
  }
  const last = await probe();
  rows.push({ name: c.name, bytes: body.length, replyBytes, tripMs: median(trips), longestMs: median(longest),
              longestMaxMs: Math.max(...longest), blockedMs: median(blocked), cpuMs: median(cpu),
              peakRssMb: last.peak_rss_mb });
}
return rows;
)JS";

// Runs the test build with the cases; answers the rows, or nothing.
std::optional<Json> run_cases(const fs::path& dir, const Json& cases, const std::vector<std::string>& switches) {
  std::string script = kScript;
  script.replace(script.find("CASES"), 5, cases.dump());
  const fs::path file = dir / "bench.js";
  std::ofstream(file) << script;
  std::vector<std::string> argv = {"dbus-run-session", "--", QUARN_TEST_BINARY, "--test-main-loop-probe",
                                   "--test-script=" + file.string()};
  argv.insert(argv.end(), switches.begin(), switches.end());
  const ProcessResult run = run_process(
      argv, dir.string(), 600, {{"XDG_CONFIG_HOME", (dir / "config").string()}, {"XDG_DATA_HOME", (dir / "data").string()}});
  const auto at = run.out.find("TEST-RESULT ");
  if (run.exit_code != 0 || at == std::string::npos) {
    std::fprintf(stderr, "mesh_op_window_bench: the test build failed (exit %d)\n%s\n", run.exit_code, run.err.c_str());
    return std::nullopt;
  }
  const auto end = run.out.find('\n', at);
  Json rows = Json::parse(run.out.substr(at + 12, end - at - 12), nullptr, false);
  if (!rows.is_array()) return std::nullopt;
  return rows;
}

void print_rows(const Json& rows) {
  for (const Json& row : rows) {
    std::printf("%-28s %10.3f MB %10.3f MB %10.2f ms %10.2f ms %10.2f ms %10.2f ms %10.2f ms %10.1f MB\n",
                row["name"].get<std::string>().c_str(), row["bytes"].get<double>() / 1e6,
                row["replyBytes"].get<double>() / 1e6, row["tripMs"].get<double>(), row["longestMs"].get<double>(),
                row["longestMaxMs"].get<double>(), row["blockedMs"].get<double>(), row["cpuMs"].get<double>(),
                row["peakRssMb"].get<double>());
  }
}

}  // namespace

int main() {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "mesh_op_window_bench: needs a display; run it under xvfb-run\n");
    return 1;
  }
  const fs::path dir = fs::temp_directory_path() / ("quarn-mesh-op-window-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "config");
  fs::create_directories(dir / "data");
  const std::vector<std::uint8_t> union_request = quarn::mesh_ops::bench::two_sphere_request("union");
  const fs::path union_file = dir / "union.bin";
  std::ofstream(union_file, std::ios::binary)
      .write(reinterpret_cast<const char*>(union_request.data()), static_cast<std::streamsize>(union_request.size()));

  const Json echo_cases = Json::array({
      Json{{"name", "idle loop, 1 s"}, {"idle", 1000}},
      Json{{"name", "echo 64 KB"}, {"size", 64 << 10}, {"repeat", 30}},
      Json{{"name", "echo 4 MB"}, {"size", 4 << 20}, {"repeat", 15}},
      Json{{"name", "echo 64 MB"}, {"size", 64 << 20}, {"repeat", 5}},
  });
  const Json union_cases = Json::array({
      Json{{"name", "idle loop, 1 s"}, {"idle", 1000}},
      Json{{"name", "union 2 x 20,000 triangles"}, {"file", union_file.string()}, {"repeat", 5}},
  });
  std::printf("%-28s %13s %13s %13s %13s %13s %13s %13s %13s\n", "case", "request", "reply", "page call",
              "loop longest", "longest max", "loop blocked", "main CPU", "peak RSS");
  std::printf("%-28s %13s %13s %13s %13s %13s %13s %13s %13s\n", "", "", "", "(median)", "(median)", "", "(median)",
              "(median)", "(shell)");
  int status = 0;
  for (const auto& [cases, switches] :
       {std::pair{echo_cases, std::vector<std::string>{"--test-echo-mesh-op"}},
        std::pair{union_cases, std::vector<std::string>{}}}) {
    if (auto rows = run_cases(dir, cases, switches)) {
      print_rows(*rows);
    } else {
      status = 1;
    }
  }
  fs::remove_all(dir);
  return status;
}
