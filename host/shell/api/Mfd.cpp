// MFD and MFD2: the base classes of display modes, with the host's defaults.
#include "host/api/Mfd.h"

#include "host/shell/api/MfdDisplays.h"
#include "host/shell/api/ThrowPoint.h"
#include "host/shell/pictures/MfdPicture.h"

namespace {

// The character cell of a display's standard font: 14-pixel lines on a
// 400-pixel display (the layout the modes assume), half as wide as high.
DWORD CharHeight(DWORD displayHeight) { return displayHeight >= 29 ? displayHeight * 14 / 400 : 1; }

}  // namespace

MFD::MFD(DWORD w, DWORD h, VESSEL* vessel)
    : W(w), H(h), cw(CharHeight(h) / 2), ch(CharHeight(h)), pV(vessel), instr(nullptr) {
  simhost::InjectedThrowPoint("MFD::MFD");
  simhost::NoteMfdConstructed(this);
}
MFD::~MFD() = default;
bool MFD::ConsumeKeyBuffered(DWORD) { return false; }
bool MFD::ConsumeKeyImmediate(char*) { return false; }
bool MFD::ConsumeButton(int, int) { return false; }
char* MFD::ButtonLabel(int) { return nullptr; }
int MFD::ButtonMenu(const MFDBUTTONMENU** menu) const {
  if (menu != nullptr) *menu = nullptr;
  return 0;
}
void MFD::WriteStatus(FILEHANDLE) const {}
void MFD::ReadStatus(FILEHANDLE) {}
void MFD::StoreStatus() const {}
void MFD::RecallStatus() {}
void MFD::InvalidateDisplay() {
  simhost::InjectedThrowPoint("MFD::InvalidateDisplay");
  simhost::InvalidateMfd(this);
}

MFD2::~MFD2() = default;
void MFD2::Update(HDC) {}
bool MFD2::Update(oapi::Sketchpad*) { return false; }

void MFD2::Title(oapi::Sketchpad* skp, const char* title) const {
  simhost::InjectedThrowPoint("MFD2::Title");
  simhost::DrawMfdTitle(skp, title);
}

oapi::Font* MFD2::GetDefaultFont(DWORD fontidx) const {
  simhost::InjectedThrowPoint("MFD2::GetDefaultFont");
  return simhost::MfdFont(H, fontidx);
}
