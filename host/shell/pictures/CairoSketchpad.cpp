/*
 * Carries out a mode's drawing calls with cairo and keeps a list of them. Setters store font, pen,
 * brush, alignment, colours and origin in members; the drawing methods turn these into cairo state
 * just before they draw. Each drawing method first records its call with the coordinates as given,
 * then adds the origin and draws. Lines and shapes build a path that StrokeWithPen or
 * FillAndStroke consumes, while text needs ApplyFont before DrawText measures and places it.
 * Default fonts and pens come from two process-wide caches under one mutex.
 */
#include "host/shell/pictures/CairoSketchpad.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace simhost {
namespace {

constexpr char kMonoFamily[] = "DejaVu Sans Mono";
constexpr char kSansFamily[] = "DejaVu Sans";
constexpr DWORD kDefaultTextColour = 0x00FF00;  // the MFD's green
constexpr DWORD kTitleColour = 0xFFFFFF;

// Red is in the low byte and blue in the third: 0x00FF00 gives (0, 1, 0), while 0x0000FF gives
// red.
void SetSource(cairo_t* cr, DWORD col) {
  cairo_set_source_rgb(cr, (col & 0xFF) / 255.0, ((col >> 8) & 0xFF) / 255.0,
                       ((col >> 16) & 0xFF) / 255.0);
}

// Pixel centres, so that one-pixel lines cover whole pixels.
double C(int v) { return v + 0.5; }

// A function-local static is built on first use, so the caches can be called from other static
// initialisers. The same mutex guards the fonts and the pens.
std::mutex& ToolsMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

// One font is made for each height and index modulo 4, so index 4 shares the font of index 0. The
// cache keeps ownership and drops nothing while the program runs, so returned pointers stay valid
// and callers must not delete them.
CairoFont* DefaultMfdFont(DWORD height, DWORD index) {
  static std::map<std::pair<DWORD, DWORD>, std::unique_ptr<CairoFont>> fonts;
  std::lock_guard<std::mutex> lock(ToolsMutex());
  auto& f = fonts[{height, index % 4}];
  if (!f) {
    // Standard font: 14-pixel lines on a 400-pixel display, as the modes' layouts assume.
    const double standard = std::max(6.0, height * 12.0 / 400.0);
    // A 400-pixel display gives sizes 12, 9.6, 9.6 and 15.6. The floor of 6 applies before the
    // factors, so a 100-pixel display gets 6 for index 0 but 4.8 for index 1.
    switch (index % 4) {
      case 0:
        f = std::make_unique<CairoFont>(standard, true, false);
        break;
      case 1:
        f = std::make_unique<CairoFont>(standard * 0.8, true, false);
        break;
      case 2:
        f = std::make_unique<CairoFont>(standard * 0.8, false, false);
        break;
      default:
        f = std::make_unique<CairoFont>(standard * 1.3, false, true);
        break;
    }
  }
  return f.get();
}

// The key reduces the colour to modulo 5 and the intensity to zero or non-zero, but the pen is
// made from the first caller's unreduced values. MfdColour must therefore give one colour for all
// values that share a key.
CairoPen* DefaultMfdPen(DWORD colourIndex, DWORD intensity, DWORD style) {
  static std::map<std::tuple<DWORD, DWORD, DWORD>, std::unique_ptr<CairoPen>> pens;
  std::lock_guard<std::mutex> lock(ToolsMutex());
  auto& p = pens[{colourIndex % 5, intensity ? 1u : 0u, style}];
  if (!p) p = std::make_unique<CairoPen>(MfdColour(colourIndex, intensity), 1.0, int(style));
  return p.get();
}

CairoSketchpad::CairoSketchpad(cairo_surface_t* surface, int /*width*/, int height)
    : HostSketchpad(surface),
      cr_(cairo_create(surface)),
      height_(height),
      font_(DefaultMfdFont(DWORD(height), 0)),
      pen_(DefaultMfdPen(0, 0, 1)),
      textColour_(kDefaultTextColour) {
  // Hard edges: pictures stay exact, so tests can check single pixels.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  // Text has its own antialias setting, which cairo_set_antialias does not reach. The context
  // copies the options, so they can be destroyed at once.
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_FULL);
  cairo_set_font_options(cr_, fo);
  cairo_font_options_destroy(fo);
  // Lines run between pixel centres, and the square cap adds half a width at each end. A one-pixel
  // line from 10 to 20 thus covers 10.0 to 21.0, including both end pixels.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
}

