// Makes clang lay out the host's classes as the Microsoft C++ compiler of
// a real Windows host does: a class of each kind is constructed, so that
// its virtual function table is built and can be dumped.
#include "host/api/HostApi.h"

namespace {

struct ModuleProbe : oapi::Module {
  using oapi::Module::Module;
};
struct MfdProbe : MFD2 {
  using MFD2::MFD2;
};

}  // namespace

ModuleProbe moduleProbe(nullptr);
MfdProbe mfdProbe(1, 1, nullptr);
