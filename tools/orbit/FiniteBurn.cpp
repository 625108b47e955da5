/*
 * Simulates a constant-thrust burn and searches for the command that makes it meet an aim. A
 * command is a delta-v vector in burn-frame axes: its length sets the burn time and the start
 * before the impulse, its direction is held in the turning frame. Each trial coasts back to the
 * start, integrates the burn and hands the end state to the aim. The sizing loop probes the
 * command's three components, solves a damped least-squares step and keeps it only if the summed
 * squared miss falls.
 */
#include "tools/orbit/FiniteBurn.h"

#include <cmath>

namespace burnwise::orbit {
namespace {

// Integration step of a burn, s: the frame turns by under 3e-4 rad a step
// in low orbit.
constexpr double kBurnStep = 0.25;
constexpr int kSizingRounds = 20;
constexpr double kMatchedSpeed = 1e-7;  // m/s or its equivalent

// Serves both as a state and as its time derivative; in the latter r holds velocity, v
// acceleration and m the mass flow.
struct Point {
  Vec3 r, v;
  double m;
};

// The axes are rebuilt from the intermediate state at each call, so the thrust follows the turning
// frame within a step too.
Point Rate(const Point& p, const Vec3& dir, double mu, const Engine& engine) {
  const double rn = Norm(p.r);
  Vec3 a = p.r * (-mu / (rn * rn * rn));
  if (const auto axes = MakeBurnAxes({p.r, p.v})) {
    a = a + BurnToInertial(*axes, dir) * (engine.thrust / p.m);
  }
  return {p.v, a, -engine.thrust / engine.exhaustVelocity};
}

Point Plus(const Point& p, const Point& k, double h) {
  return {p.r + k.r * h, p.v + k.v * h, p.m + k.m * h};
}

}  // namespace

std::optional<BurnAxes> MakeBurnAxes(const State& s) {
  const double vn = Norm(s.v);
  const Vec3 h = Cross(s.r, s.v);
  const double hn = Norm(h);
  // Written as negated comparisons so that NaN is rejected along with zero speed and purely radial
  // motion, which has no orbit plane.
  if (!(vn > 0) || !(hn > 0) || !std::isfinite(hn)) return std::nullopt;
  const Vec3 prograde = s.v / vn, normal = h / hn;
  return BurnAxes{Cross(prograde, normal), prograde, normal};
}

Vec3 BurnToInertial(const BurnAxes& f, const Vec3& d) {
  return f.outward * d.x + f.prograde * d.y + f.normal * d.z;
}

Vec3 InertialToBurn(const BurnAxes& f, const Vec3& v) {
  return {Dot(v, f.outward), Dot(v, f.prograde), Dot(v, f.normal)};
}

// From the rocket equation, with expm1 keeping precision for tiny burns. For 1000 kg, 10000 N and
// 3000 m/s exhaust, a delta-v of 3000 m/s takes about 190 s, not the 300 s of a constant mass.
double BurnSeconds(const Engine& engine, double mass, double deltaV) {
  return mass * -std::expm1(-deltaV / engine.exhaustVelocity) * engine.exhaustVelocity /
         engine.thrust;
}

FlownBurn FlyBurn(const State& s, double mass, const Vec3& dir, double seconds, double mu,
                  const Engine& engine) {
  Point p{s.r, s.v, mass};
  // Rounding up keeps the step at or below kBurnStep and lands exactly on the end: 10.1 s becomes
  // 41 steps of about 0.246 s. The minimum of one avoids dividing by zero for an empty burn.
  const int steps = std::max(1, static_cast<int>(std::ceil(seconds / kBurnStep)));
  const double h = seconds / steps;
  // Classic fourth-order Runge-Kutta: two midpoint slopes weighted double against those at the
  // ends.
  for (int k = 0; k < steps; ++k) {
    const Point k1 = Rate(p, dir, mu, engine);
    const Point k2 = Rate(Plus(p, k1, h / 2), dir, mu, engine);
    const Point k3 = Rate(Plus(p, k2, h / 2), dir, mu, engine);
    const Point k4 = Rate(Plus(p, k3, h), dir, mu, engine);
    p = {p.r + (k1.r + k2.r * 2 + k3.r * 2 + k4.r) * (h / 6),
         p.v + (k1.v + k2.v * 2 + k3.v * 2 + k4.v) * (h / 6),
         p.m + (k1.m + k2.m * 2 + k3.m * 2 + k4.m) * (h / 6)};
  }
  return {{p.r, p.v}, p.m};
}

// Only the velocity is compared; the position offset left by a long burn is not part of the miss.
BurnAim MatchImpulse(const State& s, const Vec3& dv, double mu) {
  const Vec3 wanted = s.v + dv;
  return [wanted, mu](const State& end, double after) -> std::vector<double> {
    const auto back = Propagate(end, mu, -after);
    if (!back) return {NAN, NAN, NAN};
    const Vec3 d = back->v - wanted;
    return {d.x, d.y, d.z};
  };
}

namespace {

struct Trial {
  SizedBurn burn;
  std::vector<double> miss;
  double cost = NAN;
};

Trial Fly(const State& s, double mass, const Vec3& command, double mu, const Engine& engine,
          const BurnAim& aim) {
  Trial t;
  SizedBurn& b = t.burn;
  b.deltaV = Norm(command);
  b.dir = command / b.deltaV;
  // Half the delta-v takes more than half the time, since the vessel is heavier at first: in a 190
  // s burn of 3000 m/s with 3000 m/s exhaust, the lead is about 118 s.
  b.leadSeconds = BurnSeconds(engine, mass, b.deltaV / 2);
  b.seconds = BurnSeconds(engine, mass, b.deltaV);
  const auto start = Propagate(s, mu, -b.leadSeconds);
  // Leaves miss empty and cost NaN, which the sizing loop uses to turn the trial down.
  if (!start) return t;
  const FlownBurn flown = FlyBurn(*start, mass, b.dir, b.seconds, mu, engine);
  b.end = flown.end;
  b.massEnd = flown.massEnd;
  t.miss = aim(flown.end, b.seconds - b.leadSeconds);
  t.cost = 0;
  for (double m : t.miss) t.cost += m * m;
  b.residual = std::sqrt(t.cost);
  return t;
}

// Solves the 3x3 system A x = b by Cramer's rule; false when singular.
bool Solve3(const double A[3][3], const double b[3], double x[3]) {
  auto det = [](const double M[3][3]) {
    return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
           M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
           M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
  };
  const double d = det(A);
  // The negated test also catches a NaN determinant, as arises when a probe's miss is NaN.
  if (!(std::fabs(d) > 0) || !std::isfinite(d)) return false;
  for (int c = 0; c < 3; ++c) {
    double M[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) M[i][j] = j == c ? b[i] : A[i][j];
    }
    x[c] = det(M) / d;
  }
  return true;
}

constexpr double kProbe = 1e-3;         // m/s, finite-difference step of the command
constexpr double kLeastDamping = 1e-9;  // of the normal matrix's trace
constexpr int kDampingTries = 8;

}  // namespace

