// What the plan picture's parts share: colours, the font, text and lines.
#pragma once

#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/client/PlanPicture.h"

namespace burnwise::client::picture {

struct Colour {
  double r, g, b;
};
inline constexpr Colour kNowColour{0.35, 0.35, 0.35};
inline constexpr Colour kAfter[] = {{0.0, 0.45, 0.85}, {0.85, 0.35, 0.0}, {0.1, 0.6, 0.2},
                                    {0.6, 0.2, 0.7},   {0.75, 0.6, 0.0},  {0.0, 0.6, 0.6}};
inline constexpr Colour kBurnColour{0.85, 0.0, 0.1};
inline constexpr Colour kTargetColour{0.5, 0.5, 0.5};
inline constexpr char kFont[] = "DejaVu Sans";

inline void SetColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

inline void Text(cairo_t* cr, double x, double y, const std::string& s, double size,
                 bool bold = false) {
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s.c_str());
}

// The grid's step: 1, 2 or 5 times a power of ten, at least raw.
inline double GridStep(double raw) {
  const double mag = std::pow(10, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * mag >= raw) return m * mag;
  }
  return 10 * mag;
}

struct Rect {
  double x, y, w, h;
};

// The altitude of each orbit along its way round, in a panel of its own:
// differences of a few km that the plot to scale cannot show.
void DrawAltitudePanel(cairo_t* cr, const PlanPictureData& d, const orbit::Vec3& p,
                       const orbit::Vec3& q, const Rect& at);

}  // namespace burnwise::client::picture