CairoSketchpad::~CairoSketchpad() { cairo_destroy(cr_); }

void CairoSketchpad::Record(const char* op, int x0, int y0, int x1, int y1, std::string text,
                            DWORD colour) const {
  SketchCall c;
  c.op = op;
  c.x0 = x0;
  c.y0 = y0;
  c.x1 = x1;
  c.y1 = y1;
  c.text = std::move(text);
  c.colour = colour;
  calls_.push_back(std::move(c));
}

// An empty font leaves the current one in place, unlike SetPen and SetBrush, where empty is a
// setting of its own.
oapi::Font* CairoSketchpad::SetFont(oapi::Font* font) const {
  Record("SetFont");
  oapi::Font* old = font_;
  if (font != nullptr) font_ = font;
  return old;
}

// A pen of another class is stored and later handed back, but it is recorded with colour 0 and
// strokes nothing.
oapi::Pen* CairoSketchpad::SetPen(oapi::Pen* pen) const {
  auto* p = dynamic_cast<CairoPen*>(pen);
  Record("SetPen", 0, 0, 0, 0, {}, p ? p->colour : 0);
  oapi::Pen* old = pen_;
  pen_ = pen;  // an empty pen draws no outlines
  return old;
}

oapi::Brush* CairoSketchpad::SetBrush(oapi::Brush* brush) const {
  auto* b = dynamic_cast<CairoBrush*>(brush);
  Record("SetBrush", 0, 0, 0, 0, {}, b ? b->colour : 0);
  oapi::Brush* old = brush_;
  brush_ = brush;  // an empty brush fills nothing
  return old;
}

void CairoSketchpad::SetTextAlign(TAlign_horizontal h, TAlign_vertical v) {
  Record("SetTextAlign", int(h), int(v));
  alignH_ = h;
  alignV_ = v;
}

DWORD CairoSketchpad::SetTextColor(DWORD col) {
  Record("SetTextColor", 0, 0, 0, 0, {}, col);
  DWORD old = textColour_;
  textColour_ = col;
  return old;
}

DWORD CairoSketchpad::SetBackgroundColor(DWORD col) {
  Record("SetBackgroundColor", 0, 0, 0, 0, {}, col);
  DWORD old = backColour_;
  backColour_ = col;
  return old;
}

void CairoSketchpad::SetBackgroundMode(BkgMode mode) {
  Record("SetBackgroundMode", int(mode));
  backMode_ = mode;
}

// SetFont only stores a pointer, so this must run before text is measured or drawn. A null
// argument, which is also what a font of another class becomes in the callers' casts, selects the
// default font.
void CairoSketchpad::ApplyFont(const CairoFont* font) {
  const CairoFont* f = font ? font : DefaultMfdFont(DWORD(height_), 0);
  cairo_select_font_face(cr_, f->mono ? kMonoFamily : kSansFamily, CAIRO_FONT_SLANT_NORMAL,
                         f->heavy ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, f->height);
}

// A line height of 14 and a width of 7 give 14 + 7 * 65536 = 458766. The letter x stands for the
// mean width, which is exact for the monospaced fonts.
DWORD CairoSketchpad::GetCharSize() {
  ApplyFont(dynamic_cast<CairoFont*>(font_));
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr_, "x", &te);
  // Height in the low word, mean character width in the high word.
  return DWORD(std::lround(fe.height)) | (DWORD(std::lround(te.x_advance)) << 16);
}

// A length of zero or less measures the whole string, and a null string gives an empty text. The
// advance is used rather than the ink width, so trailing spaces count.
DWORD CairoSketchpad::GetTextWidth(const char* str, int len) {
  std::string text = len > 0 ? TextOf(str, len) : (str ? std::string(str) : std::string());
  ApplyFont(dynamic_cast<CairoFont*>(font_));
  cairo_text_extents_t te;
  cairo_text_extents(cr_, text.c_str(), &te);
  return DWORD(std::lround(te.x_advance));
}

// The pen position is kept relative to the origin, so it moves along: after MoveTo(10, 10) and
// SetOrigin(5, 0), LineTo(20, 10) draws from 15 to 25.
void CairoSketchpad::SetOrigin(int x, int y) {
  Record("SetOrigin", x, y);
  originX_ = x;
  originY_ = y;
}

