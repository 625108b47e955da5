// Built by clang for i686-pc-windows-msvc against host/api: a class of each
// kind the host calls, so that their Microsoft virtual tables are laid out
// and can be dumped (CheckOverlaySlots.cmake).
#include "host/api/HostApi.h"

struct ModuleProbe : oapi::Module {
  using oapi::Module::Module;
};
struct MfdProbe : MFD2 {
  using MFD2::MFD2;
};
struct SketchpadProbe : oapi::Sketchpad {
  using oapi::Sketchpad::Sketchpad;
};

ModuleProbe moduleProbe(nullptr);
MfdProbe mfdProbe(1, 1, nullptr);
SketchpadProbe sketchpadProbe(nullptr);
