// MFD and MFD2: the base classes of display modes, with the host's defaults.
#include "host/api/Mfd.h"

#include "host/shell/MfdDisplays.h"
#include "host/shell/MfdPicture.h"
#include "host/shell/ThrowInjection.h"

// A throw out of this constructor, while a mode's message procedure makes its object, ends up in
// OpenMfdDisplay, which catches it and opens no display.
MFD::MFD(DWORD w, DWORD h, VESSEL* vessel) : W(w), H(h), pV(vessel) {
  simhost::InjectedThrowPoint("MFD::MFD");
}
MFD::~MFD() = default;
void MFD::Update(HDC) {}
bool MFD::ConsumeKeyBuffered(DWORD) { return false; }
bool MFD::ConsumeKeyImmediate(char*) { return false; }
bool MFD::ConsumeButton(int, int) { return false; }
const char* MFD::ButtonLabel(int) { return nullptr; }
// Clears the caller's pointer as well as returning 0, so MfdButtonMenu lists nothing for a mode
// without a menu. The pointer may be null.
int MFD::ButtonMenu(const MFDBUTTONMENU** menu) const {
  if (menu != nullptr) *menu = nullptr;
  return 0;
}
void MFD::WriteStatus(FILEHANDLE) const {}
void MFD::ReadStatus(FILEHANDLE) {}
void MFD::StoreStatus() const {}
void MFD::RecallStatus() {}
// Draws nothing itself: it only marks the display as due, and the next RedrawDueMfdDisplays paints
// it.
void MFD::InvalidateDisplay() {
  simhost::InjectedThrowPoint("MFD::InvalidateDisplay");
  simhost::InvalidateMfd(this);
}

MFD2::MFD2(DWORD w, DWORD h, VESSEL* vessel) : MFD(w, h, vessel) {}
MFD2::~MFD2() = default;
// RedrawMfdDisplay does not look at this result.
bool MFD2::Update(oapi::Sketchpad*) { return false; }

void MFD2::Title(oapi::Sketchpad* skp, const char* title) const {
  simhost::InjectedThrowPoint("MFD2::Title");
  simhost::DrawMfdTitle(skp, title);
}

oapi::Font* MFD2::GetDefaultFont(DWORD fontidx) const {
  simhost::InjectedThrowPoint("MFD2::GetDefaultFont");
  return simhost::MfdFont(H, fontidx);
}

oapi::Pen* MFD2::GetDefaultPen(DWORD colidx, DWORD intens, DWORD style) const {
  return simhost::MfdPen(colidx, intens, style);
}
