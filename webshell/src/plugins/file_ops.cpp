// File operations on POSIX calls.
#include "file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace webshell::file_ops {
namespace {

namespace fs = std::filesystem;

// Does the disk work behind the file commands and turns failed system calls into error text. Small
// owner classes close descriptors and unlink unfinished files, so a function can return at the
// first failed step. Both write functions keep one order: create, set permissions, write, fsync,
// close, commit; write_atomic adds a rename just before the commit. Recursive folder work is left
// to the filesystem library, which reports through an error_code instead of errno.
std::string error_text(int code) { return std::error_code(code, std::generic_category()).message(); }

// Call this straight after the failing call, before another can overwrite errno. In a return
// statement it is evaluated before the local owners are destroyed, so their close and unlink
// cannot change the text.
tessel::Error system_error() { return tessel::fail(error_text(errno)); }

tessel::Error step_error(const std::string& step) { return tessel::fail(step + ": " + error_text(errno)); }

class FileDescriptor {
 public:
  // A negative number is accepted, so the result of open can be wrapped first and tested
  // afterwards.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and answers whether the close went well.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  // Negative when there is nothing to close. close() sets it to -1, so the destructor cannot close
  // the same number again after the system has given it to another file.
  int fd_;
};

// The temporary file of a write, removed unless the write was committed.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  // An empty path marks the file as kept, so path() must be read before this call.
  void commit() { path_.clear(); }

 private:
  std::string path_;
};

// The mode a new file gets: what the process's file-creation mask leaves of 0666.
mode_t new_file_mode() {
  // The mask is read from /proc because umask() can only report it by setting a new one, which
  // would affect files other threads create meanwhile.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    // The number after the six characters of "Umask:" is octal. A mask of 0022 gives 0644, and
    // 0077 gives 0600.
    const mode_t mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 0666 & ~mask;
  }
  return 0644;
}

// One write may take only part of the data: if 4 of 10 bytes are taken, the next round offers the
// remaining 6. Empty data succeeds without a call.
bool write_all(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// The file a write replaces: a symbolic link's target, else the path.
std::string write_target(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  std::error_code error;
  // Renaming onto the link would replace the link and leave the file behind it unchanged, so the
  // resolved path is used.
  const fs::path resolved = fs::weakly_canonical(path, error);
  return error ? path : resolved.string();
}

}  // namespace

tessel::Result<bool> exists(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return true;
  // ENOTDIR means that a parent in the path is a file, so nothing can lie below it. Other errors,
  // such as a denied search, leave the question open and are reported.
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return system_error();
}

tessel::Result<Bytes> read(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return system_error();
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return system_error();
  // Opening a folder for reading succeeds, so it has to be caught here.
  if (S_ISDIR(info.st_mode)) return tessel::fail("it is a folder");
  Bytes out;
  // The size only saves reallocations. The loop reads until the end, so a file that grows
  // meanwhile is not cut off at this size.
  if (S_ISREG(info.st_mode)) out.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return system_error();
    }
    if (got == 0) break;
    out.insert(out.end(), buffer, buffer + got);
  }
  return out;
}

tessel::Status write_atomic(const std::string& path, std::span<const std::uint8_t> data) {
  const fs::path target(write_target(path));
  struct stat existing {};
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  if (replacing && S_ISDIR(existing.st_mode)) return tessel::fail("it is a folder");
  const fs::path folder = target.parent_path();
  // A hidden name beside the target, short enough for any file name.
  std::string name = target.filename().string();
  // With the dot and the 12 characters of ".part-XXXXXX", the name has at most 77 bytes.
  if (name.size() > 64) name.resize(64);
  std::string pattern = (folder / ("." + name + ".part-XXXXXX")).string();
  // mkostemp writes the chosen letters into pattern, so TemporaryFile must be given the string
  // after this call.
  const int raw_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (raw_fd < 0) return step_error("cannot create a file in " + folder.string());
  FileDescriptor fd(raw_fd);
  TemporaryFile temporary(pattern);
  // mkostemp creates the file as 0600, so even a new file needs its mode set.
  const mode_t mode = replacing ? (existing.st_mode & 07777) : new_file_mode();
  if (::fchmod(fd.get(), mode) != 0) return step_error("cannot set the file's permissions");
  if (!write_all(fd.get(), data)) return system_error();
  // The bytes must be on disk before the rename; otherwise a crash could leave the final name on
  // an incomplete file.
  if (::fsync(fd.get()) != 0) return system_error();
  // Closing can report a late write error, so it is checked while the old file is still in place.
  if (!fd.close()) return system_error();
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) return step_error("cannot replace the file");
  temporary.commit();
  // The rename itself reaches the disk with the folder.
  FileDescriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The result is ignored because the new file is already in place by now.
  if (folder_fd.get() >= 0) ::fsync(folder_fd.get());
  return tessel::ok_status();
}

