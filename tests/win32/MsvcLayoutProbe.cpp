// Makes clang lay out the host's classes and types as the Microsoft C++
// compiler of the real host does: an object of each is made, so that its
// virtual table is built and its record laid out, and both can be dumped.
#include "host/api/HostApi.h"

namespace {

struct ModuleProbe : oapi::Module {
  using oapi::Module::Module;
};
struct MfdProbe : MFD2 {
  using MFD2::MFD2;
};
struct SketchpadProbe : oapi::Sketchpad {
  using oapi::Sketchpad::Sketchpad;
};

}  // namespace

ModuleProbe moduleProbe(nullptr);
MfdProbe mfdProbe(1, 1, nullptr);
SketchpadProbe sketchpadProbe(nullptr);
VESSEL* vesselProbe;
VECTOR3 vectorProbe;
MATRIX3 matrixProbe;
MFDMODESPEC modeProbe;
MFDBUTTONMENU menuProbe[2];
