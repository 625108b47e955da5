// An exclusive lock on a file between processes, held while the object
// lives. The operating system drops it when its process ends, however it
// ends, so a lock is never left behind. The file holds the holder's process
// id as text, readable by whoever finds the lock taken.
#pragma once

#include <string>

namespace platform {

class FileLock {
 public:
  enum class Result {
    kTaken,  // this object holds the lock
    kHeld,   // another process (or another FileLock) holds it
    kFailed  // the file could not be opened or locked; see the error text
  };

  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock on `path` (created when missing) without waiting, and
  // writes this process's id into the file. kHeld: `detail` is the id the
  // holder wrote (empty when it has not written it yet). kFailed: `detail`
  // is the system's reason.
  Result Take(const std::string& path, std::string& detail);
  void Release();

 private:
  // A file descriptor or a Windows handle.
  long long handle_ = -1;
};

// This process's id, as the lock file holds it.
std::string CurrentProcessIdText();

}  // namespace platform
