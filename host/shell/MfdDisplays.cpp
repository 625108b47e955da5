/*
 * Keeps the registered display modes and the open displays made from them, and draws, queries and
 * exports those displays. A mode's message procedure creates the display object; from then on the
 * registry owns it, together with a cairo surface, until the display is closed or its mode is
 * unregistered. Redrawing runs the object's Update onto that surface, and the PNG writers save
 * whatever was drawn last. Exceptions from opening, redrawing, button presses and destructors are
 * caught here. The registry has no lock, so calls into it must not overlap.
 */
#include "host/shell/MfdDisplays.h"

#include <dlfcn.h>

#include <cmath>
#include <exception>
#include <map>

#include "host/shell/CairoSketchpad.h"
#include "host/shell/Log.h"
#include "host/shell/ThrowInjection.h"

namespace simhost {
namespace {

struct Mode {
  MfdModeInfo info;
  OAPI_MSGTYPE (*proc)(UINT, UINT, WPARAM, LPARAM);
  const void* library;  // base address of the library holding proc
};

// The registry's entry owns both object and surface. Copies are shallow and only Destroy releases
// the two, so exactly one copy may be passed to it.
struct Display {
  MfdId id;
  int modeId;
  MFD* object;
  int width, height;
  cairo_surface_t* surface;
  // Starts true so that the first RedrawDueMfdDisplays paints a new display whatever the step
  // number.
  bool invalid = true;
};

// Both counters start at 1 and only go up, so an id is not given out twice, and 0 and -1 stay free
// to report failure.
struct Registry {
  std::vector<Mode> modes;
  std::map<MfdId, Display> displays;
  int nextModeId = 1;
  MfdId nextDisplayId = 1;
};

Registry& R() {
  static Registry* r = new Registry;  // displays may be closed during exit
  return *r;
}

// The pointer stays good while other displays are opened or closed, since map entries do not move,
// but not past the erasing of this one.
Display* Find(MfdId id) {
  auto it = R().displays.find(id);
  return it == R().displays.end() ? nullptr : &it->second;
}

// Releases what the entry owns but leaves the entry in the map; the caller has to erase it. A
// throwing destructor is caught so that the surface is still released and a caller's loop goes on
// to the next display.
void Destroy(Display& d) {
  try {
    delete d.object;
  } catch (...) {
    WriteLogLine("simhost: an MFD destructor failed");
  }
  cairo_surface_destroy(d.surface);
}

}  // namespace

}  // namespace simhost

int oapiRegisterMFDMode(MFDMODESPEC& given) {
  using namespace simhost;
  InjectedThrowPoint("oapiRegisterMFDMode");
  if (given.name == nullptr || given.msgproc == nullptr) {
    WriteLogLine("simhost: oapiRegisterMFDMode: mode without name or message procedure ignored");
    return 0;
  }
  Dl_info info{};
  const void* library = nullptr;
  // The load address of the library that contains the procedure; DropMfdModesOf compares it with a
  // module handle to find that module's modes.
  if (dladdr(reinterpret_cast<void*>(given.msgproc), &info) != 0) library = info.dli_fbase;
  Mode m{{R().nextModeId++, given.name, given.key}, given.msgproc, library};
  R().modes.push_back(m);
  return m.info.id;
}

