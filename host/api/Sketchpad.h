// Drawing surface handed to MFD modes at each redraw. The host implements
// it and modules only call it, through its table: the order of the virtual
// functions is the host's, slot for slot (slot 0 is the destructor).
#pragma once

#include "HostTypes.h"

namespace oapi {

// Drawing tools the host makes; modules only pass them on.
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

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
typedef union {
  long data[2];
  struct {
    long x, y;
  };
} IVECTOR2;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

class Sketchpad {
 public:
  enum TAlign_horizontal { LEFT, CENTER, RIGHT };
  enum TAlign_vertical { TOP, BASELINE, BOTTOM };
  enum BkgMode { BK_TRANSPARENT, BK_OPAQUE };

  explicit Sketchpad(SURFHANDLE s) : surf(s) {}

  // Virtual slots, in order; the defaults draw nothing.
  /* 0 */ virtual ~Sketchpad() {}
  /* 1 */ virtual Font* SetFont(Font* /*font*/) const { return nullptr; }
  /* 2 */ virtual Pen* SetPen(Pen* /*pen*/) const { return nullptr; }
  /* 3 */ virtual Brush* SetBrush(Brush* /*brush*/) const { return nullptr; }
  /* 4 */ virtual void SetTextAlign(TAlign_horizontal /*tah*/ = LEFT,
                                    TAlign_vertical /*tav*/ = TOP) {}
  /* 5 */ virtual DWORD SetTextColor(DWORD /*col*/) { return 0; }
  /* 6 */ virtual DWORD SetBackgroundColor(DWORD /*col*/) { return 0; }
  /* 7 */ virtual void SetBackgroundMode(BkgMode /*mode*/) {}
  /* 8 */ virtual DWORD GetCharSize() { return 0; }
  /* 9 */ virtual DWORD GetTextWidth(const char* /*str*/, int /*len*/ = 0) { return 0; }
  /* 10 */ virtual void SetOrigin(int /*x*/, int /*y*/) {}
  /* 11 */ virtual void GetOrigin(int* x, int* y) const {
    if (x != nullptr) *x = 0;
    if (y != nullptr) *y = 0;
  }
  /* 12 */ virtual bool Text(int /*x*/, int /*y*/, const char* /*str*/, int /*len*/) {
    return false;
  }
  /* 13 */ virtual bool TextW(int /*x*/, int /*y*/, const LPWSTR /*str*/, int /*len*/) {
    return false;
  }
  /* 14 */ virtual bool TextBox(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, const char* /*str*/,
                                int /*len*/) {
    return false;
  }
  /* 15 */ virtual void Pixel(int /*x*/, int /*y*/, DWORD /*col*/) {}
  /* 16 */ virtual void MoveTo(int /*x*/, int /*y*/) {}
  /* 17 */ virtual void LineTo(int /*x*/, int /*y*/) {}
  /* 18 */ virtual void Line(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) {}
  /* 19 */ virtual void Rectangle(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) {}
  /* 20 */ virtual void Ellipse(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) {}
  /* 21 */ virtual void Polygon(const IVECTOR2* /*pt*/, int /*npt*/) {}
  /* 22 */ virtual void Polyline(const IVECTOR2* /*pt*/, int /*npt*/) {}
  /* 23 */ virtual void PolyPolygon(const IVECTOR2* /*pt*/, const int* /*npt*/,
                                    const int /*nline*/) {}
  /* 24 */ virtual void PolyPolyline(const IVECTOR2* /*pt*/, const int* /*npt*/,
                                     const int /*nline*/) {}
  /* 25 */ virtual HDC GetDC() { return nullptr; }

  SURFHANDLE GetSurface() const { return surf; }

 protected:
  SURFHANDLE surf;
};

}  // namespace oapi
