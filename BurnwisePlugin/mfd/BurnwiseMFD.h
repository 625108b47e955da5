// The "Burnwise" MFD mode: the current maneuver, the attitude error and the
// autopilot switches, and three buttons that flip the switches.
#pragma once

#include "host/api/HostApi.h"

class BurnwiseMFD : public MFD2 {
 public:
  BurnwiseMFD(DWORD w, DWORD h, VESSEL* vessel);
  ~BurnwiseMFD() override;

  bool ConsumeButton(int bt, int event) override;
  char* ButtonLabel(int bt) override;
  int ButtonMenu(const MFDBUTTONMENU** menu) const override;
  bool Update(oapi::Sketchpad* skp) override;

  // Message procedure of the mode: message 1 creates a display.
  static int MsgProc(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam);
};

// Text of a span given in days, e.g. "2d 03h 04m 05.50s"; empty for 0.
void FormatTimeSpan(double days, char* buf, int size);