bool oapiUnregisterMFDMode(int mode) {
  using namespace simhost;
  auto& modes = R().modes;
  for (auto it = modes.begin(); it != modes.end(); ++it) {
    if (it->info.id != mode) continue;
    // The displays of the mode go first, so that none is left open with a mode id that is no
    // longer registered.
    for (auto d = R().displays.begin(); d != R().displays.end();) {
      if (d->second.modeId == mode) {
        Destroy(d->second);
        // erase returns the following entry, so the iterator is advanced only in the other branch.
        d = R().displays.erase(d);
      } else {
        ++d;
      }
    }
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
  for (const auto& m : R().modes) {
    // The search does not stop at the first match: of two modes with the same name, the one
    // registered last is opened.
    if (m.info.name == mode) found = &m;
  }
  if (found == nullptr) {
    WriteLogLine("simhost: no MFD mode named \"" + mode + "\"");
    return -1;
  }
  // Both sizes travel in 16 bits each in the message below, so 65535 is the largest that survives
  // the packing.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
    WriteLogLine("simhost: MFD size out of range");
    return -1;
  }
  const MfdId id = R().nextDisplayId++;
  // Width in the low half, height in the high half: 256 by 200 gives 0x00C80100.
  const WPARAM wparam = WPARAM(width & 0xFFFF) | (WPARAM(height & 0xFFFF) << 16);
  OAPI_MSGTYPE result = 0;
  try {
    // The display is not in the registry yet, so an InvalidateDisplay during this call finds
    // nothing to mark; the new entry starts invalid anyway.
    result = found->proc(OAPI_MSG_MFD_OPENED, UINT(id), wparam, reinterpret_cast<LPARAM>(vessel));
  } catch (...) {
    result = 0;
  }
  if (result == 0) {
    WriteLogLine("simhost: MFD mode \"" + mode + "\" created no display");
    return -1;
  }
  // The result is taken as an MFD pointer without a check, so the procedure must return the
  // address of the MFD base, not of some other part of its object.
  Display d{id,    found->info.id, reinterpret_cast<MFD*>(result),
            width, height,         cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)};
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
  // Ids are collected first because oapiUnregisterMFDMode erases from the very vector this loop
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

// The registry keeps ownership; the pointer dies with the display.
MFD* MfdDisplayObject(MfdId id) {
  Display* d = Find(id);
  return d ? d->object : nullptr;
}

std::vector<MfdId> OpenMfdDisplays() {
  std::vector<MfdId> ids;
  for (const auto& [id, d] : R().displays) ids.push_back(id);
  return ids;
}