// The caller must have applied the font, since placement depends on its measures. Cairo places
// text by its baseline, so TOP moves down by the ascent and BOTTOM up by the descent. A centred
// text 40 pixels wide at x = 100 starts at 80.
void CairoSketchpad::DrawText(double x, double y, const std::string& text, DWORD colour) {
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr_, text.c_str(), &te);
  double left = x + originX_;
  if (alignH_ == CENTER) left -= te.x_advance / 2;
  if (alignH_ == RIGHT) left -= te.x_advance;
  double baseline = y + originY_;
  if (alignV_ == TOP) baseline += fe.ascent;
  if (alignV_ == BOTTOM) baseline -= fe.descent;
  // The background must be filled before the text, or it would cover it.
  if (backMode_ == BK_OPAQUE) {
    SetSource(cr_, backColour_);
    cairo_rectangle(cr_, left, baseline - fe.ascent, te.x_advance, fe.height);
    cairo_fill(cr_);
  }
  SetSource(cr_, colour);
  cairo_move_to(cr_, left, baseline);
  cairo_show_text(cr_, text.c_str());
}

bool CairoSketchpad::Text(int x, int y, const char* str, int len) {
  std::string text = TextOf(str, len);
  Record("Text", x, y, 0, 0, text, textColour_);
  ApplyFont(dynamic_cast<CairoFont*>(font_));
  DrawText(x, y, text, textColour_);
  return true;
}

bool CairoSketchpad::TextBox(int x1, int y1, int x2, int y2, const char* str, int len) {
  std::string text = TextOf(str, len);
  Record("TextBox", x1, y1, x2, y2, text, textColour_);
  ApplyFont(dynamic_cast<CairoFont*>(font_));
  // The clip cuts off lines below the box and words too wide for it; the restore at the end lifts
  // it again for later calls.
  cairo_save(cr_);
  cairo_rectangle(cr_, x1 + originX_, y1 + originY_, x2 - x1, y2 - y1);
  cairo_clip(cr_);
  // Greedy word wrap within the box width.
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  double y = y1;
  std::string line;
  size_t pos = 0;
  // The last word sets pos to size + 1, which ends the loop. An empty text makes one pass with an
  // empty word and draws nothing.
  while (pos <= text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    std::string candidate = line.empty() ? word : line + " " + word;
    cairo_text_extents_t te;
    cairo_text_extents(cr_, candidate.c_str(), &te);
    // A line is drawn only when the next word no longer fits: at 7 pixels a character in a
    // 40-pixel box, "one two" needs 49, so "one" is drawn and "two" starts the next line. The test
    // for an empty line keeps an overlong word from producing a blank line before it.
    if (!line.empty() && te.x_advance > x2 - x1) {
      DrawText(x1, y, line, textColour_);
      y += fe.height;
      line = word;
    } else {
      line = candidate;
    }
    pos = end + 1;
  }
  if (!line.empty()) DrawText(x1, y, line, textColour_);
  cairo_restore(cr_);
  return true;
}

void CairoSketchpad::Pixel(int x, int y, DWORD col) {
  Record("Pixel", x, y, 0, 0, {}, col);
  SetSource(cr_, col);
  // No half-pixel shift here: a filled unit square with whole-number corners covers exactly one
  // pixel.
  cairo_rectangle(cr_, x + originX_, y + originY_, 1, 1);
  cairo_fill(cr_);
}

// The path is used up either way. Without a drawing pen it is discarded, because it would
// otherwise be drawn along with the next shape.
bool CairoSketchpad::StrokeWithPen() {
  auto* pen = dynamic_cast<CairoPen*>(pen_);
  if (pen == nullptr || pen->style == 0) {
    cairo_new_path(cr_);
    return false;
  }
  SetSource(cr_, pen->colour);
  cairo_set_line_width(cr_, std::max(1.0, pen->width));
  // The dash pattern stays set on the context, so the other branch has to clear it or solid lines
  // would follow dashed.
  if (pen->style == 2) {
    const double dash[] = {4.0, 4.0};
    cairo_set_dash(cr_, dash, 2, 0);
  } else {
    cairo_set_dash(cr_, nullptr, 0, 0);
  }
  cairo_stroke(cr_);
  return true;
}

