/*
 * Samples orbits into points and draws a whole plan into a PNG through cairo. DrawPlanPicture
 * first fits the scale to the farthest point, then paints in layers: the axes, then body, orbits,
 * burns and marks clipped to the plot square, then the altitude panel, and labels on top. Orbit
 * positions are metres about the body's centre and reach the plot through View, which projects
 * them on two axes and turns them into pixels. Those axes must be perpendicular unit vectors for
 * the scale to hold.
 */
#include "tools/client/PlanPicture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/client/PlanPictureStyle.h"

namespace burnwise::client {
namespace {

using namespace picture;

constexpr int kWidth = 1480, kHeight = 1000;
// The altitude panel beside the plot.
constexpr double kPanelLeft = 990, kPanelWidth = 450;
constexpr double kPlotLeft = 90, kPlotTop = 150, kPlotSize = 800;  // px, square plot
constexpr int kOrbitPoints = 721;

// Projects by dot product on p and q, dropping whatever lies out of their plane. The body's centre
// falls on pixel (490, 550). At 20000 m per pixel a point 4000 km along q lies 200 px higher, at y
// 350: cairo's y grows downwards, hence the minus in Y.
struct View {
  orbit::Vec3 p, q;
  double metresPerPixel = 1;
  double X(const orbit::Vec3& v) const {
    return kPlotLeft + kPlotSize / 2 + orbit::Dot(v, p) / metresPerPixel;
  }
  double Y(const orbit::Vec3& v) const {
    return kPlotTop + kPlotSize / 2 - orbit::Dot(v, q) / metresPerPixel;
  }
};

// A label in a white box, so that it reads over the lines beneath.
void Label(cairo_t* cr, double x, double y, const std::string& s, const Colour& c) {
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 14);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Labels are drawn after the clip is lifted, so this clamp is what holds them inside the plot
  // when their point lies near an edge.
  x = std::clamp(x, kPlotLeft + 4, kPlotLeft + kPlotSize - e.width - 8);
  y = std::clamp(y, kPlotTop + 18, kPlotTop + kPlotSize - 6);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_rectangle(cr, x - 3, y - e.height - 3, e.width + 6, e.height + 7);
  cairo_fill(cr);
  SetColour(cr, c);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s.c_str());
}

// Only adds to cairo's current path; the caller strokes it, which also clears it for the next one.
// An empty list adds nothing.
void Path(cairo_t* cr, const View& v, const std::vector<orbit::Vec3>& pts) {
  bool first = true;
  for (const orbit::Vec3& pt : pts) {
    if (first)
      cairo_move_to(cr, v.X(pt), v.Y(pt));
    else
      cairo_line_to(cr, v.X(pt), v.Y(pt));
    first = false;
  }
}

// The axes: a frame, grid lines at a round number of km, their labels.
void Axes(cairo_t* cr, const View& v) {
  const double halfKm = kPlotSize / 2 * v.metresPerPixel / 1000;
  // The step is at least a quarter of the half width, so there are at most four lines on each side
  // of zero. With halfKm 6880 the raw 1720 becomes 2000, and the lines run from -6000 to 6000.
  const double step = GridStep(halfKm / 4);
  cairo_set_line_width(cr, 1);
  for (double km = -std::floor(halfKm / step) * step; km <= halfKm; km += step) {
    const double x = kPlotLeft + kPlotSize / 2 + km * 1000 / v.metresPerPixel;
    const double y = kPlotTop + kPlotSize / 2 - km * 1000 / v.metresPerPixel;
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_move_to(cr, x, kPlotTop);
    cairo_line_to(cr, x, kPlotTop + kPlotSize);
    cairo_move_to(cr, kPlotLeft, y);
    cairo_line_to(cr, kPlotLeft + kPlotSize, y);
    cairo_stroke(cr);
    char t[32];
    std::snprintf(t, sizeof t, "%.0f", km);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    Text(cr, x - 14, kPlotTop + kPlotSize + 18, t, 12);
    Text(cr, kPlotLeft - 60, y + 4, t, 12);
  }
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_rectangle(cr, kPlotLeft, kPlotTop, kPlotSize, kPlotSize);
  cairo_stroke(cr);
  Text(cr, kPlotLeft + kPlotSize / 2 - 120, kPlotTop + kPlotSize + 40,
       "km, in the plane of the orbit now", 14);
}

// Uses only the axes of v, because the scale of v is computed from this result. Starting from the
// body's radius keeps the whole body in view, and the factor leaves a margin: a body alone is
// drawn with a radius of 400 / 1.08, about 370 px.
double Extent(const PlanPictureData& d, const View& v) {
  double m = d.bodyRadius;
  auto take = [&](const std::vector<orbit::Vec3>& pts) {
    for (const auto& pt : pts)
      m = std::max({m, std::fabs(orbit::Dot(pt, v.p)), std::fabs(orbit::Dot(pt, v.q))});
  };
  take(d.now.points);
  for (const auto& o : d.after) take(o.points);
  for (const auto& b : d.burns) take(b.arc);
  if (d.target) take(d.target->points);
  return m * 1.08;
}

// Where along an orbit its label goes: a fraction of the way round, so
// that labels of orbits that overlap land apart.
orbit::Vec3 LabelPoint(const std::vector<orbit::Vec3>& pts, double fraction) {
  // An orbit without points gives the body's centre, so its label still has a place in the plot.
  if (pts.empty()) return {};
  return pts[static_cast<size_t>(fraction * (pts.size() - 1))];
}

}  // namespace

