// The two upload readers on any text, each on a thread with a 256 KB stack
// (a quarter of the smallest thread stack the module gets), so that a
// parse that recurses deeper than it may crashes here. A refused upload
// says why and leaves the stored targets as they were; an accepted plan
// names no body but the host's; an accepted target list holds only names
// that "06" can send back as XML and the scenario can read back: UTF-8 of
// characters XML allows, without line breaks or double quotes.
//
// Input: the payload of a "03" or "05" message, as the link hands it on.
#include <list>
#include <string>
#include <vector>

#include "core/BurnwiseCore.h"
#include "host/shell/testapi/TestWorld.h"
#include "testkit/LinkTestSupport.h"
#include "testkit/SmallStack.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/LinkAdapter.h"
#include "xml/Utf8.h"

namespace burnwise::fuzz {
namespace {

struct Readers {
  Readers() : core(nullptr) { earth = test::AddEarth(world); }
  simhost::TestWorld world;
  OBJHANDLE earth = nullptr;
  BurnwiseCore core;
};

// The text as the link passes it: writable and ending with a NUL.
std::vector<char> Text(const std::uint8_t* data, std::size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  return text;
}

// Whether name is text a peer's XML reader and the scenario line take.
bool Sendable(const std::string& name) {
  return FindInvalidUtf8(name.data(), name.size()) == name.size() &&
         FindNonXmlCharacter(name.data(), name.size()) == name.size() &&
         name.find_first_of("\"\r\n") == std::string::npos;
}

}  // namespace

void RunOne(const std::uint8_t* data, std::size_t size) {
  static Readers r;
  r.world.ClearRecords();

  std::vector<char> text = Text(data, size);
  std::list<ManeuverData> plan;
  std::string error;
  bool read = false;
  FUZZ_CHECK(test::RunOnSmallStack([&] { read = ReadsAsPlan(text.data(), plan, error); }),
             "no thread for the plan reader");
  FUZZ_CHECK(read || !error.empty(), "a plan refused without a reason");
  if (read) {
    for (const ManeuverData& m : plan) {
      FUZZ_CHECK(m.refBody == nullptr || m.refBody == r.earth,
                 "a plan names a body the host lacks");
    }
  }

  const std::list<std::string> before{"Baseline"};
  {
    const auto lock = r.core.store.Lock();
    r.core.store.targets = before;
  }
  text = Text(data, size);
  error.clear();
  FUZZ_CHECK(test::RunOnSmallStack([&] { read = ReadsAsTargets(r.core, text.data(), error); }),
             "no thread for the target reader");
  const auto lock = r.core.store.Lock();
  if (!read) {
    FUZZ_CHECK(!error.empty(), "a target list refused without a reason");
    FUZZ_CHECK(r.core.store.targets == before, "a refused target list changed the targets");
    return;
  }
  for (const std::string& name : r.core.store.targets) {
    FUZZ_CHECK(Sendable(name), "a stored name that XML or the scenario cannot carry");
  }
}

}  // namespace burnwise::fuzz
