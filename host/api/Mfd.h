// Base classes of MFD modes. The host creates a mode's object through the
// mode's message procedure and calls these virtual functions; their order
// is part of the interface (slot 0 is the destructor).
#pragma once

#include "host/api/HostTypes.h"
#include "host/api/Sketchpad.h"

class VESSEL;

class MFD {
 public:
  MFD(DWORD w, DWORD h, VESSEL* vessel);
  virtual ~MFD();                                            // 0
  virtual void Update(HDC hDC);                              // 1
  virtual bool ConsumeKeyBuffered(DWORD key);                // 2
  virtual bool ConsumeKeyImmediate(char* kstate);            // 3
  virtual bool ConsumeButton(int bt, int event);             // 4
  virtual const char* ButtonLabel(int bt);                   // 5
  virtual int ButtonMenu(const MFDBUTTONMENU** menu) const;  // 6
  virtual void WriteStatus(FILEHANDLE scn) const;            // 7
  virtual void ReadStatus(FILEHANDLE scn);                   // 8
  virtual void StoreStatus() const;                          // 9
  virtual void RecallStatus();                               // 10

  // Asks the host to redraw this display at once.
  void InvalidateDisplay();

 protected:
  DWORD W;  // display width, pixels
  DWORD H;  // display height, pixels
  VESSEL* pV;
};

class MFD2 : public MFD {
 public:
  MFD2(DWORD w, DWORD h, VESSEL* vessel);
  ~MFD2() override;
  virtual bool Update(oapi::Sketchpad* skp);  // 11
  using MFD::Update;

  // Draws the mode's title in the title area with the host's title style.
  void Title(oapi::Sketchpad* skp, const char* title) const;
  // The host's MFD fonts: index 0 is the standard text font.
  oapi::Font* GetDefaultFont(DWORD fontidx) const;
  oapi::Pen* GetDefaultPen(DWORD colidx, DWORD intens = 0, DWORD style = 1) const;
};
