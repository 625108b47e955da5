#include "export/BodyTreeIndex.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Cell coordinates must fit an int64 with room to spare.
constexpr double kMaxCellCoordinate = 4.0e18;
// Levels are 2^4 apart: few levels to look at, cells at most 16 times too wide.
constexpr int kLevelStep = 4;

bool Finite(const VECTOR3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Coordinate of the cell that holds x, for cells 1 / scale wide.
bool CellCoordinate(double x, double scale, std::int64_t& out) {
  const double scaled = std::floor(x * scale);
  if (!(std::fabs(scaled) < kMaxCellCoordinate)) return false;
  out = static_cast<std::int64_t>(scaled);
  return true;
}

std::size_t PowerOfTwoAtLeast(std::size_t n) {
  std::size_t p = 64;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

SphereIndex::SphereIndex(double share, std::size_t expected, double room)
    : share_(share), room_(room), slots_(PowerOfTwoAtLeast(4 * expected), Slot{{}, -1}) {
  // A sphere covers two or three cells on average: one growth at most.
  entries_.reserve(4 * expected);
  spheres_.reserve(expected);
  all_.reserve(expected);
}

std::size_t SphereIndex::Hash(const Cell& c) {
  std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(c.level) * 0x27D4EB2F165667C5ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

void SphereIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2, Slot{{}, -1});
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.head < 0) continue;
    std::size_t k = Hash(s.cell) & mask;
    while (slots_[k].head >= 0) k = (k + 1) & mask;
    slots_[k] = s;
  }
}

void SphereIndex::Add(const Cell& c, std::int32_t id) {
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t k = Hash(c) & mask;
  while (slots_[k].head >= 0 && !(slots_[k].cell == c)) k = (k + 1) & mask;
  if (slots_[k].head < 0) {
    slots_[k].cell = c;
    ++used_;
  }
  entries_.push_back({id, slots_[k].head});
  slots_[k].head = static_cast<std::int32_t>(entries_.size() - 1);
}

double SphereIndex::Margined(const VECTOR3& centre, double radius) const {
  // A point p at distance D from the centre c is ruled out only when
  // D > radius + share (|p| + |c|); as |p| <= |c| + D, a radius of
  // (radius + 2 share |c|) / (1 - share) ensures it. The last term covers
  // the rounding of the measured distance and of the box's corners.
  const double size = std::sqrt(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z);
  const double grown = (radius + 2.0 * share_ * size) / (1.0 - share_);
  return grown + std::fabs(grown) * 1e-9;
}

void SphereIndex::Insert(std::int32_t id, const VECTOR3& centre, double radius) {
  all_.push_back(id);
  if (spheres_.size() <= static_cast<std::size_t>(id)) spheres_.resize(std::size_t(id) + 1);
  spheres_[static_cast<std::size_t>(id)] = {centre, Margined(centre, radius) * (1.0 + room_),
                                            false};
  Place(id);
}

void SphereIndex::Update(std::int32_t id, const VECTOR3& centre, double radius) {
  if (Covers(id, centre, radius)) return;
  Sphere& sphere = spheres_[static_cast<std::size_t>(id)];
  sphere = {centre, Margined(centre, radius) * (1.0 + room_), sphere.everywhere};
  // The sphere's old cells still name it and measure it where it is now:
  // harmless, until they are many.
  if (entries_.size() > 4 * all_.size() + 64) {
    Compact();
  } else {
    Place(id);
  }
}

void SphereIndex::Compact() {
  for (Slot& slot : slots_) slot.head = -1;
  used_ = 0;
  entries_.clear();
  levels_.clear();
  everywhere_.clear();
  for (std::int32_t id : all_) {
    spheres_[static_cast<std::size_t>(id)].everywhere = false;
    Place(id);
  }
}

