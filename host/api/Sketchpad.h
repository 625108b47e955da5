// Drawing surface handed to MFD modes at each redraw. The order of the
// virtual functions is part of the interface (slot 0 is the destructor).
#pragma once

#include "host/api/HostTypes.h"

namespace oapi {

class Font {
 public:
  virtual ~Font() = default;
};

class Pen {
 public:
  virtual ~Pen() = default;
};

class Brush {
 public:
  virtual ~Brush() = default;
};

struct IVECTOR2 {
  long x;
  long y;
};

class Sketchpad {
 public:
  enum TAlign_horizontal { LEFT, CENTER, RIGHT };
  enum TAlign_vertical { TOP, BASELINE, BOTTOM };
  enum BkgMode { BK_TRANSPARENT, BK_OPAQUE };

  explicit Sketchpad(SURFHANDLE s) : surf(s) {}

  // Virtual slots, in order; the defaults draw nothing.
  /* 0 */ virtual ~Sketchpad() = default;
  /* 1 */ virtual Font* SetFont(Font* /*font*/) const { return nullptr; }
  /* 2 */ virtual Pen* SetPen(Pen* /*pen*/) const { return nullptr; }
  /* 3 */ virtual Brush* SetBrush(Brush* /*brush*/) const { return nullptr; }
  /* 4 */ virtual void SetTextAlign(TAlign_horizontal /*h*/ = LEFT, TAlign_vertical /*v*/ = TOP) {}
  /* 5 */ virtual DWORD SetTextColor(DWORD /*col*/) { return 0; }
  /* 6 */ virtual DWORD SetBackgroundColor(DWORD /*col*/) { return 0; }
  /* 7 */ virtual void SetBackgroundMode(BkgMode /*mode*/) {}
  /* 8 */ virtual DWORD GetCharSize() { return 0; }
  /* 9 */ virtual DWORD GetTextWidth(const char* /*str*/, int /*len*/ = 0) { return 0; }
  /* 10 */ virtual void SetOrigin(int /*x*/, int /*y*/) {}
  /* 11 */ virtual bool Text(int /*x*/, int /*y*/, const char* /*str*/, int /*len*/) {
    return false;
  }
  /* 12 */ virtual bool TextBox(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, const char* /*str*/,
                                int /*len*/) {
    return false;
  }
  /* 13 */ virtual void Pixel(int /*x*/, int /*y*/, DWORD /*col*/) {}
  /* 14 */ virtual void MoveTo(int /*x*/, int /*y*/) {}
  /* 15 */ virtual void LineTo(int /*x*/, int /*y*/) {}
  /* 16 */ virtual void Line(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) {}
  /* 17 */ virtual void Rectangle(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) {}
  /* 18 */ virtual void Ellipse(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) {}
  /* 19 */ virtual void Polygon(const IVECTOR2* /*pt*/, int /*npt*/) {}
  /* 20 */ virtual void Polyline(const IVECTOR2* /*pt*/, int /*npt*/) {}
  /* 21 */ virtual HDC GetDC() { return nullptr; }

  SURFHANDLE GetSurface() const { return surf; }

 protected:
  SURFHANDLE surf;
};

}  // namespace oapi
