// The two-digit codes of the link's messages: the one table the worker's
// dispatch, the post-step's answers and the code in front of each answer
// are read from. A request's code is also its answer's.
#pragma once

#include <cstdint>

// In a namespace of its own: the host's headers declare a global class
// Vessel, which a global enumerator of that name would collide with. The
// code is written MessageCode::Vessel; the other enumerators stay global.
namespace message_code {
enum MessageCode : std::int32_t {
  None = 0,             // no request pending
  CelestialBodies = 1,  // request: the tree of bodies
  Vessel = 2,           // request: the focus vessel
  PlanUpload = 3,       // upload: a new maneuver plan
  ManeuverPlan = 4,     // request: the stored plan
  TargetUpload = 5,     // upload: a new target list
  TargetList = 6,       // request: the stored targets
};
}  // namespace message_code
using message_code::CelestialBodies;
using message_code::ManeuverPlan;
using message_code::MessageCode;
using message_code::None;
using message_code::PlanUpload;
using message_code::TargetList;
using message_code::TargetUpload;
