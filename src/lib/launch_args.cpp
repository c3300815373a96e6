// Launch arguments.
#include "quarn/launch_args.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace quarn {

// Turns a launch's raw argument list into a server override and file paths that a page can open.
// Arguments without valid UTF-8 are dropped first, the rest are sorted into options and files, and
// the files are then joined to the launch's working directory and granted. The filter has to run
// before the sorting, because an argument sorted as a file is not checked again. The functions
// share no state, so the first launch and later ones can use them alike.
LaunchArgs parse_launch_args(std::vector<std::string> args) {
  LaunchArgs parsed;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string& arg = args[i];
    if (arg == "--server") {
      // The increment consumes the address, so it is not also taken as a file, even when it begins
      // with '-'; a trailing "--server" with nothing after it changes nothing.
      if (i + 1 < args.size()) parsed.server_override = std::move(args[++i]);
    } else if (arg.starts_with("--server=")) {
      parsed.server_override = arg.substr(9);
    } else if (arg == "--local-server") {
      parsed.server_override = std::string(kLocalServerUrl);
    } else if (!arg.starts_with("-")) {
      parsed.files.push_back(std::move(arg));
    }
  }
  return parsed;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2, min = 0x80, code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3, min = 0x800, code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4, min = 0x10000, code = lead & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0u) != 0x80u) return false;
      // Each continuation byte adds six bits: c3 a9 starts with code 3 and gives (3 << 6) | 0x29 =
      // 0xe9, which passes because min is 0x80.
      code = (code << 6) | (next & 0x3fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF have no text form.
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

std::vector<std::string> text_arguments(std::vector<std::string> args, std::string_view launch) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The program path stays whatever its bytes, since parse_launch_args skips the first entry
    // without reading it.
    if (i == 0 || is_valid_utf8(args[i])) {
      kept.push_back(std::move(args[i]));
      continue;
    }
    std::fprintf(stderr, "quarn-host: skipped argument %zu of the %.*s: it is not valid UTF-8\n", i,
                 static_cast<int>(launch.size()), launch.data());
  }
  return kept;
}

std::string join_to_working_dir(std::string_view working_dir, std::string_view file) {
  return (std::filesystem::path(std::string(working_dir)) / std::string(file)).string();
}

std::vector<std::string> resolve_launch_files(const std::vector<std::string>& files, std::string_view working_dir,
                                              std::string_view launch) {
  const bool working_dir_is_text = is_valid_utf8(working_dir);
  std::vector<std::string> resolved;
  for (const std::string& file : files) {
    // An absolute file replaces the working directory when joined, so only a relative one is lost
    // to a directory without text form.
    if (!working_dir_is_text && !std::filesystem::path(file).is_absolute()) {
      std::fprintf(stderr, "quarn-host: skipped %s of the %.*s: its working directory is not valid UTF-8\n", file.c_str(),
                   static_cast<int>(launch.size()), launch.data());
      continue;
    }
    resolved.push_back(join_to_working_dir(working_dir, file));
  }
  return resolved;
}

void allow_in_fs_scope(webshell::Runtime& runtime, std::string_view path) {
  if (auto granted = runtime.allow_file(path); !granted)
    std::fprintf(stderr, "quarn-host: could not allow %.*s: %s\n", static_cast<int>(path.size()), path.data(),
                 granted.error().c_str());
}

}  // namespace quarn
