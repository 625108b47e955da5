/*
 * Maps the Windows thread calls onto POSIX threads. CreateThread allocates a ThreadRecord, which
 * the caller holds as the handle, and a StartBlock, which passes to the new thread.
 * WaitForSingleObject joins the thread, and CloseHandle frees the record, detaching a thread not
 * yet joined. The joined flag has no lock, so calls on one handle must not overlap.
 */
#include "platform/Thread.h"

#if !defined(_WIN32)

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <new>

namespace {

// What the handle stands for; the thread itself never touches it, so the
// handle can be closed while the thread still runs.
struct ThreadRecord {
  pthread_t id;
  bool joined;
};

// Owned by the new thread.
struct StartBlock {
  LPTHREAD_START_ROUTINE entry;
  LPVOID parameter;
};

void* Trampoline(void* arg) {
  const StartBlock start = *static_cast<StartBlock*>(arg);
  // Freed before entry runs, so the block does not live as long as the thread. The routine's DWORD
  // result is dropped.
  delete static_cast<StartBlock*>(arg);
  start.entry(start.parameter);
  return nullptr;
}

}  // namespace

namespace platform {

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                    LPTHREAD_START_ROUTINE entry, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId) {
  if (attributes != nullptr || creationFlags != 0 || entry == nullptr) return nullptr;
  auto* record = new (std::nothrow) ThreadRecord{{}, false};
  auto* start = new (std::nothrow) StartBlock{entry, parameter};
  if (record == nullptr || start == nullptr) {
    delete record;
    delete start;
    return nullptr;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stackSize != 0) pthread_attr_setstacksize(&attr, stackSize);
  const int rc = pthread_create(&record->id, &attr, Trampoline, start);
  pthread_attr_destroy(&attr);
  // No thread took over the StartBlock, so both allocations are still ours to free.
  if (rc != 0) {
    delete record;
    delete start;
    return nullptr;
  }
  if (threadId != nullptr) *threadId = 0;
  return record;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto* record = static_cast<ThreadRecord*>(handle);
  // A second wait fails here, because joining a POSIX thread twice is undefined.
  if (record == nullptr || milliseconds != INFINITE || record->joined) return WAIT_FAILED;
  if (pthread_join(record->id, nullptr) != 0) return WAIT_FAILED;
  record->joined = true;
  return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle) {
  auto* record = static_cast<ThreadRecord*>(handle);
  if (record == nullptr) return FALSE;
  if (!record->joined) pthread_detach(record->id);
  delete record;
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the unslept time back into left, so a signal does not restart the full wait.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace platform

#endif
