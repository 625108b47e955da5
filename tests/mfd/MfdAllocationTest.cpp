// A redraw runs on every display refresh and allocates nothing: counted
// with a replaced operator new around a redraw on a plain Sketchpad.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "tests/mfd/MfdFixture.h"

namespace {

// Counted on the test's own thread only: other threads of the process
// (the host's log, the runtime) may allocate at any time.
thread_local long allocations = 0;

}  // namespace

void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace core_test {
namespace {

// Counts the drawing calls and keeps nothing else.
class CountingPad : public oapi::Sketchpad {
 public:
  CountingPad() : oapi::Sketchpad(nullptr) {}
  bool Text(int, int, const char*, int len) override {
    ++texts;
    chars += len;
    return true;
  }
  void Line(int, int, int, int) override { ++lines; }
  void Ellipse(int, int, int, int) override { ++ellipses; }
  int texts = 0, chars = 0, lines = 0, ellipses = 0;
};

using MfdAllocationTest = MfdFixture;

TEST_F(MfdAllocationTest, ARedrawAllocatesNothing) {
  const auto id = Open();
  SetPlan({Burn(-10, 60), Burn(600, 60)});
  core_.autopilot.autoBurn = core_.autopilot.autoAttitude = true;
  core_.autopilot.bankControl = false;
  world_.SetRecording(false);  // the host's own records would allocate
  BurnwiseMFD* mfd = Object(id);
  ASSERT_NE(mfd, nullptr);
  CountingPad warmUp;
  mfd->Update(&warmUp);  // the host may set up its fonts on first use

  CountingPad pad;
  const long before = allocations;
  EXPECT_TRUE(mfd->Update(&pad));
  EXPECT_EQ(allocations - before, 0);
  // The redraw did draw the maneuver, the bullseye and the status words.
  EXPECT_EQ(pad.ellipses, 2);
  EXPECT_EQ(pad.lines, 4);
  EXPECT_EQ(pad.texts, 10);  // title, six of the maneuver, three status words
}

}  // namespace
}  // namespace core_test
