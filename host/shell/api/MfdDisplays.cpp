/*
 * Keeps one process-wide table of display modes and open displays, and runs the modules' display
 * code on behalf of the host. Opening a display calls the mode's procedure, picks the returned
 * object out of those constructed during that call, and stores it with a picture under a new id.
 * From then on the table owns the object: closing the display or unregistering its mode deletes
 * it. Redraws go by a flag that starts set, is cleared when drawing begins and is set again when
 * the mode invalidates its display.
 */
#include "host/shell/api/MfdDisplays.h"

#include <cstdint>
#include <exception>
#include <map>

#include "host/shell/api/HostState.h"
#include "host/shell/api/Log.h"
#include "host/shell/api/ThrowPoint.h"
#include "host/shell/pictures/MfdPicture.h"
#include "platform/Library.h"

namespace simhost {
namespace {

struct Mode {
  MfdModeInfo info;
  int (*proc)(UINT, UINT, WPARAM, LPARAM);
  // DropMfdModesOf compares this with the module's instance to find the modes that must go before
  // the library is closed.
  const void* library;  // base address of the library holding proc
};

struct Display {
  MfdId id;
  int modeId;
  MFD* object;
  int width, height;
  std::shared_ptr<MfdPicture> picture;
  bool invalid = true;
};

struct Registry {
  std::vector<Mode> modes;
  std::map<MfdId, Display> displays;
  int nextModeId = 1;
  MfdId nextDisplayId = 1;
  bool opening = false;           // a mode's procedure is opening a display
  // Filled by NoteMfdConstructed only while opening is set; ConstructedDisplay empties it after
  // the search.
  std::vector<MFD*> constructed;  // MFD objects made meanwhile
};

Registry& R() {
  static Registry* r = new Registry;  // displays may be closed during exit
  return *r;
}

// The pointer leads into the map: adding other displays leaves it valid, erasing this one ends it.
Display* Find(MfdId id) {
  auto it = R().displays.find(id);
  return it == R().displays.end() ? nullptr : &it->second;
}

// Deletes the object but leaves the map entry, now with a dangling object pointer, so each caller
// must erase or clear the entry right after. A throwing destructor is logged so that closing the
// remaining displays goes on.
void Destroy(Display& d) {
  try {
    delete d.object;
  } catch (...) {
    WriteLogLine("simhost: an MFD destructor failed");
  }
  d.picture.reset();
}

// The display a mode's procedure returned: the object made during the call
// whose address ends in the returned bits (all of them on a 32-bit host).
MFD* ConstructedDisplay(int result) {
  MFD* found = nullptr;
  for (MFD* m : R().constructed) {
    // The cast keeps the low 32 bits: an object at 0x7f1200345678 matches the result 0x00345678.
    // Comparing with known objects recovers the full address, which the int alone could not give.
    if (static_cast<int>(reinterpret_cast<std::intptr_t>(m)) == result) found = m;
  }
  R().constructed.clear();
  return found;
}

}  // namespace

void NoteMfdConstructed(MFD* mfd) {
  // Objects constructed outside an opening are not candidates for a returned display and are not
  // recorded.
  if (R().opening) R().constructed.push_back(mfd);
}

}  // namespace simhost

int oapiRegisterMFDMode(MFDMODESPEC& given) {
  using namespace simhost;
  InjectedThrowPoint("oapiRegisterMFDMode");
  if (given.name == nullptr || given.msgproc == nullptr) {
    WriteLogLine("simhost: oapiRegisterMFDMode: mode without name or message procedure ignored");
    return 0;
  }
  const void* library = platform::InstanceOfAddress(reinterpret_cast<const void*>(given.msgproc));
  // Ids count up from 1 and are not reused, so 0 is free to mean a refused registration.
  Mode m{{R().nextModeId++, given.name, int(given.key)}, given.msgproc, library};
  R().modes.push_back(m);
  return m.info.id;
}

// Modes with a context get a different opening message, which no module
// here uses: they are refused rather than opened in the wrong way.
int oapiRegisterMFDMode(MFDMODESPECEX& given) {
  simhost::WriteLogLine(std::string("simhost: oapiRegisterMFDMode: mode \"") +
                        (given.name ? given.name : "") +
                        "\" with a context is not served by this host");
  return 0;
}

