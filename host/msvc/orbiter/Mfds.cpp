// MFD and MFD2 as the host has them, and MFD mode registration: the
// stand-in calls a procedure of this host, which calls the module's and
// gives the stand-in a display of its own that calls the module's object.
#include "host/msvc/orbiter/HostSide.h"

namespace burnwise::msabi {

namespace {

struct Bridged {
  const MFD* mfd;
  void* bridged;
};
// Displays open at once; more is a fault of the test, which this host reports.
constexpr int kMaxDisplays = 64;
Bridged displays[kMaxDisplays];

using MsgProc = int (*)(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam);
constexpr int kMaxModes = 8;
MsgProc modeProcs[kMaxModes];
int modeCount = 0;

constexpr char kTooManyDisplays[] = "orbiter.exe: more open displays than the test host keeps";
constexpr char kTooManyModes[] = "orbiter.exe: more MFD modes than the test host keeps: ";

// The module gets this host's VESSEL object of the display's vessel.
int ModeProc(int mode, UINT msg, UINT id, WPARAM wparam, LPARAM lparam) {
  const LPARAM given = msg == OAPI_MSG_MFD_OPENED
                           ? reinterpret_cast<LPARAM>(OwnVessel(reinterpret_cast<VESSEL*>(lparam)))
                           : lparam;
  const int result = modeProcs[mode](msg, id, wparam, given);
  if (msg != OAPI_MSG_MFD_OPENED || result == 0) return result;
  MFD* mfd = reinterpret_cast<MFD*>(result);
  void* bridged = StandIn().bridgeMfd(mfd, static_cast<DWORD>(wparam & 0xFFFF),
                                      static_cast<DWORD>((wparam >> 16) & 0xFFFF),
                                      reinterpret_cast<void*>(lparam));
  RememberBridgedMfd(mfd, bridged);
  return static_cast<int>(reinterpret_cast<INT_PTR>(bridged));
}

template <int Mode>
int ModeProcOf(UINT msg, UINT id, WPARAM wparam, LPARAM lparam) {
  return ModeProc(Mode, msg, id, wparam, lparam);
}

constexpr MsgProc kModeProcs[kMaxModes] = {ModeProcOf<0>, ModeProcOf<1>, ModeProcOf<2>,
                                           ModeProcOf<3>, ModeProcOf<4>, ModeProcOf<5>,
                                           ModeProcOf<6>, ModeProcOf<7>};

}  // namespace

void* BridgedMfdOf(const MFD* mfd) {
  for (const Bridged& d : displays) {
    if (d.mfd == mfd && mfd != nullptr) return d.bridged;
  }
  return nullptr;
}

void RememberBridgedMfd(const MFD* mfd, void* bridged) {
  for (Bridged& d : displays) {
    if (d.mfd == nullptr) {
      d = {mfd, bridged};
      return;
    }
  }
  LogLine(kTooManyDisplays);
}

void ForgetBridgedMfd(const MFD* mfd) {
  for (Bridged& d : displays) {
    if (d.mfd == mfd) d = {nullptr, nullptr};
  }
}

}  // namespace burnwise::msabi

using burnwise::msabi::BridgedMfdOf;
using burnwise::msabi::HostSketchpad;
using burnwise::msabi::StandIn;

int oapiRegisterMFDMode(MFDMODESPEC& mode) {
  using namespace burnwise::msabi;
  if (mode.msgproc == nullptr) return StandIn().registerMfdMode(mode.name, mode.key, nullptr);
  if (modeCount == kMaxModes) {
    LogLine(kTooManyModes, mode.name != nullptr ? mode.name : "");
    return 0;
  }
  modeProcs[modeCount] = mode.msgproc;
  return StandIn().registerMfdMode(mode.name, mode.key, kModeProcs[modeCount++]);
}

int oapiRegisterMFDMode(MFDMODESPECEX& mode) {
  MFDMODESPEC plain{mode.name, mode.key, mode.msgproc};
  return oapiRegisterMFDMode(plain);
}

// The stand-in's character cell is not this host's to know: modules that
// need it ask their sketchpad (GetCharSize), which is the stand-in's.
MFD::MFD(DWORD w, DWORD h, VESSEL* vessel) : W(w), H(h), cw(0), ch(0), pV(vessel), instr(nullptr) {}
MFD::~MFD() = default;

#define HOST_FUNCTION(ret, name, dec, params, args)
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args)
#define MODULE_VIRTUAL(ret, name, dec, params, args)
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args) \
  ret cls::name params cv { return burnwise::msabi::Nothing<ret>(); }
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"

static_assert(sizeof(MFD2) == 28, "vptr and the host's six fields");

MFD2::~MFD2() = default;

bool MFD2::Update(oapi::Sketchpad*) { return false; }

void MFD::InvalidateDisplay() {
  if (void* bridged = BridgedMfdOf(this)) StandIn().mfdInvalidate(bridged);
}

void MFD2::Title(oapi::Sketchpad* skp, const char* title) const {
  void* bridged = BridgedMfdOf(this);
  if (bridged == nullptr || skp == nullptr) return;
  StandIn().mfdTitle(bridged, static_cast<HostSketchpad*>(skp)->StandInSketchpad(), title);
}

oapi::Font* MFD2::GetDefaultFont(DWORD fontidx) const {
  void* bridged = BridgedMfdOf(this);
  return bridged != nullptr ? StandIn().mfdDefaultFont(bridged, fontidx) : nullptr;
}
