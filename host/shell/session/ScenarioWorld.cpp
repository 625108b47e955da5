/*
 * Turns parsed scenario data into a running world and a running world back into scenario data. A
 * run first checks that the needed files exist, then builds the vessels and their joins, then
 * passes each module block to its module, which must be loaded by then. Capturing goes the other
 * way, reading the same state through the host and asking the loaded modules for their lines.
 * Vessels refer to each other by name in the data, so joins and focus are resolved by lookup in
 * the world. Problems met while building are logged and the rest goes on.
 */
#include "host/shell/session/ScenarioWorld.h"

#include <exception>
#include <filesystem>

#include "host/shell/api/Log.h"
#include "host/shell/api/ModuleRegistry.h"
#include "host/shell/api/ScenarioHandles.h"

namespace simhost {
namespace {

namespace fs = std::filesystem;

// Appended to the CLASS value: Generic is looked for as Generic.vcl in the class folder.
constexpr char kClassExtension[] = ".vcl";

// The line number is given as 0 because the parsed data no longer knows which line an item came
// from.
void Problem(const std::string& file, const std::string& what) {
  WriteLogLine(FormatProblem(LoadProblem{file, 0, what}));
}

}  // namespace

// An empty system name is not checked; RunSession puts in its default before calling. A class used
// by two vessels is listed twice when its file is missing.
std::vector<std::string> MissingScenarioFiles(const ScenarioData& data,
                                              const std::string& configDir,
                                              const std::string& classDir) {
  std::vector<std::string> missing;
  if (!data.system.empty()) {
    fs::path sys = fs::path(configDir) / data.system;
    if (!fs::is_regular_file(sys)) missing.push_back("system file " + sys.string());
  }
  for (const auto& v : data.vessels) {
    fs::path cls = fs::path(classDir) / (v.className + kClassExtension);
    if (!fs::is_regular_file(cls)) missing.push_back("class file " + cls.string());
  }
  return missing;
}

// Works in two passes, vessels first and joins second. LoadClass gets only a class name, so the
// world's class directory must be set before this call.
void BuildScenarioWorld(HostState& host, const ScenarioData& data, const std::string& file) {
  World& w = host.world;
  if (data.mjd) w.SetMjd(*data.mjd);
  for (const auto& sv : data.vessels) {
    auto cls = w.LoadClass(sv.className);
    if (!cls) {
      Problem(file, "vessel " + sv.name + ": unknown class " + sv.className + "; left out");
      continue;
    }
    // Has to precede CreateVessel, which takes the class. Without a PROPELLANT value the class
    // keeps its own amount.
    if (sv.propellant) cls->propellant = *sv.propellant;
    Refusal why;
    Vessel* v = w.CreateVessel(sv.name, *cls, &why);
    if (v == nullptr) {
      Problem(file, "vessel " + sv.name + " left out: " + why);
      continue;
    }
    // A null ref means the state is global. An empty REF gets there silently, an unknown one with
    // a report.
    const Object* ref = sv.ref.empty() ? nullptr : w.FindBody(sv.ref);
    if (!sv.ref.empty() && ref == nullptr) {
      Problem(file, "vessel " + sv.name + ": unknown body " + sv.ref + "; state taken as global");
    }
    w.SetState(*v, ref, FromApi(sv.rpos), FromApi(sv.rvel));
    w.SetAttitude(*v, FromApi(sv.rotation), FromApi(sv.angularVel));
    for (const auto& [group, level] : sv.groupLevels) {
      // A group number at or above the count is dropped without a report.
      if (group < kThrusterGroupCount) v->SetGroupLevel(group, level);
    }
  }
  // Joins come after every vessel exists: they may name later vessels.
  for (const auto& sv : data.vessels) {
    Vessel* v = w.FindVessel(sv.name);
    // The vessel was left out in the first pass and reported there.
    if (v == nullptr) continue;
    for (const auto& d : sv.docks) {
      Vessel* other = w.FindVessel(d.other);
      if (other == nullptr) {
        Problem(file, "vessel " + sv.name + ": dock with unknown vessel " + d.other);
        continue;
      }
      DockPort* mine = v->DockAt(size_t(d.port));
      // A dock may be listed by both partners. If A has already docked with B, B's own entry finds
      // A at its port and is passed over instead of being refused as a second dock.
      if (mine != nullptr && mine->mate != nullptr && mine->mate->owner == other) continue;
      Refusal why;
      if (d.port < 0 || d.otherPort < 0 ||
          !w.Dock(*v, size_t(d.port), *other, size_t(d.otherPort), &why)) {
        Problem(file, "vessel " + sv.name + ": cannot dock " + d.other + ": " + why);
      }
    }
    for (const auto& a : sv.attachments) {
      Vessel* child = w.FindVessel(a.child);
      if (child == nullptr) {
        Problem(file, "vessel " + sv.name + ": attachment of unknown vessel " + a.child);
        continue;
      }
      Refusal why;
      // The sign tests stand before the casts: size_t(-1) would be a huge index, and the short
      // circuit keeps Attach from being called with it.
      if (a.point < 0 || a.childPoint < 0 ||
          !w.Attach(*v, size_t(a.point), *child, size_t(a.childPoint), &why)) {
        Problem(file, "vessel " + sv.name + ": cannot attach " + a.child + ": " + why);
      }
    }
  }
  Vessel* focus = data.focus.empty() ? nullptr : w.FindVessel(data.focus);
  if (!data.focus.empty() && focus == nullptr) {
    Problem(file, "focus vessel " + data.focus + " does not exist");
  }
  // A missing or unknown focus falls back to the first vessel; in a world without vessels the
  // focus is set to null.
  if (focus == nullptr && w.VesselCount() > 0) focus = w.VesselAt(0);
  SetFocusVessel(host, focus);
}

void LoadModuleBlocks(const ScenarioData& data) {
  for (const auto& block : data.moduleBlocks) {
    const LoadedModule* m = FindLoadedModule(block.module);
    if (m == nullptr) {
      WriteLogLine("simhost: scenario block of module " + block.module + " which is not loaded");
      continue;
    }
    if (m->loadState == nullptr) continue;
    // Lives for this iteration only, so the handle is good just for the duration of the call.
    ScenarioBlockHandle file(block.lines);
    try {
      m->loadState(file.Handle());
    } catch (...) {
      WriteLogLine("simhost: opcLoadState of " + block.module + " failed");
    }
  }
}

ScenarioData CaptureScenario(HostState& host, const std::string& system) {
  World& w = host.world;
  ScenarioData data;
  data.system = system;
  data.mjd = w.Mjd();
  if (host.focus != nullptr) data.focus = host.focus->Name();
  for (size_t i = 0; i < w.VesselCount(); ++i) {
    Vessel* v = w.VesselAt(i);
    ScenarioVessel sv;
    sv.name = v->Name();
    sv.className = v->ClassName();
    // The body is chosen from the present state, so it can differ from the REF the scenario was
    // loaded with. With no such body, ref stays empty and the global state is stored, which
    // BuildScenarioWorld reads back as global.
    const Body* ref = w.GravityRef(*v);
    if (ref != nullptr) sv.ref = ref->Name();
    sv.rpos = ToApi(ref ? w.RelativePos(*v, *ref) : v->GlobalPos());
    sv.rvel = ToApi(ref ? w.RelativeVel(*v, *ref) : v->GlobalVel());
    sv.rotation = ToApi(v->Rotation());
    sv.angularVel = ToApi(v->AngularVel());
    sv.propellant = v->Propellant();
    for (int g = 0; g < kThrusterGroupCount; ++g) {
      // Empty groups and zero levels are omitted, and loading then leaves those groups unset.
      if (!v->Group(g).empty() && v->GroupLevel(g) != 0)
        sv.groupLevels.emplace_back(g, v->GroupLevel(g));
    }
    // Each dock is written once, by the vessel listed first.
    for (size_t p = 0; p < v->DockCount(); ++p) {
      DockPort* port = v->DockAt(p);
      if (port->mate == nullptr) continue;
      Vessel* other = port->mate->owner;
      size_t otherIndex = 0, mineIndex = i;
      for (size_t k = 0; k < w.VesselCount(); ++k) {
        if (w.VesselAt(k) == other) otherIndex = k;
      }
      // With vessels 0 and 2 docked, i = 0 finds otherIndex 2 and writes the dock; i = 2 finds
      // otherIndex 0 and skips it.
      if (otherIndex < mineIndex) continue;
      for (size_t q = 0; q < other->DockCount(); ++q) {
        // The mate is known by pointer only, so its port number is found as its position among the
        // other vessel's ports.
        if (other->DockAt(q) == port->mate) sv.docks.push_back({int(p), int(q), other->Name()});
      }
    }
    // Only the parent's side (false) is walked, so an attachment is written once, by the parent;
    // the child's point number comes from its own list (true).
    for (size_t p = 0; p < v->AttachmentCount(false); ++p) {
      Attachment* point = v->AttachmentAt(false, p);
      if (point->peer == nullptr) continue;
      Vessel* child = point->peer->owner;
      for (size_t q = 0; q < child->AttachmentCount(true); ++q) {
        if (child->AttachmentAt(true, q) == point->peer) {
          sv.attachments.push_back({int(p), int(q), child->Name()});
        }
      }
    }
    data.vessels.push_back(std::move(sv));
  }
  for (const auto& m : LoadedModules()) {
    if (m.saveState == nullptr) continue;
    ScenarioBlockHandle file;
    try {
      m.saveState(file.Handle());
    } catch (...) {
      WriteLogLine("simhost: opcSaveState of " + m.name + " failed");
    }
    // Added even when saveState threw, with whatever lines the handle object holds by then.
    data.moduleBlocks.push_back({m.name, file.Lines()});
  }
  return data;
}

}  // namespace simhost