bool oapiUnregisterMFDMode(int mode) {
  using namespace simhost;
  auto& modes = R().modes;
  for (auto it = modes.begin(); it != modes.end(); ++it) {
    if (it->info.id != mode) continue;
    // The mode's displays go before the mode itself. erase returns the next iterator, because the
    // erased one can no longer be advanced.
    for (auto d = R().displays.begin(); d != R().displays.end();) {
      if (d->second.modeId == mode) {
        Destroy(d->second);
        d = R().displays.erase(d);
      } else {
        ++d;
      }
    }
    // Erasing invalidates the loop's iterator, hence the immediate return.
    modes.erase(it);
    return true;
  }
  WriteLogLine("simhost: oapiUnregisterMFDMode: unknown mode " + std::to_string(mode));
  return false;
}

namespace simhost {

std::vector<MfdModeInfo> MfdModes() {
  std::vector<MfdModeInfo> list;
  for (const auto& m : R().modes) list.push_back(m.info);
  return list;
}

MfdId OpenMfdDisplay(const std::string& mode, int width, int height, VESSEL* vessel) {
  const Mode* found = nullptr;
  // The search runs to the end, so of several modes with the same name the one registered last is
  // opened.
  for (const auto& m : R().modes) {
    if (m.info.name == mode) found = &m;
  }
  if (found == nullptr) {
    WriteLogLine("simhost: no MFD mode named \"" + mode + "\"");
    return -1;
  }
  // Width and height share one message parameter with 16 bits each; a larger value would lose its
  // upper bits there.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
    WriteLogLine("simhost: MFD size out of range");
    return -1;
  }
  // The id is taken before the procedure runs, because the message carries it. An opening that
  // fails afterwards uses it up.
  const MfdId id = R().nextDisplayId++;
  // Width sits in the low 16 bits and height in the next 16: 256 by 200 gives 256 + 200 * 65536 =
  // 13107456.
  const WPARAM wparam = WPARAM(width & 0xFFFF) | (WPARAM(height & 0xFFFF) << 16);
  int result = 0;
  // An earlier opening that returned 0 left without the search that empties this list, so old
  // entries are dropped here.
  R().constructed.clear();
  R().opening = true;
  try {
    result = found->proc(OAPI_MSG_MFD_OPENED, UINT(id), wparam, reinterpret_cast<LPARAM>(vessel));
  } catch (...) {
    // A procedure that throws is treated like one that returns 0, and opening is still reset
    // below.
    result = 0;
  }
  R().opening = false;
  if (result == 0) {
    WriteLogLine("simhost: MFD mode \"" + mode + "\" created no display");
    return -1;
  }
  MFD* object = ConstructedDisplay(result);
  if (object == nullptr) {
    WriteLogLine("simhost: MFD mode \"" + mode + "\" returned no display it made");
    return -1;
  }
  Display d{id, found->info.id, object, width, height, MakeMfdPicture(width, height)};
  // The map stores a copy of d; both share one picture through the shared pointer. The invalid
  // flag keeps its default of true, so the next RedrawDueMfdDisplays draws the new display.
  R().displays.emplace(id, d);
  return id;
}

void CloseMfdDisplay(MfdId id) {
  if (Display* d = Find(id)) {
    Destroy(*d);
    R().displays.erase(id);
  }
}

void CloseAllMfdDisplays() {
  for (auto& [id, d] : R().displays) Destroy(d);
  R().displays.clear();
}

void DropMfdModesOf(HINSTANCE module) {
  // The ids are collected first because oapiUnregisterMFDMode erases from the vector this loop
  // walks.
  std::vector<int> gone;
  for (const auto& m : R().modes) {
    if (m.library == static_cast<const void*>(module)) gone.push_back(m.info.id);
  }
  for (int id : gone) oapiUnregisterMFDMode(id);
}

void ForgetAllMfdModes() {
  CloseAllMfdDisplays();
  R().modes.clear();
}

MFD* MfdDisplayObject(MfdId id) {
  Display* d = Find(id);
  return d ? d->object : nullptr;
}

