// The file operations of the file-system plugin on absolute paths, with
// POSIX calls. Failures are the system's error text, with the step at fault
// where one operation takes several. Whole files are written to a temporary
// file in the same folder and renamed over the target, so that a crash or a
// full disk leaves either the old file or the new one, never a part.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tessel/result.h"
#include "webshell/invoke.h"

namespace webshell::file_ops {

struct Entry {
  std::string name;
  bool is_file = false;
  bool is_directory = false;
};

struct Info {
  std::uint64_t size = 0;
  bool is_file = false;
  bool is_directory = false;
};

// False when nothing is there (a dangling link included).
tessel::Result<bool> exists(const std::string& path);
tessel::Result<Bytes> read(const std::string& path);
// Replaces the file (through a symbolic link: the file it points to) with
// the bytes; an existing file keeps its permissions.
tessel::Status write_atomic(const std::string& path, std::span<const std::uint8_t> data);
// Creates the file with the bytes and the permissions `mode`; fails when
// anything (a symbolic link included) is already at the path, so no one
// else's file is written.
tessel::Status write_new(const std::string& path, std::span<const std::uint8_t> data, mode_t mode);
// Recursive: the missing parents too, and an existing folder is fine.
tessel::Status make_folder(const std::string& path, bool recursive);
// Recursive: a folder with everything in it (links are removed, not
// followed); otherwise a file or an empty folder.
tessel::Status remove(const std::string& path, bool recursive);
// The folder's entries sorted by name; links count as what they point to.
tessel::Result<std::vector<Entry>> list(const std::string& path);
tessel::Status rename(const std::string& from, const std::string& to);
tessel::Result<Info> stat(const std::string& path);

}  // namespace webshell::file_ops