void CairoSketchpad::FillAndStroke() {
  if (auto* brush = dynamic_cast<CairoBrush*>(brush_)) {
    SetSource(cr_, brush->colour);
    // Preserving the path lets the outline reuse it, and stroking last keeps the outline on top of
    // the fill.
    cairo_fill_preserve(cr_);
  }
  StrokeWithPen();
}

void CairoSketchpad::MoveTo(int x, int y) {
  Record("MoveTo", x, y);
  penX_ = x;
  penY_ = y;
}

void CairoSketchpad::StrokeLine(int x0, int y0, int x1, int y1) {
  cairo_move_to(cr_, C(x0 + originX_), C(y0 + originY_));
  cairo_line_to(cr_, C(x1 + originX_), C(y1 + originY_));
  StrokeWithPen();
  penX_ = x1;
  penY_ = y1;
}

void CairoSketchpad::LineTo(int x, int y) {
  // Recorded before StrokeLine, which overwrites the pen position used here as the start.
  Record("LineTo", penX_, penY_, x, y);
  StrokeLine(penX_, penY_, x, y);
}

void CairoSketchpad::Line(int x0, int y0, int x1, int y1) {
  Record("Line", x0, y0, x1, y1);
  StrokeLine(x0, y0, x1, y1);
}

void CairoSketchpad::Rectangle(int x0, int y0, int x1, int y1) {
  Record("Rectangle", x0, y0, x1, y1);
  // The right and bottom edges are exclusive: corners 10 and 20 put the outline from 10.5 to 19.5,
  // covering pixels 10 to 19.
  cairo_rectangle(cr_, C(x0 + originX_), C(y0 + originY_), x1 - x0 - 1, y1 - y0 - 1);
  FillAndStroke();
}

void CairoSketchpad::Ellipse(int x0, int y0, int x1, int y1) {
  Record("Ellipse", x0, y0, x1, y1);
  const double rx = (x1 - x0 - 1) / 2.0, ry = (y1 - y0 - 1) / 2.0;
  // A box too small for a radius is recorded but not drawn; scaling by zero would put the context
  // into an error state.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, C(x0 + originX_) + rx, C(y0 + originY_) + ry);
  cairo_scale(cr_, rx, ry);
  // cairo_arc joins itself by a line to an existing current point, such as the one text leaves
  // behind, so the path is emptied first.
  cairo_new_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);  // stroke width stays in pixels
  FillAndStroke();
}

// Reads pt[0] unconditionally; both callers have already refused a null array and fewer than two
// points.
void CairoSketchpad::PathThrough(const oapi::IVECTOR2* pt, int npt) {
  cairo_move_to(cr_, C(int(pt[0].x) + originX_), C(int(pt[0].y) + originY_));
  for (int i = 1; i < npt; ++i) {
    cairo_line_to(cr_, C(int(pt[i].x) + originX_), C(int(pt[i].y) + originY_));
  }
}

// The record holds the point count as text, with negative counts as 0, and is made even when
// nothing can be drawn.
void CairoSketchpad::Polygon(const oapi::IVECTOR2* pt, int npt) {
  Record("Polygon", 0, 0, 0, 0, std::to_string(npt > 0 ? npt : 0));
  if (pt == nullptr || npt < 2) return;
  PathThrough(pt, npt);
  cairo_close_path(cr_);
  FillAndStroke();
}

void CairoSketchpad::Polyline(const oapi::IVECTOR2* pt, int npt) {
  Record("Polyline", 0, 0, 0, 0, std::to_string(npt > 0 ? npt : 0));
  if (pt == nullptr || npt < 2) return;
  PathThrough(pt, npt);
  StrokeWithPen();
}

void CairoSketchpad::DrawTitle(const char* title) {
  std::string text = title ? title : "";
  Record("Title", 0, 0, 0, 0, text, kTitleColour);
  auto savedH = alignH_;
  auto savedV = alignV_;
  alignH_ = LEFT;
  alignV_ = TOP;
  ApplyFont(DefaultMfdFont(DWORD(height_), 0));
  // DrawText adds the origin, so it is subtracted here to keep the title at (2, 1): with an origin
  // of 50, -48 + 50 = 2. Alignment is forced and restored around it because DrawText reads it from
  // the members.
  DrawText(2 - originX_, 1 - originY_, text, kTitleColour);
  alignH_ = savedH;
  alignV_ = savedV;
}

}  // namespace simhost
