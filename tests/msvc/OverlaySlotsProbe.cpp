// Built by MinGW against host/api's Microsoft-ABI form (host/msvc/api):
// the same kinds of class, whose GCC virtual tables are dumped and compared
// slot by slot with the host's (CheckOverlaySlots.cmake). The sketchpad
// probe names every slot, as modules only call it.
#include "host/api/HostApi.h"

namespace {

template <typename T>
T Nothing() {
  return T();
}
template <>
void Nothing<void>() {}

}  // namespace

struct ModuleProbe : oapi::Module {
  using oapi::Module::Module;
};
struct MfdProbe : MFD2 {
  using MFD2::MFD2;
};
struct SketchpadProbe : oapi::Sketchpad {
  void HostDestructorSlot() override {}
#define SKETCHPAD_CALL(ret, name, cv, params, args) \
  ret name params cv override { return Nothing<ret>(); }
#include "host/msvc/SketchpadCalls.inc"
};

void* Probes() {
  static SketchpadProbe s;
  return &s;
}
