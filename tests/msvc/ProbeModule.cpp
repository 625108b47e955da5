// A module of the Microsoft-ABI tests, built with host/msvc as the modules
// are: it writes to the host's log what the host did to its objects (their
// fields as the host's constructors wrote them, the callbacks that came,
// their deletion through slot 0 and the free by the module's own
// allocator), and its ExitModule leaves a file beside the module.
#define ORBITER_MODULE
#include <cstdio>
#include <new>
#include <string>

#include "host/api/HostApi.h"

namespace {

void Log(const std::string& line) { oapiWriteLog(const_cast<char*>(line.c_str())); }

class ProbeModule : public oapi::Module {
 public:
  explicit ProbeModule(HINSTANCE hDLL) : oapi::Module(hDLL) {
    Log(std::string("probe: module fields: version ") + std::to_string(Version()) +
        (GetModule() == hDLL ? ", the module's instance" : ", another instance"));
  }
  ~ProbeModule() override { Log("probe: module object destroyed"); }
  static void operator delete(void* p) {
    Log("probe: module object freed by the module");
    ::operator delete(p);
  }
  void clbkPreStep(double simt, double simdt, double /*mjd*/) override {
    if (steps_++ == 0) Log("probe: clbkPreStep, step " + std::to_string(simdt > 0 && simt >= 0));
  }

 private:
  int steps_ = 0;
};

char kTitle[] = "Probe";
char kLabel[] = "PRB";

class ProbeMfd : public MFD2 {
 public:
  ProbeMfd(DWORD w, DWORD h, VESSEL* vessel) : MFD2(w, h, vessel) {
    Log("probe: display fields: " + std::to_string(W) + "x" + std::to_string(H) +
        (pV == vessel ? ", its vessel" : ", another vessel"));
  }
  ~ProbeMfd() override { Log("probe: display destroyed"); }
  static void operator delete(void* p) {
    Log("probe: display freed by the module");
    ::operator delete(p);
  }
  char* ButtonLabel(int bt) override { return bt == 0 ? kLabel : nullptr; }
  bool Update(oapi::Sketchpad* skp) override {
    Title(skp, kTitle);
    skp->SetFont(GetDefaultFont(0));
    const std::string name = pV != nullptr ? pV->GetName() : "";
    skp->Text(4, 40, name.c_str(), static_cast<int>(name.size()));
    return true;
  }
  static int MsgProc(UINT msg, UINT /*mfd*/, WPARAM wparam, LPARAM lparam) {
    if (msg != OAPI_MSG_MFD_OPENED) return 0;
    auto* d = new (std::nothrow)
        ProbeMfd(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<VESSEL*>(lparam));
    return static_cast<int>(reinterpret_cast<INT_PTR>(d));
  }
};

char kModeName[] = "Probe";

}  // namespace

DLLCLBK void InitModule(HINSTANCE hDLL) {
  oapiRegisterModule(new ProbeModule(hDLL));
  MFDMODESPEC mode{kModeName, 0x19, ProbeMfd::MsgProc};
  oapiRegisterMFDMode(mode);
}

// At detach: the host's log is closed by then, so the mark is a file.
DLLCLBK void ExitModule(HINSTANCE hDLL) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(hDLL, path, MAX_PATH);
  std::string mark(path);
  mark += ".exit";
  if (std::FILE* f = std::fopen(mark.c_str(), "w")) {
    std::fputs("ExitModule\n", f);
    std::fclose(f);
  }
}