// Without a burn frame or a delta-v it returns a default SizedBurn, whose deltaV and residual are
// both 0.
SizedBurn SizeFiniteBurn(const State& s, double mass, const Vec3& dv, double mu,
                         const Engine& engine, const BurnAim& aim) {
  const auto axes = MakeBurnAxes(s);
  if (!axes || !(Norm(dv) > 0)) return {};
  Vec3 command = InertialToBurn(*axes, dv);
  Trial best = Fly(s, mass, command, mu, engine, aim);
  double damping = kLeastDamping;
  auto trace = [](const double M[3][3]) { return M[0][0] + M[1][1] + M[2][2] + 1e-300; };
  // A NaN residual fails this test too, so the first trial is then returned as it is.
  for (int round = 0; round < kSizingRounds && best.burn.residual > kMatchedSpeed; ++round) {
    // Jacobian of the miss by forward differences in each command axis.
    const size_t n = best.miss.size();
    const Vec3 probes[3] = {{kProbe, 0, 0}, {0, kProbe, 0}, {0, 0, kProbe}};
    std::vector<std::vector<double>> J(n, std::vector<double>(3));
    for (int k = 0; k < 3; ++k) {
      const Trial p = Fly(s, mass, command + probes[k], mu, engine, aim);
      // A probe that could not be flown has no misses to difference, so the best burn so far
      // stands.
      if (p.miss.size() != n) return best.burn;
      for (size_t i = 0; i < n; ++i) J[i][k] = (p.miss[i] - best.miss[i]) / kProbe;
    }
    // Normal equations of the least-squares step, which reduce any number of misses to a 3x3
    // system.
    double JtJ[3][3] = {}, b[3] = {};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        for (size_t i = 0; i < n; ++i) JtJ[r][c] += J[i][r] * J[i][c];
      }
      for (size_t i = 0; i < n; ++i) b[r] -= J[i][r] * best.miss[i];
    }
    // Levenberg-Marquardt: a direction the aim does not care about has a
    // column of rounding noise, which the damping keeps from steering.
    bool improved = false;
    // Damping grows tenfold after every try, the successful one included; more damping means a
    // shorter step, closer to steepest descent.
    for (int tries = 0; tries < kDampingTries && !improved; ++tries, damping *= 10) {
      double A[3][3], x[3];
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) A[r][c] = JtJ[r][c] + (r == c ? damping * trace(JtJ) : 0);
      }
      if (!Solve3(A, b, x)) continue;
      const Trial next = Fly(s, mass, command + Vec3{x[0], x[1], x[2]}, mu, engine, aim);
      if (next.cost < best.cost) {
        command = command + Vec3{x[0], x[1], x[2]};
        best = next;
        improved = true;
      }
    }
    if (!improved) break;
    // Undoes the loop's last tenfold growth and eases off by ten more: success at 1e-6 leaves
    // 1e-5, and the next round starts at 1e-7.
    damping = std::max(damping / 100, kLeastDamping);
  }
  // The rounds may run out or stall before the aim is met; residual tells how much is left.
  return best.burn;
}

}  // namespace burnwise::orbit
