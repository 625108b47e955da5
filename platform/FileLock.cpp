#include "platform/FileLock.h"

namespace platform {
namespace {

// The lock covers one byte far past the id text: on Windows a locked range
// cannot be read, and the id must stay readable for the next one who tries.
constexpr unsigned long kLockOffset = 1UL << 30;
constexpr unsigned long kMaxIdText = 64;

}  // namespace
}  // namespace platform

#if defined(_WIN32)

#include <windows.h>

namespace platform {
namespace {

HANDLE Handle(long long h) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(h)); }

std::string SystemError(DWORD code) { return "system error " + std::to_string(code); }

OVERLAPPED LockRange() {
  OVERLAPPED range{};
  range.Offset = kLockOffset;
  return range;
}

}  // namespace

std::string CurrentProcessIdText() { return std::to_string(::GetCurrentProcessId()); }

FileLock::Result FileLock::Take(const std::string& path, std::string& detail) {
  Release();
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    detail = SystemError(::GetLastError());
    return Result::kFailed;
  }
  OVERLAPPED range = LockRange();
  if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      ::CloseHandle(h);
      detail = SystemError(error);
      return Result::kFailed;
    }
    char text[kMaxIdText] = {};
    DWORD n = 0;
    if (!::ReadFile(h, text, sizeof text - 1, &n, nullptr)) n = 0;
    ::CloseHandle(h);
    detail.assign(text, n);
    return Result::kHeld;
  }
  const std::string id = CurrentProcessIdText();
  DWORD written = 0;
  ::SetEndOfFile(h);  // the handle is at 0: what an earlier holder wrote goes
  ::WriteFile(h, id.data(), static_cast<DWORD>(id.size()), &written, nullptr);
  handle_ = static_cast<long long>(reinterpret_cast<intptr_t>(h));
  return Result::kTaken;
}

void FileLock::Release() {
  if (handle_ == -1) return;
  HANDLE h = Handle(handle_);
  OVERLAPPED range = LockRange();
  ::UnlockFileEx(h, 0, 1, 0, &range);
  ::CloseHandle(h);
  handle_ = -1;
}

}  // namespace platform

#else

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Locks of the open file rather than of the process where the system has
// them, so that two locks of one process exclude each other as well.
#if defined(F_OFD_SETLK)
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

}  // namespace

std::string CurrentProcessIdText() { return std::to_string(::getpid()); }

FileLock::Result FileLock::Take(const std::string& path, std::string& detail) {
  Release();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    detail = std::strerror(errno);
    return Result::kFailed;
  }
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(kLockOffset);
  range.l_len = 1;
  if (::fcntl(fd, kSetLock, &range) != 0) {
    const int error = errno;
    if (error != EACCES && error != EAGAIN) {
      ::close(fd);
      detail = std::strerror(error);
      return Result::kFailed;
    }
    char text[kMaxIdText] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    detail.assign(text, n > 0 ? size_t(n) : 0);
    return Result::kHeld;
  }
  const std::string id = CurrentProcessIdText();
  if (::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
    // The lock holds all the same; only the note for others is missing.
  }
  handle_ = fd;
  return Result::kTaken;
}

void FileLock::Release() {
  if (handle_ < 0) return;
  ::close(static_cast<int>(handle_));  // closing drops the lock
  handle_ = -1;
}

}  // namespace platform

#endif