std::vector<orbit::Vec3> OrbitPoints(const orbit::State& s, double mu, double openSeconds) {
  const orbit::Elements el = orbit::ElementsFromState(s, mu);
  // A closed orbit is sampled over one period, so the last of the 721 points meets the first and
  // the line closes. Steps are equal in time, not in angle. Times that fail to propagate are
  // skipped, so the result can be shorter or empty.
  const double span = el.e < 1 ? orbit::Period(mu, el.a) : openSeconds;
  std::vector<orbit::Vec3> pts;
  for (int k = 0; k < kOrbitPoints; ++k) {
    if (const auto p = orbit::Propagate(s, mu, span * k / (kOrbitPoints - 1))) pts.push_back(p->r);
  }
  return pts;
}

bool DrawPlanPicture(const PlanPictureData& d, const orbit::Vec3& p, const orbit::Vec3& q,
                     const std::string& file, std::string& error) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  View v{p, q};
  v.metresPerPixel = Extent(d, v) / (kPlotSize / 2);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, 30, 40, d.title, 22, true);
  for (size_t i = 0; i < d.notes.size(); ++i) Text(cr, 30, 68 + 20.0 * i, d.notes[i], 14);
  Axes(cr, v);
  // The clip set here lasts until the restore after the vessel is drawn. Extent does not measure
  // the target marks, so one that lies far out is cut at the frame instead of running into the
  // panel.
  cairo_save(cr);
  cairo_rectangle(cr, kPlotLeft, kPlotTop, kPlotSize, kPlotSize);
  cairo_clip(cr);
  // The body to scale.
  cairo_arc(cr, v.X({}), v.Y({}), d.bodyRadius / v.metresPerPixel, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.75, 0.85, 0.95);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.3, 0.45, 0.6);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  if (d.target) {
    const double dash[] = {6, 5};
    cairo_set_dash(cr, dash, 2, 0);
    SetColour(cr, kTargetColour);
    Path(cr, v, d.target->points);
    cairo_stroke(cr);
    // The dash stays in cairo's state until it is reset; without this the orbits drawn next would
    // be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  cairo_set_line_width(cr, 2);
  SetColour(cr, kNowColour);
  Path(cr, v, d.now.points);
  cairo_stroke(cr);
  for (size_t i = 0; i < d.after.size(); ++i) {
    cairo_set_line_width(cr, 2);
    SetColour(cr, kAfter[i % std::size(kAfter)]);
    Path(cr, v, d.after[i].points);
    cairo_stroke(cr);
  }
  for (const PictureBurn& b : d.burns) {
    cairo_set_line_width(cr, 6);
    SetColour(cr, kBurnColour);
    Path(cr, v, b.arc);
    cairo_stroke(cr);
    if (!b.arc.empty()) {
      const orbit::Vec3 mid = b.arc[b.arc.size() / 2];
      cairo_arc(cr, v.X(mid), v.Y(mid), 5, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
  for (const orbit::Vec3& t : d.targetMarks) {
    SetColour(cr, kTargetColour);
    cairo_rectangle(cr, v.X(t) - 5, v.Y(t) - 5, 10, 10);
    cairo_fill(cr);
  }
  // The vessel now: a black triangle.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, v.X(d.vesselNow), v.Y(d.vesselNow) - 8);
  cairo_line_to(cr, v.X(d.vesselNow) - 7, v.Y(d.vesselNow) + 6);
  cairo_line_to(cr, v.X(d.vesselNow) + 7, v.Y(d.vesselNow) + 6);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);

  DrawAltitudePanel(cr, d, p, q, {kPanelLeft, kPlotTop, kPanelWidth, kPlotSize});

  // Labels last, over everything.
  Label(cr, v.X({}) - 20, v.Y({}) + 5, d.bodyName, {0.2, 0.3, 0.45});
  Label(cr, v.X(d.vesselNow) + 10, v.Y(d.vesselNow) - 8, "now", {0, 0, 0});
  const orbit::Vec3 nowAt = LabelPoint(d.now.points, 0.62);
  Label(cr, v.X(nowAt) + 8, v.Y(nowAt), d.now.label, kNowColour);
  for (size_t i = 0; i < d.after.size(); ++i) {
    const orbit::Vec3 at = LabelPoint(d.after[i].points, 0.3 + 0.12 * i);
    Label(cr, v.X(at) + 8, v.Y(at) - 4, d.after[i].label, kAfter[i % std::size(kAfter)]);
  }
  for (size_t i = 0; i < d.burns.size(); ++i) {
    if (d.burns[i].arc.empty()) continue;
    const orbit::Vec3 mid = d.burns[i].arc[d.burns[i].arc.size() / 2];
    // Neighbouring burns alternate between 20 and 38 px below their point, so labels of burns
    // close together do not cover each other as easily.
    Label(cr, v.X(mid) + 12, v.Y(mid) + 20 + 18.0 * (i % 2), d.burns[i].label, kBurnColour);
  }
  if (d.target) {
    const orbit::Vec3 at = LabelPoint(d.target->points, 0.85);
    Label(cr, v.X(at) + 8, v.Y(at), d.target->label, kTargetColour);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // The drawing calls return no status. A surface that could not be created shows up here as well,
  // since cairo returns its stored error from the write.
  const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + file + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace burnwise::client
