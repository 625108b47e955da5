// A program that loads a library and uses the library's thread-local storage
// on its main thread ends with exit code 0 wherever that storage lands. Under
// the address sanitizer the place decided the exit code: a block 16 bytes
// past a page boundary failed the leak check at exit (host/app/
// SanitizerOptions.cpp says why). Each child below takes a few more small
// blocks before its first use of the storage, which moves the storage one
// block further, until it lands at that offset; the child then ends as a
// program does, leak check and all.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::uintptr_t kPageSize = 4096;
constexpr std::uintptr_t kTroubleOffset = 16;  // where a block was misread
// Enough small blocks to walk the storage over every offset in a page.
constexpr int kMostBlocksBefore = 1024;
constexpr int kMissedTheOffset = 3;  // a child's exit code: try the next count

// Blocks of the storage's size, kept reachable so that the leak check does
// not count them.
void* keptBlocks[kMostBlocksBefore];

// In the child: takes `before` blocks, uses the storage, and ends.
[[noreturn]] void RunChild(int* (*storage)(), int before) {
  for (int i = 0; i < before; ++i) keptBlocks[i] = std::malloc(sizeof(int));
  int* value = storage();
  *value = before;
  if (reinterpret_cast<std::uintptr_t>(value) % kPageSize != kTroubleOffset) {
    _exit(kMissedTheOffset);  // no leak check: this child proves nothing
  }
  std::exit(0);
}

TEST(LoadedLibraryThreadStorage, SixteenBytesPastAPageLetsTheProgramEndWithExitCodeZero) {
  // Loaded as simhost loads a module (platform/Library.cpp).
  void* library = ::dlopen(THREAD_STORAGE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  // The parent never uses the storage: each child's first use allocates it.
  auto storage = reinterpret_cast<int* (*)()>(::dlsym(library, "ThreadStorageValue"));
  ASSERT_NE(storage, nullptr);

  int landed = -1;
  for (int before = 0; before < kMostBlocksBefore && landed < 0; ++before) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunChild(storage, before);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status))
        << "child with " << before << " blocks before ended by signal " << WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    if (code == kMissedTheOffset) continue;
    landed = before;
    EXPECT_EQ(code, 0) << "the child whose storage started " << kTroubleOffset
                       << " bytes past a page boundary (after " << before
                       << " blocks) failed; its standard error is above";
  }
  EXPECT_GE(landed, 0) << "the storage never started " << kTroubleOffset
                       << " bytes past a page boundary";
  ::dlclose(library);
}

}  // namespace
