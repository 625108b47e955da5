// The spheres of influence placed so far in the body tree, indexed by where
// they lie: which of them can hold a point, without a look at every one.
#pragma once

#include <cstdint>
#include <vector>

#include "host/api/HostApi.h"

// Spheres are kept on grid levels (cells 16^k wide) whose cell is at least
// as wide as the sphere, so each sphere lies in at most eight cells of its
// level and a point meets one cell per level; the spheres of that cell are
// then measured. A sphere that cannot be placed (not finite, or too large
// for the grid) is measured for every point.
class SphereIndex {
 public:
  // share: a point that the index rules out lies outside the sphere by
  // more than this share of both positions' sizes, which bounds any
  // rounding of the host's distances against the positions' difference.
  // expected: the number of spheres to make room for. room: the share of
  // its margined radius by which each sphere is indexed wider, so that the
  // index still serves once the spheres have moved or grown a little.
  SphereIndex(double share, std::size_t expected, double room = 0.0);

  void Insert(std::int32_t id, const VECTOR3& centre, double radius);
  // Sphere id, inserted before, now at centre with radius: indexed anew
  // (with room) unless what the index holds for it still covers it.
  void Update(std::int32_t id, const VECTOR3& centre, double radius);
  // The ids below `below` of every sphere that may hold the point, in
  // descending order. Each sphere that holds it (radius plus margin) is
  // among them; a point that is not finite gets every one below `below`.
  const std::vector<std::int32_t>& Candidates(const VECTOR3& point, std::int32_t below);

 private:
  struct Cell {
    std::int64_t x, y, z;
    int level;
    bool operator==(const Cell&) const = default;
  };
  struct Slot {
    Cell cell;
    std::int32_t head;  // first entry, -1 for an empty slot
  };
  struct Entry {
    std::int32_t id;
    std::int32_t next;  // next entry of the same cell, -1 at the end
  };
  struct Level {
    int exponent;  // cells are 2^exponent wide
    double scale;  // 2^-exponent
  };
  struct Sphere {
    VECTOR3 centre;
    double radius;    // grown by the share and the room
    bool everywhere;  // off the grid: measured for every point
  };

  // The radius with the margin for the host's rounding at centre.
  double Margined(const VECTOR3& centre, double radius) const;
  // Whether the sphere as it is now lies inside what the index holds for
  // it; spheres off the grid always do.
  bool Covers(std::int32_t id, const VECTOR3& centre, double radius) const;
  void Place(std::int32_t id);  // into the cells of its level, or off the grid
  void Compact();               // every sphere placed anew, old cells dropped
  static std::size_t Hash(const Cell& c);
  void Add(const Cell& c, std::int32_t id);
  void Grow();
  void Measure(std::int32_t id, const VECTOR3& point, std::int32_t below);

  double share_;
  double room_;
  std::vector<Slot> slots_;  // open addressing; size a power of two
  std::size_t used_ = 0;
  std::vector<Entry> entries_;
  std::vector<Level> levels_;             // levels that hold a sphere
  std::vector<Sphere> spheres_;           // by id
  std::vector<std::int32_t> everywhere_;  // spheres off the grid
  std::vector<std::int32_t> all_;         // in the order inserted
  std::vector<std::int32_t> found_;
};
