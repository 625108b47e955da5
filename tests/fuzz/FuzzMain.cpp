// The libFuzzer entry of a harness: a broken property, or a host call with
// an empty handle, is a finding (the program aborts, libFuzzer keeps the
// input).
#include <cstdio>
#include <cstdlib>

#include "host/shell/testapi/TestWorld.h"
#include "tests/fuzz/FuzzCheck.h"

namespace burnwise::fuzz {

void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz finding: %s\n", why.c_str());
  std::abort();
}

}  // namespace burnwise::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  simhost::SetEmptyHandleReporter([](const std::string& what) { burnwise::fuzz::Fail(what); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  burnwise::fuzz::RunOne(data, size);
  return 0;
}
