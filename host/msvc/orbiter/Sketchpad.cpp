// The host's sketchpad: each slot forwards to the stand-in's sketchpad of
// the same redraw, which draws the stand-in's MFD picture.
#include "host/msvc/orbiter/HostSide.h"

namespace burnwise::msabi {

#define SKETCHPAD_CALL(ret, name, cv, params, args)                  \
  ret HostSketchpad::name params cv {                                \
    return StandIn().skp_##name BURNWISE_WITH_FIRST(standIn_, args); \
  }
#include "host/msvc/SketchpadCalls.inc"

}  // namespace burnwise::msabi
