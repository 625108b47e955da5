// MFD pictures of the Windows build: the drawing calls are recorded as the
// cairo host records them, and nothing is drawn. Text metrics come from a
// fixed-pitch model of the host's fonts.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "host/shell/api/Log.h"
#include "host/shell/pictures/MfdPicture.h"

namespace simhost {
namespace {

constexpr DWORD kDefaultTextColour = 0x00FF00;  // the MFD's green
constexpr DWORD kTitleColour = 0xFFFFFF;
// Character cell of the model, as parts of the font's em size.
constexpr double kCellWidth = 0.6;
constexpr double kCellHeight = 1.2;

struct RecordedFont : oapi::Font {
  explicit RecordedFont(double pixels) : height(pixels) {}
  double height;  // em size, pixels
};

struct RecordedPen : oapi::Pen {
  explicit RecordedPen(DWORD col) : colour(col) {}
  DWORD colour;
};

// One lock for both the font and the pen map, since displays share these tools. MfdFont and MfdPen
// each take it once and do not call each other; as the mutex is not recursive, keep it so.
std::mutex& ToolsMutex() {
  static std::mutex m;
  return m;
}

// Lives for one redraw. Each call is appended to calls_, and the only state kept besides is what
// later calls need: the font for text metrics, the text colour for Text and TextBox, the pen
// position for LineTo, and the old values that setters return.
class RecordingSketchpad : public HostSketchpad {
 public:
  explicit RecordingSketchpad(int height)

      : HostSketchpad(nullptr), height_(height), font_(MfdFont(DWORD(height), 0)) {}

  oapi::Font* SetFont(oapi::Font* font) const override {
    Record("SetFont");
    oapi::Font* old = font_;
    // A null font leaves the current one in place, so EmSize keeps a font to measure with; SetPen
    // and SetBrush do store null.
    if (font != nullptr) font_ = font;
    return old;
  }
  oapi::Pen* SetPen(oapi::Pen* pen) const override {
    // The cast yields null for a null pen or one of another type; the call is then recorded with
    // colour 0.
    auto* p = dynamic_cast<RecordedPen*>(pen);
    Record("SetPen", 0, 0, 0, 0, {}, p ? p->colour : 0);
    oapi::Pen* old = pen_;
    pen_ = pen;
    return old;
  }
  oapi::Brush* SetBrush(oapi::Brush* brush) const override {
    Record("SetBrush");
    oapi::Brush* old = brush_;
    brush_ = brush;
    return old;
  }
  void SetTextAlign(TAlign_horizontal h, TAlign_vertical v) override {
    Record("SetTextAlign", int(h), int(v));
  }
  DWORD SetTextColor(DWORD col) override {
    Record("SetTextColor", 0, 0, 0, 0, {}, col);
    return std::exchange(textColour_, col);
  }
  DWORD SetBackgroundColor(DWORD col) override {
    Record("SetBackgroundColor", 0, 0, 0, 0, {}, col);
    return std::exchange(backColour_, col);
  }
  void SetBackgroundMode(BkgMode mode) override { Record("SetBackgroundMode", int(mode)); }
  // With an em of 12 pixels the height is 12 * 1.2 + 0.5 = 14.9, cut to 14, and the width 12 * 0.6
  // + 0.5 = 7.7, cut to 7, so the result is 0x0007000E.
  DWORD GetCharSize() override {
    const double em = EmSize();
    // Height in the low word, mean character width in the high word.
    return DWORD(em * kCellHeight + 0.5) | (DWORD(em * kCellWidth + 0.5) << 16);
  }
  DWORD GetTextWidth(const char* str, int len) override {
    // A length of 0 or less measures the whole string here, whereas TextOf would give an empty
    // text. Five characters at an em of 12 are 5 * 12 * 0.6 = 36 pixels wide.
    const std::size_t n = len > 0 ? TextOf(str, len).size() : (str ? std::strlen(str) : 0);
    return DWORD(double(n) * EmSize() * kCellWidth + 0.5);
  }
  void SetOrigin(int x, int y) override { Record("SetOrigin", x, y); }
  bool Text(int x, int y, const char* str, int len) override {
    Record("Text", x, y, 0, 0, TextOf(str, len), textColour_);
    return true;
  }
  bool TextBox(int x1, int y1, int x2, int y2, const char* str, int len) override {
    Record("TextBox", x1, y1, x2, y2, TextOf(str, len), textColour_);
    return true;
  }
  void Pixel(int x, int y, DWORD col) override { Record("Pixel", x, y, 0, 0, {}, col); }
  void MoveTo(int x, int y) override {
    Record("MoveTo", x, y);
    penX_ = x;
    penY_ = y;
  }
  void LineTo(int x, int y) override {
    Record("LineTo", penX_, penY_, x, y);
    penX_ = x;
    penY_ = y;
  }
  void Line(int x0, int y0, int x1, int y1) override {
    Record("Line", x0, y0, x1, y1);
    // A line also moves the pen to its end, so a LineTo that follows goes on from there.
    penX_ = x1;
    penY_ = y1;
  }
  void Rectangle(int x0, int y0, int x1, int y1) override { Record("Rectangle", x0, y0, x1, y1); }
  void Ellipse(int x0, int y0, int x1, int y1) override { Record("Ellipse", x0, y0, x1, y1); }
  // The record holds the number of points as text, not the points; a negative count becomes "0".
  void Polygon(const oapi::IVECTOR2*, int npt) override {
    Record("Polygon", 0, 0, 0, 0, std::to_string(npt > 0 ? npt : 0));
  }
  void Polyline(const oapi::IVECTOR2*, int npt) override {
    Record("Polyline", 0, 0, 0, 0, std::to_string(npt > 0 ? npt : 0));
  }

