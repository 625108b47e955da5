// A small module for the loader tests. Every entry point it runs writes a
// "TestModule: ..." line to the host log; its scenario block is kept as read
// and written back unchanged; its MFD mode "TestLines" draws a line and a text,
// and says on stdout, from a thread of its own and 30 steps later, which
// button was pressed (as a hosted program prints its lines, whenever it likes).
#include <atomic>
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

void Log(const std::string& text) { oapiWriteLog(("TestModule: " + text).c_str()); }

class TestModuleObject : public oapi::Module {
 public:
  explicit TestModuleObject(HINSTANCE h) : oapi::Module(h) {}
  ~TestModuleObject() override { Log("module object deleted"); }
  void clbkSimulationStart(int) override { Log("simulation start"); }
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
  const char* ButtonLabel(int bt) override {
    static const char* const kLabels[] = {"ONE", "TWO"};
    return bt >= 0 && bt < 2 ? kLabels[bt] : nullptr;
  }
  static OAPI_MSGTYPE MsgProc(UINT msg, UINT, WPARAM wparam, LPARAM lparam) {
    if (msg != OAPI_MSG_MFD_OPENED) return 0;
    auto* mfd = new TestLinesMfd(DWORD(wparam & 0xFFFF), DWORD((wparam >> 16) & 0xFFFF),
                                 reinterpret_cast<VESSEL*>(lparam));
    Log("mfd opened " + std::to_string(wparam & 0xFFFF) + "x" +
        std::to_string((wparam >> 16) & 0xFFFF) + (lparam ? " with vessel" : " without vessel"));
    return reinterpret_cast<OAPI_MSGTYPE>(mfd);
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
  MFDMODESPEC given{"TestLines", 0x32, TestLinesMfd::MsgProc};
  oapiRegisterMFDMode(given);
}

DLLCLBK void ExitModule(HINSTANCE hDLL) {
  Log(std::string("ExitModule") + (hDLL == initInstance ? " same instance" : " other instance"));
}

DLLCLBK const char* ModuleDate() { return "Dec 22 2026"; }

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
      oapiWriteScenario_string(scn, l.c_str(), "");
    } else {
      oapiWriteScenario_string(scn, l.substr(0, sp).c_str(), l.substr(sp + 1).c_str());
    }
  }
  Log("opcSaveState " + std::to_string(block.size()) + " lines");
}

DLLCLBK void opcOpenRenderViewport(HWND, DWORD, DWORD, BOOL) { Log("opcOpenRenderViewport"); }