void SphereIndex::Place(std::int32_t id) {
  Sphere& sphere = spheres_[static_cast<std::size_t>(id)];
  const double r = sphere.radius;
  int exponent = 0;
  std::frexp(2.0 * r, &exponent);  // 2r <= 2^exponent
  exponent = kLevelStep * static_cast<int>(std::ceil(double(exponent) / kLevelStep));
  const double scale = std::ldexp(1.0, -exponent);
  std::int64_t lo[3], hi[3];
  const double c[3] = {sphere.centre.x, sphere.centre.y, sphere.centre.z};
  bool placed =
      Finite(sphere.centre) && std::isfinite(r) && r >= 0 && scale > 0 && std::isfinite(scale);
  for (int a = 0; placed && a < 3; ++a) {
    placed = CellCoordinate(c[a] - r, scale, lo[a]) && CellCoordinate(c[a] + r, scale, hi[a]);
  }
  if (!placed) {
    if (!sphere.everywhere) everywhere_.push_back(id);
    sphere.everywhere = true;
    return;
  }
  if (sphere.everywhere) {
    everywhere_.erase(std::find(everywhere_.begin(), everywhere_.end(), id));
    sphere.everywhere = false;
  }
  if (std::none_of(levels_.begin(), levels_.end(),
                   [&](const Level& l) { return l.exponent == exponent; })) {
    levels_.push_back({exponent, scale});
  }
  for (std::int64_t x = lo[0]; x <= hi[0]; ++x) {
    for (std::int64_t y = lo[1]; y <= hi[1]; ++y) {
      for (std::int64_t z = lo[2]; z <= hi[2]; ++z) Add(Cell{x, y, z, exponent}, id);
    }
  }
}

bool SphereIndex::Covers(std::int32_t id, const VECTOR3& centre, double radius) const {
  const Sphere& s = spheres_[static_cast<std::size_t>(id)];
  // Off the grid, a sphere is measured for every point; one that could be
  // placed again is.
  if (s.everywhere) return !Finite(centre) || !std::isfinite(radius);
  const double dx = centre.x - s.centre.x, dy = centre.y - s.centre.y, dz = centre.z - s.centre.z;
  const double reach = std::sqrt(dx * dx + dy * dy + dz * dz) + Margined(centre, radius);
  // The factor covers the rounding of the sum; a NaN anywhere fails.
  return reach * (1.0 + 1e-9) <= s.radius;
}

// Keeps the sphere unless the point is measurably outside it.
void SphereIndex::Measure(std::int32_t id, const VECTOR3& point, std::int32_t below) {
  if (id >= below) return;
  const Sphere& s = spheres_[static_cast<std::size_t>(id)];
  const double dx = point.x - s.centre.x, dy = point.y - s.centre.y, dz = point.z - s.centre.z;
  if (!(dx * dx + dy * dy + dz * dz > s.radius * s.radius)) found_.push_back(id);
}

const std::vector<std::int32_t>& SphereIndex::Candidates(const VECTOR3& point, std::int32_t below) {
  found_.clear();
  if (!Finite(point)) {
    std::copy_if(all_.rbegin(), all_.rend(), std::back_inserter(found_),
                 [below](std::int32_t id) { return id < below; });
    return found_;
  }
  const std::size_t mask = slots_.size() - 1;
  for (const Level& level : levels_) {
    Cell cell{0, 0, 0, level.exponent};
    if (!CellCoordinate(point.x, level.scale, cell.x) ||
        !CellCoordinate(point.y, level.scale, cell.y) ||
        !CellCoordinate(point.z, level.scale, cell.z)) {
      continue;  // beyond every cell of this level
    }
    std::size_t k = Hash(cell) & mask;
    while (slots_[k].head >= 0 && !(slots_[k].cell == cell)) k = (k + 1) & mask;
    for (std::int32_t e = slots_[k].head; e >= 0; e = entries_[std::size_t(e)].next) {
      Measure(entries_[std::size_t(e)].id, point, below);
    }
  }
  // Spheres off the grid are never ruled out: their sizes may not be numbers.
  std::copy_if(everywhere_.begin(), everywhere_.end(), std::back_inserter(found_),
               [below](std::int32_t id) { return id < below; });
  std::sort(found_.begin(), found_.end(), [](std::int32_t a, std::int32_t b) { return a > b; });
  // A moved sphere is named by its old cells too.
  found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
  return found_;
}
