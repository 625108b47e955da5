// MFD and MFD2 as the host's Microsoft-ABI build lays them out, declared
// for MinGW (see Module.h beside this for the destructor's slot): the
// host's 28 bytes of fields, its twelve slots in its order, then MinGW's
// two destructor slots, which the host never calls.
#pragma once

#include "host/api/HostTypes.h"
#include "host/api/Sketchpad.h"

class VESSEL;
class Instrument_User;

class MFD {
 public:
  MFD(DWORD w, DWORD h, VESSEL* vessel);
  virtual void* ScalarDeletingDestructor(unsigned flags) = 0;  // 0
  virtual void Update(HDC hDC) = 0;                            // 1
  virtual bool ConsumeKeyBuffered(DWORD key);                  // 2
  virtual bool ConsumeKeyImmediate(char* kstate);              // 3
  virtual bool ConsumeButton(int bt, int event);               // 4
  virtual char* ButtonLabel(int bt);                           // 5
  virtual int ButtonMenu(const MFDBUTTONMENU** menu) const;    // 6
  virtual void WriteStatus(FILEHANDLE scn) const;              // 7
  virtual void ReadStatus(FILEHANDLE scn);                     // 8
  virtual void StoreStatus() const;                            // 9
  virtual void RecallStatus();                                 // 10

  void InvalidateDisplay();

 protected:
  ~MFD() = default;  // objects are destroyed as MFD2 (the host's constructor is MFD2's)

  DWORD W, H;
  DWORD cw, ch;
  VESSEL* pV;

 private:
  Instrument_User* instr;
};

class MFD2 : public MFD {
 public:
  MFD2(DWORD w, DWORD h, VESSEL* vessel);
  void* ScalarDeletingDestructor(unsigned flags) override;
  void Update(HDC hDC) override;
  virtual bool Update(oapi::Sketchpad* skp);  // 11
  virtual ~MFD2();

  DWORD GetWidth() const { return W; }
  DWORD GetHeight() const { return H; }
  void Title(oapi::Sketchpad* skp, const char* title) const;
  oapi::Font* GetDefaultFont(DWORD fontidx) const;
};
