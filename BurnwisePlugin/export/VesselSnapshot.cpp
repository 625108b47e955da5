#include "export/VesselSnapshot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/BurnwiseCore.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Docked neighbours of v other than from, each followed on. visited holds
// every vessel already counted (and the top vessel), so that a closed ring
// of docked vessels ends; in chains and trees nothing is reached twice.
double DockedMassWalk(const VESSEL& v, const VESSEL* from, std::vector<const VESSEL*>& visited) {
  double total = 0.0;
  UINT i = 0;
  for (DOCKHANDLE h = v.GetDockHandle(i); h != nullptr; h = v.GetDockHandle(i)) {
    ++i;
    OBJHANDLE s = v.GetDockStatus(h);
    if (s == nullptr) continue;
    const VESSEL* w = oapiGetVesselInterface(s);
    if (w == nullptr || w == from) continue;
    if (std::find(visited.begin(), visited.end(), w) != visited.end()) continue;
    visited.push_back(w);
    total = (w->GetMass() + DockedMassWalk(*w, &v, visited)) + total;
  }
  return total;
}

// Index of ref in the host's body list, or the number of bodies when it is
// not there. The count is asked again on each step, as the list is read.
std::int32_t BodyIndex(OBJHANDLE ref) {
  std::int32_t k = 0;
  while (static_cast<DWORD>(k) < oapiGetGbodyCount() && oapiGetGbodyByIndex(k) != ref) ++k;
  return k;
}

}  // namespace

MainEngines MainEngineGroup(const VESSEL& v) {
  MainEngines out;
  // The group's exhaust velocity is its total thrust over its total
  // propellant flow, F / (F / isp) summed over the thrusters: what the
  // rocket equation needs for engines that burn together. Thrusters without
  // thrust or exhaust velocity add no flow and stand out of that ratio.
  double flowingThrust = 0.0;
  double flow = 0.0;  // kg/s
  bool oneIsp = true;
  const DWORD n = v.GetGroupThrusterCount(THGROUP_MAIN);
  for (DWORD i = 0; i < n; ++i) {
    THRUSTER_HANDLE t = v.GetGroupThruster(THGROUP_MAIN, i);
    const double thrust = v.GetThrusterMax0(t);
    const double isp = v.GetThrusterIsp0(t);
    out.thrust += thrust;
    if (i == 0) {
      out.isp = isp;
    } else if (isp != out.isp) {
      oneIsp = false;
    }
    if (thrust > 0.0 && isp > 0.0) {
      flowingThrust += thrust;
      flow += thrust / isp;
    }
  }
  // Engines of one exhaust velocity keep it exactly, without rounding.
  if (!oneIsp && flow > 0.0 && std::isfinite(flowingThrust / flow)) out.isp = flowingThrust / flow;
  return out;
}

double DockedMass(const VESSEL& v, const VESSEL* from) {
  std::vector<const VESSEL*> visited{&v};
  return DockedMassWalk(v, from, visited);
}

double AttachedMass(const VESSEL& v) {
  double total = 0.0;
  DWORD j = 0;
  for (ATTACHMENTHANDLE h = v.GetAttachmentHandle(false, j); h != nullptr;
       h = v.GetAttachmentHandle(false, j)) {
    ++j;
    OBJHANDLE s = v.GetAttachmentStatus(h);
    if (s == nullptr) continue;
    const VESSEL* w = oapiGetVesselInterface(s);
    if (w == nullptr) continue;
    total = (AttachedMass(*w) + w->GetMass()) + total;
  }
  return total;
}

bool TakeVesselSnapshot(BurnwiseCore& core, double mjd, VesselData& data) {
  VESSEL* focus = oapiGetFocusInterface();
  if (focus == nullptr) return false;
  core.BindVessel(focus);

  data.name = focus->GetName();
  data.emptyMass = (focus->GetEmptyMass() + DockedMass(*focus, nullptr)) + AttachedMass(*focus);
  data.fuelMass = focus->GetMass() - focus->GetEmptyMass();

  const MainEngines main = MainEngineGroup(*focus);
  data.mainEngineThrust = main.thrust;
  data.mainEngineISP = main.isp;

  OBJHANDLE ref = focus->GetGravityRef();
  VECTOR3 p{0, 0, 0};
  VECTOR3 v{0, 0, 0};
  focus->GetRelativePos(ref, p);
  focus->GetRelativeVel(ref, v);
  data.initialPosition = {p.x, p.z, p.y};
  data.initialVelocity = {v.x, v.z, v.y};

  data.epoch = mjd * kSecondsPerDay;
  data.celBodyId = BodyIndex(ref);
  return true;
}

XmlNode* VesselDataElement(const VesselData& data, XmlDocument& doc) {
  XmlNode* root = doc.allocate_node(rapidxml::node_element, "VesselData");
  root->append_node(doc.allocate_node(rapidxml::node_element, "name", data.name ? data.name : ""));
  root->append_node(NumberElement(doc, "emptyMass", data.emptyMass));
  root->append_node(NumberElement(doc, "fuelMass", data.fuelMass));
  root->append_node(NumberElement(doc, "mainEngineISP", data.mainEngineISP));
  root->append_node(NumberElement(doc, "mainEngineThrust", data.mainEngineThrust));
  root->append_node(VectorElement(doc, "initialPosition", data.initialPosition));
  root->append_node(VectorElement(doc, "initialVelocity", data.initialVelocity));
  root->append_node(NumberElement(doc, "epoch", data.epoch));
  root->append_node(IntegerElement(doc, "celBodyId", data.celBodyId));
  return root;
}
