// The picture of a plan: the reference body to scale, the orbit now, each
// burn where it is flown with its delta-v, and the orbit after each burn,
// labelled, on axes in km; drawn into a PNG file with cairo.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/orbit/TwoBody.h"

namespace burnwise::client {

struct PictureOrbit {
  std::string label;
  std::vector<orbit::Vec3> points;  // m, about the body
};

struct PictureBurn {
  std::string label;             // "1: 190.3 m/s prograde"
  std::vector<orbit::Vec3> arc;  // m: where the engines burn
};

struct PlanPictureData {
  std::string title;
  std::string bodyName;
  double bodyRadius = 0;  // m
  orbit::Vec3 vesselNow;
  PictureOrbit now;
  std::vector<PictureBurn> burns;
  std::vector<PictureOrbit> after;  // one per burn
  std::optional<PictureOrbit> target;
  std::vector<orbit::Vec3> targetMarks;  // the target where each burn ends
  std::vector<std::string> notes;        // lines under the title
};

// Points of the orbit of s over one period (or, open, over seconds), for
// the picture.
std::vector<orbit::Vec3> OrbitPoints(const orbit::State& s, double mu, double openSeconds);

// Draws the data, projected on the plane of p (first axis) and q (second),
// into file; false with error set.
bool DrawPlanPicture(const PlanPictureData& data, const orbit::Vec3& p, const orbit::Vec3& q,
                     const std::string& file, std::string& error);

}  // namespace burnwise::client
