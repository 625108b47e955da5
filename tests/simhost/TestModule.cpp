// A small module for the loader tests. Every entry point it runs writes a
// "TestModule: ..." line to the host log; its scenario block is kept as read
// and written back unchanged; its MFD mode "TestLines" draws a line and a text,
// and says on stdout, from a thread of its own and 30 steps later, which
// button was pressed (as a hosted program prints its lines, whenever it likes).
// Its build date export comes with the host's headers, as in a module on
// the SDK (the date is pinned by the build).
#define ORBITER_MODULE
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/api/HostApi.h"

namespace {

int initCalls = 0;
std::vector<std::string> block;  // the lines of the last scenario block read
HINSTANCE initInstance = nullptr;
std::atomic<long> preSteps{0};
constexpr long kPrintAfterSteps = 30;

void Log(const std::string& text) {
  std::string line = "TestModule: " + text;
  oapiWriteLog(line.data());
}

class TestModuleObject : public oapi::Module {
 public:
  explicit TestModuleObject(HINSTANCE h) : oapi::Module(h) {}
  ~TestModuleObject() override { Log("module object deleted"); }
  void clbkSimulationStart(RenderMode) override { Log("simulation start"); }
  void clbkSimulationEnd() override { Log("simulation end"); }
  void clbkPreStep(double, double, double) override {
    if (preSteps++ == 0) Log("first pre-step");
  }
};

class TestLinesMfd : public MFD2 {
 public:
  TestLinesMfd(DWORD w, DWORD h, VESSEL* v) : MFD2(w, h, v) {}
  ~TestLinesMfd() override {
    closing_ = true;
    for (auto& t : printers_) t.join();
  }
  bool Update(oapi::Sketchpad* skp) override {
    Log("redraw");
    Title(skp, "Test Lines");
    skp->Line(10, 100, 110, 100);
    skp->SetTextColor(0x0000FF);
    skp->Text(10, 200, "hello", 5);
    return true;
  }
  bool ConsumeButton(int bt, int event) override {
    Log("button " + std::to_string(bt) + " event " + std::to_string(event));
    printers_.emplace_back([this, bt, due = preSteps.load() + kPrintAfterSteps] {
      while (preSteps.load() < due) {
        if (closing_) return;
        std::this_thread::yield();
      }
      std::printf("TestModule: button %d pressed, said on stdout\n", bt);
      std::fflush(stdout);
    });
    InvalidateDisplay();
    return bt < 2;
  }
  char* ButtonLabel(int bt) override {
    static char one[] = "ONE", two[] = "TWO";
    static char* const kLabels[] = {one, two};
    return bt >= 0 && bt < 2 ? kLabels[bt] : nullptr;
  }
  // The host takes the display from the int it returns.
  static int MsgProc(UINT msg, UINT, WPARAM wparam, LPARAM lparam) {
    if (msg != OAPI_MSG_MFD_OPENED) return 0;
    auto* mfd = new TestLinesMfd(DWORD(wparam & 0xFFFF), DWORD((wparam >> 16) & 0xFFFF),
                                 reinterpret_cast<VESSEL*>(lparam));
    Log("mfd opened " + std::to_string(wparam & 0xFFFF) + "x" +
        std::to_string((wparam >> 16) & 0xFFFF) + (lparam ? " with vessel" : " without vessel"));
    return static_cast<int>(reinterpret_cast<std::intptr_t>(mfd));
  }

 private:
  std::atomic<bool> closing_{false};
  std::vector<std::thread> printers_;
};

}  // namespace

DLLCLBK void InitModule(HINSTANCE hDLL) {
  initInstance = hDLL;
  Log("InitModule " + std::to_string(++initCalls));
  oapiRegisterModule(new TestModuleObject(hDLL));
  static char modeName[] = "TestLines";
  MFDMODESPEC given{modeName, 0x32, TestLinesMfd::MsgProc};
  oapiRegisterMFDMode(given);
}

DLLCLBK void ExitModule(HINSTANCE hDLL) {
  Log(std::string("ExitModule") + (hDLL == initInstance ? " same instance" : " other instance"));
}

DLLCLBK void opcLoadState(FILEHANDLE scn) {
  block.clear();
  char* line = nullptr;
  while (oapiReadScenario_nextline(scn, line)) block.emplace_back(line);
  Log("opcLoadState " + std::to_string(block.size()) + " lines");
}

DLLCLBK void opcSaveState(FILEHANDLE scn) {
  for (const auto& l : block) {
    const size_t sp = l.find(' ');
    if (sp == std::string::npos) {
      std::string key = l, none;
      oapiWriteScenario_string(scn, key.data(), none.data());
    } else {
      std::string key = l.substr(0, sp), value = l.substr(sp + 1);
      oapiWriteScenario_string(scn, key.data(), value.data());
    }
  }
  Log("opcSaveState " + std::to_string(block.size()) + " lines");
}

DLLCLBK void opcOpenRenderViewport(HWND, DWORD, DWORD, BOOL) { Log("opcOpenRenderViewport"); }
