// Rotation helpers of the world: orthonormalising, the frame spanned by a
// port's direction and "up", inverting inertia tensors.
#pragma once

#include "host/world/Vec3.h"

namespace simhost {

// Nearest proper rotation by Gram-Schmidt on the columns (x, then y).
Mat3 Orthonormalised(const Mat3& m);

// Columns (dir, up, dir x up) of a unit direction and a unit up.
Mat3 PortFrame(const Vec3& dir, const Vec3& up);

// Inverse of a symmetric positive-definite 3x3 (inertia tensors).
Mat3 InverseSymmetric(const Mat3& m);

}  // namespace simhost
