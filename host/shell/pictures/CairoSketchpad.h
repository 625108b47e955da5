// The host's Sketchpad: draws with cairo into an image surface and records
// every drawing call (as SketchCall) so tests can read what a mode drew.
// Colours are 0x00BBGGRR; coordinates are pixels from the top left corner.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "host/api/Sketchpad.h"
#include "host/shell/api/HostRecords.h"
#include "host/shell/pictures/MfdPicture.h"

namespace simhost {

class CairoFont : public oapi::Font {
 public:
  CairoFont(double pixelHeight, bool monospace, bool bold)
      : height(pixelHeight), mono(monospace), heavy(bold) {}
  double height;  // em size, pixels
  bool mono;
  bool heavy;
};

class CairoPen : public oapi::Pen {
 public:
  CairoPen(DWORD col, double w, int s) : colour(col), width(w), style(s) {}
  DWORD colour;
  double width;
  int style;  // 0 none, 1 solid, 2 dashed
};

class CairoBrush : public oapi::Brush {
 public:
  explicit CairoBrush(DWORD col) : colour(col) {}
  DWORD colour;
};

// Host-owned fonts and pens shared by all displays: index 0 of the fonts is
// the standard text font, sized for the display height.
CairoFont* DefaultMfdFont(DWORD height, DWORD index);
CairoPen* DefaultMfdPen(DWORD colourIndex, DWORD intensity, DWORD style);

class CairoSketchpad : public HostSketchpad {
 public:
  // Draws on `surface` (not owned); `height` sizes the default font.
  CairoSketchpad(cairo_surface_t* surface, int width, int height);
  ~CairoSketchpad() override;

  oapi::Font* SetFont(oapi::Font* font) const override;
  oapi::Pen* SetPen(oapi::Pen* pen) const override;
  oapi::Brush* SetBrush(oapi::Brush* brush) const override;
  void SetTextAlign(TAlign_horizontal h, TAlign_vertical v) override;
  DWORD SetTextColor(DWORD col) override;
  DWORD SetBackgroundColor(DWORD col) override;
  void SetBackgroundMode(BkgMode mode) override;
  DWORD GetCharSize() override;
  DWORD GetTextWidth(const char* str, int len) override;
  void SetOrigin(int x, int y) override;
  bool Text(int x, int y, const char* str, int len) override;
  bool TextBox(int x1, int y1, int x2, int y2, const char* str, int len) override;
  void Pixel(int x, int y, DWORD col) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Line(int x0, int y0, int x1, int y1) override;
  void Rectangle(int x0, int y0, int x1, int y1) override;
  void Ellipse(int x0, int y0, int x1, int y1) override;
  void Polygon(const oapi::IVECTOR2* pt, int npt) override;
  void Polyline(const oapi::IVECTOR2* pt, int npt) override;

  // Drawn in the title style and recorded as "Title".
  void DrawTitle(const char* title) override;

  const std::vector<SketchCall>& Calls() const { return calls_; }

 private:
  void Record(const char* op, int x0 = 0, int y0 = 0, int x1 = 0, int y1 = 0, std::string text = {},
              DWORD colour = 0) const;
  void StrokeLine(int x0, int y0, int x1, int y1);  // and moves the pen to the end
  void PathThrough(const oapi::IVECTOR2* pt, int npt);
  void ApplyFont(const CairoFont* font);
  bool StrokeWithPen();  // false when the pen draws nothing
  void FillAndStroke();
  void DrawText(double x, double y, const std::string& text, DWORD colour);

  cairo_t* cr_;
  int height_;  // of the display; the default font scales with it
  mutable oapi::Font* font_;
  mutable oapi::Pen* pen_;
  mutable oapi::Brush* brush_ = nullptr;
  // Calls are recorded from const setters too, as the host's slots are const.
  mutable std::vector<SketchCall> calls_;
  TAlign_horizontal alignH_ = LEFT;
  TAlign_vertical alignV_ = TOP;
  DWORD textColour_;
  DWORD backColour_ = 0;
  BkgMode backMode_ = BK_TRANSPARENT;
  int originX_ = 0, originY_ = 0;
  int penX_ = 0, penY_ = 0;
};

}  // namespace simhost
