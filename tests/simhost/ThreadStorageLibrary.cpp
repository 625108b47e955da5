// A library with thread-local storage, loaded at run time as modules are.
namespace {
thread_local int value = 0;
}  // namespace

// The calling thread's copy; its first use allocates the thread's block.
extern "C" __attribute__((visibility("default"))) int* ThreadStorageValue() { return &value; }