  // The colour goes straight into the record, so textColour_ stays the mode's own.
  void DrawTitle(const char* title) override {
    Record("Title", 0, 0, 0, 0, title ? title : "", kTitleColour);
  }
  std::vector<SketchCall> TakeCalls() { return std::move(calls_); }

 private:
  // A font that is not a RecordedFont has no known size, so the standard font stands in. The
  // static_cast holds because this build's MfdFont creates nothing but RecordedFont objects.
  double EmSize() const {
    auto* f = dynamic_cast<RecordedFont*>(font_);
    return f != nullptr ? f->height
                        : static_cast<RecordedFont*>(MfdFont(DWORD(height_), 0))->height;
  }
  void Record(const char* op, int x0 = 0, int y0 = 0, int x1 = 0, int y1 = 0, std::string text = {},
              DWORD colour = 0) const {
    calls_.push_back(SketchCall{op, x0, y0, x1, y1, std::move(text), colour});
  }

  int height_;
  mutable oapi::Font* font_;
  mutable oapi::Pen* pen_ = nullptr;
  mutable oapi::Brush* brush_ = nullptr;
  // Calls are recorded from const setters too, as the host's slots are const.
  mutable std::vector<SketchCall> calls_;
  DWORD textColour_ = kDefaultTextColour;
  DWORD backColour_ = 0;
  int penX_ = 0, penY_ = 0;
};

class RecordedMfdPicture : public MfdPicture {
 public:
  explicit RecordedMfdPicture(int height) : height_(height) {}

  std::vector<SketchCall> Redraw(const std::function<void(oapi::Sketchpad&)>& draw) override {
    // A new pad for each redraw, so no font, colour or pen position carries over from the last
    // one.
    RecordingSketchpad pad(height_);
    draw(pad);
    return pad.TakeCalls();
  }

  bool WritePng(const std::string& path) override {
    WriteLogLine("simhost: cannot write " + path +
                 ": this host records MFD drawing, draws no picture");
    return false;
  }

 private:
  int height_;
};

}  // namespace

std::unique_ptr<MfdPicture> MakeMfdPicture(int /*width*/, int height) {
  return std::make_unique<RecordedMfdPicture>(height);
}

oapi::Font* MfdFont(DWORD displayHeight, DWORD index) {
  static std::map<std::pair<DWORD, DWORD>, std::unique_ptr<RecordedFont>> fonts;
  std::lock_guard<std::mutex> lock(ToolsMutex());
  // The lookup inserts an empty pointer for a new key, filled below. Entries are not erased, so a
  // returned font stays valid while the map lives; callers do not own it.
  auto& f = fonts[{displayHeight, index % 4}];
  if (!f) {
    // The cairo host's sizes: 14-pixel lines on a 400-pixel display.
    const double standard = std::max(6.0, displayHeight * 12.0 / 400.0);
    // A 400-pixel display has a standard em of 12, so index 3 gives 15.6; a 100-pixel one would
    // get 3 and is raised to 6 before scaling.
    static constexpr double kScale[] = {1.0, 0.8, 0.8, 1.3};
    f = std::make_unique<RecordedFont>(standard * kScale[index % 4]);
  }
  return f.get();
}

oapi::Pen* MfdPen(DWORD colourIndex, DWORD intensity, DWORD style) {
  static std::map<std::tuple<DWORD, DWORD, DWORD>, std::unique_ptr<RecordedPen>> pens;
  std::lock_guard<std::mutex> lock(ToolsMutex());
  // The key is reduced just as MfdColour reduces its input, so indices 2 and 7 share a pen. The
  // style separates pens but is not stored in them.
  auto& p = pens[{colourIndex % 5, intensity ? 1u : 0u, style}];
  if (!p) p = std::make_unique<RecordedPen>(MfdColour(colourIndex, intensity));
  return p.get();
}

}  // namespace simhost
