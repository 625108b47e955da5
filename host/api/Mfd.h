// Base classes of MFD modes. The host creates a mode's object through the
// mode's message procedure and calls these virtual functions; their order
// and the fields are the host's (28 bytes on the 32-bit host, every field
// written by the host's constructor).
#pragma once

#include "HostTypes.h"
#include "Sketchpad.h"

class VESSEL;
class Instrument_User;

class OAPIFUNC MFD {
 public:
  MFD(DWORD w, DWORD h, VESSEL* vessel);
  virtual ~MFD();                                            // 0
  virtual void Update(HDC hDC) = 0;                          // 1
  virtual bool ConsumeKeyBuffered(DWORD key);                // 2
  virtual bool ConsumeKeyImmediate(char* kstate);            // 3
  virtual bool ConsumeButton(int bt, int event);             // 4
  virtual char* ButtonLabel(int bt);                         // 5
  virtual int ButtonMenu(const MFDBUTTONMENU** menu) const;  // 6
  virtual void WriteStatus(FILEHANDLE scn) const;            // 7
  virtual void ReadStatus(FILEHANDLE scn);                   // 8
  virtual void StoreStatus() const;                          // 9
  virtual void RecallStatus();                               // 10

  // Asks the host to redraw this display at once.
  void InvalidateDisplay();

 protected:
  DWORD W, H;    // display size, pixels
  DWORD cw, ch;  // character size of the display's font, pixels
  VESSEL* pV;

 private:
  Instrument_User* instr;
};

class OAPIFUNC MFD2 : public MFD {
 public:
  MFD2(DWORD w, DWORD h, VESSEL* vessel) : MFD(w, h, vessel) {}
  virtual ~MFD2();
  virtual void Update(HDC hDC);               // 1
  virtual bool Update(oapi::Sketchpad* skp);  // 11

  DWORD GetWidth() const { return W; }
  DWORD GetHeight() const { return H; }
  // Draws the mode's title in the title area with the host's title style.
  void Title(oapi::Sketchpad* skp, const char* title) const;
  // The host's MFD fonts: index 0 is the standard text font.
  oapi::Font* GetDefaultFont(DWORD fontidx) const;
};