// The map is ordered by id and ids only grow, so the list is in opening order.
std::vector<MfdId> OpenMfdDisplays() {
  std::vector<MfdId> ids;
  for (const auto& [id, d] : R().displays) ids.push_back(id);
  return ids;
}

std::vector<SketchCall> RedrawMfdDisplay(MfdId id) {
  Display* d = Find(id);
  if (d == nullptr) return {};
  // Cleared before drawing, so that a mode calling InvalidateDisplay while it draws sets it again
  // and gets another redraw at the next due check.
  d->invalid = false;
  MFD* object = d->object;
  return d->picture->Redraw([object](oapi::Sketchpad& pad) {
    try {
      // MFD2 objects draw on the pad; plain MFD objects get their older Update with a null device
      // context. Exceptions are caught inside the callback and so do not pass through Redraw.
      if (auto* mfd2 = dynamic_cast<MFD2*>(object)) {
        mfd2->Update(&pad);
      } else {
        object->Update(HDC(nullptr));
      }
    } catch (const std::exception& e) {
      WriteLogLine(std::string("simhost: MFD redraw failed: ") + e.what());
    } catch (...) {
      WriteLogLine("simhost: MFD redraw failed");
    }
  });
}

void RedrawDueMfdDisplays(long stepIndex, long everySteps) {
  // Drawing runs module code, so the ids are gathered before it and not while walking the map.
  // RedrawMfdDisplay looks each id up again and returns an empty list if that display has gone.
  // With everySteps 10, steps 0, 10 and 20 redraw all displays; zero or less leaves only the
  // invalid ones and avoids a division by zero.
  std::vector<MfdId> due;
  for (const auto& [id, d] : R().displays) {
    if (d.invalid || (everySteps > 0 && stepIndex % everySteps == 0)) due.push_back(id);
  }
  for (MfdId id : due) RedrawMfdDisplay(id);
}

bool PressMfdButton(MfdId id, int button, int event) {
  Display* d = Find(id);
  if (d == nullptr) {
    WriteLogLine("simhost: no open MFD " + std::to_string(id));
    return false;
  }
  try {
    return d->object->ConsumeButton(button, event);
  } catch (...) {
    WriteLogLine("simhost: MFD button handler failed");
    return false;
  }
}

std::vector<std::string> MfdButtonLabels(MfdId id) {
  std::vector<std::string> labels;
  Display* d = Find(id);
  if (d == nullptr) return labels;
  // The host has 12 buttons per display.
  size_t last = 0;
  for (int i = 0; i < 12; ++i) {
    const char* l = d->object->ButtonLabel(i);
    labels.push_back(l ? l : "");
    if (l != nullptr) last = size_t(i) + 1;
  }
  // Cuts the texts after the last label: with labels on buttons 0 and 2 only, last is 3 and the
  // result is the first label, an empty text and the third label.
  labels.resize(last);
  return labels;
}

std::vector<std::string> MfdButtonMenu(MfdId id) {
  std::vector<std::string> entries;
  Display* d = Find(id);
  if (d == nullptr) return entries;
  const MFDBUTTONMENU* menu = nullptr;
  int n = d->object->ButtonMenu(&menu);
  // A null menu or a count of zero or less gives an empty list, and entries past the twelfth are
  // left out.
  for (int i = 0; menu != nullptr && i < n && i < 12; ++i) {
    std::string e = menu[i].line1 ? menu[i].line1 : "";
    if (menu[i].line2 != nullptr) e += std::string(" / ") + menu[i].line2;
    if (menu[i].selchar != 0) e += std::string(" (") + menu[i].selchar + ")";
    entries.push_back(e);
  }
  return entries;
}

bool WriteMfdPng(MfdId id, const std::string& path) {
  Display* d = Find(id);
  if (d == nullptr) return false;
  return d->picture->WritePng(path);
}

void InvalidateMfd(const MFD* mfd) {
  // A display still being constructed is not in the map yet, so a call from its constructor finds
  // nothing; its entry starts out invalid anyway.
  for (auto& [id, d] : R().displays) {
    if (d.object == mfd) {
      d.invalid = true;
    }
  }
}

}  // namespace simhost
