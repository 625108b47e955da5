// The thread calls of the link, under their Windows names in namespace
// platform. On Windows they are the system's; here they map onto POSIX
// threads.
#pragma once

#if defined(_WIN32)
#include <windows.h>

namespace platform {
using ::CloseHandle;
using ::CreateThread;
using ::Sleep;
using ::WaitForSingleObject;

// One turn of a busy wait (the pause instruction).
inline void CpuRelax() { YieldProcessor(); }
}  // namespace platform

#else

#include <cstddef>

#include "platform/WinTypes.h"

using HANDLE = void*;
using LPVOID = void*;
using SIZE_T = std::size_t;
using LPDWORD = DWORD*;
using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID);
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

namespace platform {

// Starts entry(parameter) on a new thread; nullptr when no thread could be
// started. Security attributes and creation flags other than 0 are not
// supported; a stack size of 0 is the default size.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                    LPTHREAD_START_ROUTINE entry, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId);
// Waits for the thread to end. Only INFINITE is supported as time-out.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Releases a thread handle; a thread still running is detached.
BOOL CloseHandle(HANDLE handle);
void Sleep(DWORD milliseconds);

// One turn of a busy wait: tells the processor that the thread spins, so
// that it saves power and leaves its core's sibling the pipeline.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace platform

#endif
