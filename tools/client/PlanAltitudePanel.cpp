/*
 * Draws altitude against angle round the body for the present orbit, the orbits after each burn,
 * the target and the burn arcs. One pass over the orbits' points finds the altitude range, which
 * fixes a Scale; the grid and the curves then use that same Scale, so they line up. Later strokes
 * cover earlier ones, which puts the burns on top.
 */
#include <algorithm>
#include <cmath>

#include "tools/client/PlanPictureStyle.h"
#include "tools/client/Printf.h"

namespace burnwise::client::picture {
namespace {

constexpr double kDegree = orbit::kPi / 180;

// Maps 0 to 360 degrees across the panel and altitude up it. Cairo's y grows downwards, so high is
// at the top: from 200 to 400 km on a height of 100, 350 km lies 25 below the top. high must be
// above low, or Y divides by zero.
struct Scale {
  Rect at;
  double low, high;  // km
  double X(double deg) const { return at.x + at.w * deg / 360; }
  double Y(double km) const { return at.y + at.h * (high - km) / (high - low); }
};

// Degrees round the body from the position now (p), in the plane of the
// orbit now, in the direction of motion.
double AngleDeg(const orbit::Vec3& v, const orbit::Vec3& p, const orbit::Vec3& q) {
  // Only the components along p and q count, so a point off the plane is projected onto it. p and
  // q must be perpendicular and of equal length. atan2 gives -180 to 180, and -90 becomes 270.
  double a = std::atan2(orbit::Dot(v, q), orbit::Dot(v, p)) / kDegree;
  return a < 0 ? a + 360 : a;
}

double AltitudeKm(const orbit::Vec3& v, double radius) { return (orbit::Norm(v) - radius) / 1000; }

// Only builds the path; the caller sets colour, width and dash and strokes it. last starts at -1,
// which no angle can be, to mark the first point. A step from 359 to 1 degree differs by 358 and
// starts a new line, which avoids a stroke right across the panel.
void Curve(cairo_t* cr, const Scale& s, const std::vector<orbit::Vec3>& pts, const orbit::Vec3& p,
           const orbit::Vec3& q, double radius) {
  double last = -1;
  for (const orbit::Vec3& pt : pts) {
    const double a = AngleDeg(pt, p, q);
    // A jump across 0/360 starts the line again.
    if (last < 0 || std::fabs(a - last) > 180) {
      cairo_move_to(cr, s.X(a), s.Y(AltitudeKm(pt, radius)));
    } else {
      cairo_line_to(cr, s.X(a), s.Y(AltitudeKm(pt, radius)));
    }
    last = a;
  }
}

void Frame(cairo_t* cr, const Scale& s) {
  const double step = GridStep((s.high - s.low) / 6);
  cairo_set_line_width(cr, 1);
  // Starts at the first multiple of the step not below the range: from 230 km with a step of 50,
  // at 250.
  for (double km = std::ceil(s.low / step) * step; km <= s.high; km += step) {
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_move_to(cr, s.at.x, s.Y(km));
    cairo_line_to(cr, s.at.x + s.at.w, s.Y(km));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    Text(cr, s.at.x - 48, s.Y(km) + 4, Printf("%.0f", km), 12);
  }
  for (int deg = 0; deg <= 360; deg += 90) {
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_move_to(cr, s.X(deg), s.at.y);
    cairo_line_to(cr, s.X(deg), s.at.y + s.at.h);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    Text(cr, s.X(deg) - 10, s.at.y + s.at.h + 18, Printf("%d", deg), 12);
  }
  cairo_rectangle(cr, s.at.x, s.at.y, s.at.w, s.at.h);
  cairo_stroke(cr);
  Text(cr, s.at.x, s.at.y - 12, "altitude, km, along the way round", 14, true);
  Text(cr, s.at.x + 40, s.at.y + s.at.h + 40, "degrees from the vessel now, along its motion", 14);
}

}  // namespace

void DrawAltitudePanel(cairo_t* cr, const PlanPictureData& d, const orbit::Vec3& p,
                       const orbit::Vec3& q, const Rect& at) {
  // Starting from infinities lets the first point set both ends. If there are no points at all,
  // low stays infinite and nothing is drawn.
  double low = INFINITY, high = -INFINITY;
  auto take = [&](const std::vector<orbit::Vec3>& pts) {
    for (const auto& pt : pts) {
      low = std::min(low, AltitudeKm(pt, d.bodyRadius));
      high = std::max(high, AltitudeKm(pt, d.bodyRadius));
    }
  };
  take(d.now.points);
  for (const auto& o : d.after) take(o.points);
  if (d.target) take(d.target->points);
  if (!std::isfinite(low)) return;
  // 8 % of the range, but at least 5 km: a range of 200 km gets 16 km on each side. The minimum
  // keeps a circular orbit, where high equals low, from giving a Scale of no height.
  const double margin = std::max(5.0, (high - low) * 0.08);
  const Scale s{at, low - margin, high + margin};
  // Drawn before the clip is set, because its labels lie outside the panel's rectangle.
  Frame(cr, s);
  cairo_save(cr);
  cairo_rectangle(cr, at.x, at.y, at.w, at.h);
  cairo_clip(cr);
  if (d.target) {
    const double dash[] = {6, 5};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 2);
    SetColour(cr, kTargetColour);
    Curve(cr, s, d.target->points, p, q, d.bodyRadius);
    cairo_stroke(cr);
    // Back to solid lines; otherwise the curves that follow would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  cairo_set_line_width(cr, 2);
  SetColour(cr, kNowColour);
  Curve(cr, s, d.now.points, p, q, d.bodyRadius);
  cairo_stroke(cr);
  for (size_t i = 0; i < d.after.size(); ++i) {
    // The colours repeat when there are more burns than entries in kAfter.
    SetColour(cr, kAfter[i % std::size(kAfter)]);
    Curve(cr, s, d.after[i].points, p, q, d.bodyRadius);
    cairo_stroke(cr);
  }
  for (size_t i = 0; i < d.burns.size(); ++i) {
    cairo_set_line_width(cr, 6);
    SetColour(cr, kBurnColour);
    Curve(cr, s, d.burns[i].arc, p, q, d.bodyRadius);
    cairo_stroke(cr);
    // The number needs a point to stand at, and indexing the middle of an empty arc would read out
    // of bounds.
    if (d.burns[i].arc.empty()) continue;
    const orbit::Vec3 mid = d.burns[i].arc[d.burns[i].arc.size() / 2];
    const double x = s.X(AngleDeg(mid, p, q)), y = s.Y(AltitudeKm(mid, d.bodyRadius));
    // Burns are numbered from 1, as in the table. Near the right edge the number is held 20 units
    // inside, where the clip does not cut it off.
    Text(cr, std::min(x + 6, at.x + at.w - 20), y - 8, std::to_string(i + 1), 14, true);
  }
  cairo_restore(cr);
}

}  // namespace burnwise::client::picture
