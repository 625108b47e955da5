#include "mfd/BurnwiseMFD.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>

#include "autopilot/BurnFrame.h"
#include "core/BurnwiseCore.h"
#include "core/Guarded.h"

namespace {

constexpr char kTitle[] = "Burnwise";
constexpr char kNoManeuvers[] = "No Maneuvers";
constexpr char kActive[] = "Active Maneuver";
constexpr char kNext[] = "Next Maneuver";
constexpr char kType[] = "Type:";
constexpr char kRef[] = "Ref:";
constexpr char kNoBody[] = "-";  // a record whose body the host did not know
// A thrustDir of zero (or not finite) points nowhere: it is not flown.
constexpr char kNoDirection[] = "No direction";
constexpr char kToEnd[] = "time to end of burn: %s";
constexpr char kToStart[] = "time to burn: %s";
constexpr char kAutoburn[] = "Autoburn";
constexpr char kAutoAttitude[] = "Auto Attitude";
constexpr char kNoBank[] = "No Bank";
constexpr DWORD kYellow = 0x00FFFF;  // 0x00BBGGRR

constexpr const char* kLabels[] = {"AB", "AA", "BNK"};
constexpr MFDBUTTONMENU kMenu[] = {{"Toggle Autoburn", nullptr, 'A'},
                                   {"Toggle Auto Attitude", nullptr, 'T'},
                                   {"Toggle Bank Control", nullptr, 'B'}};
constexpr int kButtons = 3;

// Centre of the bullseye, and the box the marker stays in; its lower edge
// lies 20 pixels below the outer circle, as the display has always drawn it.
constexpr int kCx = 110, kCy = 180;
constexpr double kPixelsPerRadian = 200.0 * 180.0 / std::numbers::pi / 40.0;  // 5 per degree
constexpr double kMinX = 10.0, kMaxX = 210.0, kMinY = 80.0, kMaxY = 300.0;

void DrawText(oapi::Sketchpad* skp, int x, int y, const char* text) {
  skp->Text(x, y, text, int(std::strlen(text)));
}

// Pixel of an error angle along one axis; an angle that is no number
// leaves the marker at the centre.
int MarkerPixel(double centre, double angle, double lo, double hi) {
  double p = centre + angle * kPixelsPerRadian;
  if (std::isnan(p)) p = centre;
  if (p < lo) p = lo;
  if (p > hi) p = hi;
  return int(p + 0.5);
}

void DrawManeuver(oapi::Sketchpad* skp, const ManeuverData& m, double now) {
  DrawText(skp, 5, 28, kType);
  DrawText(skp, 60, 28, BurnDirection(m.thrustDir) ? DirectionTypeWord(m.thrustDir) : kNoDirection);
  DrawText(skp, 200, 28, kRef);
  char name[50] = "";
  if (m.refBody != nullptr) {
    oapiGetObjectName(m.refBody, name, sizeof name);
    DrawText(skp, 240, 28, name);
  } else {
    DrawText(skp, 240, 28, kNoBody);
  }

  const bool active = now > m.mjdStart;
  DrawText(skp, 5, 14, active ? kActive : kNext);
  const double span = (active ? m.mjdEnd : m.mjdStart) - oapiGetSimMJD();
  char spanText[255];
  FormatTimeSpan(span, spanText, sizeof spanText);
  char line[255];
  std::snprintf(line, sizeof line, active ? kToEnd : kToStart, spanText);
  DrawText(skp, 5, 42, line);
}

void DrawBullseye(oapi::Sketchpad* skp, const double errorAngle[3]) {
  skp->Ellipse(10, 80, 210, 280);
  skp->Ellipse(60, 130, 160, 230);
  skp->Line(5, 180, 215, 180);
  skp->Line(110, 75, 110, 285);
  const int ix = MarkerPixel(kCx, errorAngle[kYaw], kMinX, kMaxX);
  const int iy = MarkerPixel(kCy, errorAngle[kPitch], kMinY, kMaxY);
  skp->Line(ix - 5, iy - 5, ix + 6, iy + 6);
  skp->Line(ix + 5, iy - 5, ix - 6, iy + 6);
}

// Everything below the title. One redraw is one use of the store: an
// upload cannot change the plan between the selection and the drawing.
void DrawContent(oapi::Sketchpad* skp, BurnwiseCore& core, double now, int w, int h) {
  const auto lock = core.LockStore();
  if (const ManeuverData* m = core.SelectCurrentManeuver(now)) {
    DrawManeuver(skp, *m, now);
    DrawBullseye(skp, core.errorAngle);
  } else {
    DrawText(skp, 5, 14, kNoManeuvers);
  }
  if (core.autoBurn) {
    skp->SetTextColor(kYellow);
    DrawText(skp, 5, h - 19, kAutoburn);
  }
  if (core.autoAttitude) {
    skp->SetTextColor(kYellow);
    DrawText(skp, w - 100, h - 19, kAutoAttitude);
    if (!core.bankControl) DrawText(skp, w - 70, h - 33, kNoBank);
  }
}

}  // namespace

BurnwiseMFD::BurnwiseMFD(DWORD w, DWORD h, VESSEL* vessel) : MFD2(w, h, vessel) {}

BurnwiseMFD::~BurnwiseMFD() = default;

bool BurnwiseMFD::Update(oapi::Sketchpad* skp) {
  if (skp == nullptr) return true;
  Guarded("the display redraw", [&] {
    const double now = oapiGetSimMJD();
    Title(skp, kTitle);
    skp->SetFont(GetDefaultFont(0));
    if (BurnwiseCore* core = coreInstance) DrawContent(skp, *core, now, int(W), int(H));
  });
  return true;
}

bool BurnwiseMFD::ConsumeButton(int bt, int event) {
  if (bt < 0 || bt >= kButtons) return false;
  BurnwiseCore* core = coreInstance;
  if ((event & PANEL_MOUSE_LBDOWN) == 0 || core == nullptr) return true;
  // A switch that was flipped stays flipped if the redraw request fails.
  Guarded("a display button", [&] {
    switch (bt) {
      case 0:
        core->autoBurn = !core->autoBurn;
        break;
      case 1:
        core->ToggleAutoAttitude();
        break;
      default:
        core->bankControl = !core->bankControl;
        break;
    }
    InvalidateDisplay();
  });
  return true;
}

// The label and menu only read constant tables: nothing there can throw.
// The host only reads the label, through the char* of its declaration.
char* BurnwiseMFD::ButtonLabel(int bt) {
  return bt >= 0 && bt < kButtons ? const_cast<char*>(kLabels[bt]) : nullptr;
}

int BurnwiseMFD::ButtonMenu(const MFDBUTTONMENU** menu) const {
  if (menu != nullptr) *menu = kMenu;
  return kButtons;
}

// The result is the display's address in the host's int: the whole address
// on the 32-bit host; a 64-bit host matches it with the display its MFD
// constructor made.
int BurnwiseMFD::MsgProc(UINT msg, UINT, WPARAM wparam, LPARAM lparam) {
  if (msg != OAPI_MSG_MFD_OPENED) return 0;
  const DWORD width = DWORD(wparam & 0xFFFF);
  const DWORD height = DWORD((wparam >> 16) & 0xFFFF);
  BurnwiseMFD* mfd = nullptr;
  // The base constructor is the host's: if it throws, the host gets no display.
  Guarded("opening a display", [&] {
    mfd = new (std::nothrow) BurnwiseMFD(width, height, reinterpret_cast<VESSEL*>(lparam));
  });
  return static_cast<int>(reinterpret_cast<std::intptr_t>(mfd));
}
