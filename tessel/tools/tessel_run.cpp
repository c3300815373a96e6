// tessel-run: runs one mesh operation request from a file and writes the
// reply to a file, for tests, fixtures and benchmarks.
//
//   tessel-run <request file> <reply file>
//
// On success the reply bytes are written and the exit code is 0. When the
// service answers an error, its text goes to standard error, no reply file is
// written, and the exit code is 1; so it is for unreadable or unwritable files.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tessel/result.h"
#include "tessel/service.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string system_error(const char* what, const std::string& path) {
  return std::string("tessel-run: ") + what + " " + path + ": " + std::strerror(errno);
}

tessel::Result<std::vector<std::uint8_t>> read_file(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return tessel::fail(system_error("cannot open", path));
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[1 << 16];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file.get())) > 0) bytes.insert(bytes.end(), block, block + n);
  if (std::ferror(file.get())) return tessel::fail(system_error("cannot read", path));
  return bytes;
}

tessel::Status write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return tessel::fail(system_error("cannot create", path));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return tessel::fail(system_error("cannot write", path));
  }
  if (std::fclose(file.release()) != 0) return tessel::fail(system_error("cannot write", path));
  return tessel::ok_status();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tessel-run <request file> <reply file>\n");
    return 1;
  }
  const auto request = read_file(argv[1]);
  if (!request) {
    std::fprintf(stderr, "%s\n", request.error().c_str());
    return 1;
  }
  const auto reply = tessel::run_mesh_request(*request);
  if (!reply) {
    std::fprintf(stderr, "%s\n", reply.error().c_str());
    return 1;
  }
  if (const auto written = write_file(argv[2], *reply); !written) {
    std::fprintf(stderr, "%s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
