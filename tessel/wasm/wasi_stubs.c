/* The module imports nothing: the few WASI calls that libc still references
   are defined here. The library never writes to files, so they report a bad
   file descriptor. */
#include <stdint.h>

#define WASI_EBADF 8

int32_t __imported_wasi_snapshot_preview1_fd_write(int32_t fd, int32_t iovs, int32_t iovs_len, int32_t nwritten) {
  (void)fd; (void)iovs; (void)iovs_len; (void)nwritten;
  return WASI_EBADF;
}
int32_t __imported_wasi_snapshot_preview1_fd_seek(int32_t fd, int64_t offset, int32_t whence, int32_t newoffset) {
  (void)fd; (void)offset; (void)whence; (void)newoffset;
  return WASI_EBADF;
}
int32_t __imported_wasi_snapshot_preview1_fd_close(int32_t fd) {
  (void)fd;
  return WASI_EBADF;
}
int32_t __imported_wasi_snapshot_preview1_fd_fdstat_get(int32_t fd, int32_t stat) {
  (void)fd; (void)stat;
  return WASI_EBADF;
}
_Noreturn void __imported_wasi_snapshot_preview1_proc_exit(int32_t code) {
  (void)code;
  __builtin_trap();
}