tessel::Status write_new(const std::string& path, std::span<const std::uint8_t> data, mode_t mode) {
  const int raw_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
  if (raw_fd < 0) return errno == EEXIST ? tessel::fail("the file exists") : system_error();
  FileDescriptor fd(raw_fd);
  // Made only after the exclusive open has succeeded, so a failure never unlinks a file that was
  // there before.
  TemporaryFile created(path);
  // The creation mask may have taken bits the caller asked for.
  if (::fchmod(fd.get(), mode & 07777) != 0) return step_error("cannot set the file's permissions");
  if (!write_all(fd.get(), data)) return system_error();
  if (::fsync(fd.get()) != 0) return system_error();
  if (!fd.close()) return system_error();
  created.commit();
  return tessel::ok_status();
}

tessel::Status make_folder(const std::string& path, bool recursive) {
  if (!recursive) {
    if (::mkdir(path.c_str(), 0777) != 0) return system_error();
    return tessel::ok_status();
  }
  std::error_code error;
  fs::create_directories(path, error);
  if (error) return tessel::fail(error.message());
  return tessel::ok_status();
}

tessel::Status remove(const std::string& path, bool recursive) {
  struct stat info {};
  // lstat describes the link itself, so a link to a folder takes the unlink branch.
  if (::lstat(path.c_str(), &info) != 0) return system_error();
  if (!S_ISDIR(info.st_mode)) {
    if (::unlink(path.c_str()) != 0) return system_error();
    return tessel::ok_status();
  }
  if (!recursive) {
    if (::rmdir(path.c_str()) != 0) return system_error();
    return tessel::ok_status();
  }
  std::error_code error;
  // An error part way does not bring back entries already removed.
  fs::remove_all(path, error);
  if (error) return tessel::fail(error.message());
  return tessel::ok_status();
}

tessel::Result<std::vector<Entry>> list(const std::string& path) {
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
  if (!folder) return system_error();
  std::vector<Entry> entries;
  // readdir returns null both at the end and on failure, and only errno tells them apart. It is
  // cleared again after each entry because a failed fstatat sets it.
  errno = 0;
  while (const dirent* item = ::readdir(folder.get())) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    Entry entry{name, false, false};
    struct stat info {};
    // An entry that cannot be examined, such as a dangling link, is still listed with both flags
    // false.
    if (::fstatat(::dirfd(folder.get()), item->d_name, &info, 0) == 0) {
      entry.is_file = S_ISREG(info.st_mode);
      entry.is_directory = S_ISDIR(info.st_mode);
    }
    entries.push_back(std::move(entry));
    errno = 0;
  }
  if (errno != 0) return system_error();
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

tessel::Status rename(const std::string& from, const std::string& to) {
  // The leading :: matters: without it the call would find this function and recurse.
  if (::rename(from.c_str(), to.c_str()) != 0) return system_error();
  return tessel::ok_status();
}

tessel::Result<Info> stat(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return system_error();
  return Info{static_cast<std::uint64_t>(info.st_size), S_ISREG(info.st_mode), S_ISDIR(info.st_mode)};
}

}  // namespace webshell::file_ops