std::vector<SketchCall> RedrawMfdDisplay(MfdId id) {
  Display* d = Find(id);
  if (d == nullptr) return {};
  // Cleared before Update runs, so that a mode invalidating itself while drawing is drawn again
  // next time.
  d->invalid = false;
  cairo_t* cr = cairo_create(d->surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  CairoSketchpad pad(d->surface, d->width, d->height);
  try {
    // Only an MFD2 gets a sketchpad. A plain MFD is called with a null device context and its
    // surface stays black.
    if (auto* mfd2 = dynamic_cast<MFD2*>(d->object)) {
      mfd2->Update(&pad);
    } else {
      d->object->Update(HDC(nullptr));
    }
  } catch (const std::exception& e) {
    WriteLogLine(std::string("simhost: MFD redraw failed: ") + e.what());
  } catch (...) {
    WriteLogLine("simhost: MFD redraw failed");
  }
  cairo_surface_flush(d->surface);
  // After a failed Update this holds the calls recorded up to the failure.
  return pad.Calls();
}

void RedrawDueMfdDisplays(long stepIndex, long everySteps) {
  // Redrawing runs the modes' own code, which may open or close displays, so the ids are gathered
  // before any is drawn; RedrawMfdDisplay skips an id that has gone. With everySteps at 10, all
  // displays are due on steps 0, 10 and 20; at 0 or below, only the invalid ones are.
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
  // Cuts the unlabelled buttons after the last labelled one but keeps gaps: labels on buttons 0
  // and 3 alone give four entries, the middle two empty.
  labels.resize(last);
  return labels;
}

std::vector<std::string> MfdButtonMenu(MfdId id) {
  std::vector<std::string> entries;
  Display* d = Find(id);
  if (d == nullptr) return entries;
  const MFDBUTTONMENU* menu = nullptr;
  int n = d->object->ButtonMenu(&menu);
  // The count comes from the mode, so it is capped at the 12 buttons, and a null menu gives no
  // entries even with a positive count.
  for (int i = 0; menu != nullptr && i < n && i < 12; ++i) {
    std::string e = menu[i].line1 ? menu[i].line1 : "";
    if (menu[i].line2 != nullptr) e += std::string(" / ") + menu[i].line2;
    if (menu[i].selchar != 0) e += std::string(" (") + menu[i].selchar + ")";
    entries.push_back(e);
  }
  return entries;
}

// Saves the surface as it stands, without a redraw; a display not drawn yet gives a black picture.
bool WriteMfdPng(MfdId id, const std::string& path) {
  Display* d = Find(id);
  if (d == nullptr) return false;
  if (cairo_surface_write_to_png(d->surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    WriteLogLine("simhost: cannot write " + path);
    return false;
  }
  return true;
}

namespace {

constexpr int kButtonsPerSide = 6;
constexpr double kButtonWidth = 34, kButtonHeight = 26;
constexpr char kFrameFont[] = "DejaVu Sans";
constexpr double kLabelSize = 13;

// Takes a colour packed as 0xRRGGBB: 0x5A5F66 has red 0x5A, which is 90 / 255 or about 0.35.
void Rgb(cairo_t* cr, unsigned rgb) {
  cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

void RoundedBox(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without a new sub-path, cairo would join the first arc to the current point, such as the one
  // left by the previous label's text.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A push button with its centre at (cx, cy); the label goes on the side
// `labelSide` (-1 left, +1 right, 0 below).
void DrawButton(cairo_t* cr, double cx, double cy, const std::string& label, int labelSide) {
  RoundedBox(cr, cx - kButtonWidth / 2, cy - kButtonHeight / 2, kButtonWidth, kButtonHeight, 5);
  Rgb(cr, 0x5A5F66);
  // Keeps the path, since the stroke below outlines the same box.
  cairo_fill_preserve(cr);
  Rgb(cr, 0x1C1E21);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  if (label.empty()) return;
  cairo_text_extents_t te;
  cairo_text_extents(cr, label.c_str(), &te);
  double x = cx - te.x_advance / 2, y = cy + kButtonHeight / 2 + 15;
  if (labelSide != 0) {
    const double gap = kButtonWidth / 2 + 5;
    x = labelSide > 0 ? cx + gap : cx - gap - te.x_advance;
    // y_bearing is negative for text above the baseline: with -10 and a height of 10, the baseline
    // lands 5 below the button's centre.
    y = cy - te.y_bearing - te.height / 2;  // the text's middle on the button's
  }
  Rgb(cr, 0xF2F2E6);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, label.c_str());
}

}  // namespace

bool WriteFramedMfdPng(MfdId id, const std::string& path) {
  Display* d = Find(id);
  if (d == nullptr) return false;
  const int w = d->width + 2 * kMfdFrameSide, h = d->height + kMfdFrameTop + kMfdFrameBottom;
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(picture);
  // The bezel, and a dark rim around the glass.
  Rgb(cr, 0x34383D);
  cairo_paint(cr);
  Rgb(cr, 0x101112);
  cairo_rectangle(cr, kMfdFrameSide - 4, kMfdFrameTop - 4, d->width + 8, d->height + 8);
  cairo_fill(cr);
  cairo_set_source_surface(cr, d->surface, kMfdFrameSide, kMfdFrameTop);
  cairo_paint(cr);

  cairo_select_font_face(cr, kFrameFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, kLabelSize);
  const auto labels = MfdButtonLabels(id);
  for (int i = 0; i < 2 * kButtonsPerSide; ++i) {
    const bool left = i < kButtonsPerSide;
    const int row = i % kButtonsPerSide;
    // Buttons sit in the middle of six equal bands: on a display 240 high, rows 0 and 1 are 20 and
    // 60 below its top edge.
    const double cy = kMfdFrameTop + d->height * (row + 0.5) / kButtonsPerSide;
    const double cx = left ? 4 + kButtonWidth / 2 : w - 4 - kButtonWidth / 2;
    // MfdButtonLabels drops trailing blanks, so the list may be shorter than 12.
    const std::string label = size_t(i) < labels.size() ? labels[size_t(i)] : "";
    DrawButton(cr, cx, cy, label, left ? 1 : -1);
  }
  // The host's buttons under the display: power, mode selection, menu.
  const double by = kMfdFrameTop + d->height + 6 + kButtonHeight / 2;
  const char* const kHostButtons[] = {"PWR", "SEL", "MNU"};
  for (int k = 0; k < 3; ++k) {
    DrawButton(cr, kMfdFrameSide + d->width * (k + 1) / 4.0, by, kHostButtons[k], 0);
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(picture, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(picture);
  if (!ok) WriteLogLine("simhost: cannot write " + path);
  return ok;
}

void InvalidateMfd(const MFD* mfd) {
  for (auto& [id, d] : R().displays) {
    if (d.object == mfd) {
      d.invalid = true;
    }
  }
}

}  // namespace simhost
