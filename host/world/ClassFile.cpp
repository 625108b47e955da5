// Vessel class files, one item a line; vectors are x,y,z in the vessel frame
// (x right, y up, z forward), metres.
//   class NAME empty_mass=KG max_propellant=KG [propellant=KG] pmi=X,Y,Z [size=M]
//   thruster pos=X,Y,Z dir=X,Y,Z thrust=N isp=M/S [groups=G,G,...]
//   dock     pos=X,Y,Z dir=X,Y,Z rot=X,Y,Z     (a docking port)
//   child    pos=X,Y,Z dir=X,Y,Z rot=X,Y,Z     (attachment point for a child)
//   parent   pos=X,Y,Z dir=X,Y,Z rot=X,Y,Z     (attachment point to hang on a parent)
// pmi: principal moments of inertia per unit mass (m^2); isp: exhaust
// velocity; groups: the host's thruster group numbers 0..14.
#include "host/world/ClassFile.h"

#include <filesystem>

#include "host/world/LineFields.h"
#include "host/world/World.h"

namespace simhost {
namespace {

const std::vector<std::string> kClassKeys = {"empty_mass", "max_propellant", "propellant", "pmi",
                                             "size"};
const std::vector<std::string> kThrusterKeys = {"pos", "dir", "thrust", "isp", "groups"};
const std::vector<std::string> kPortKeys = {"pos", "dir", "rot"};

// names is the exact number of bare words the line must carry besides its keyword: 1 for a class
// line, 0 for the others. With 0 a mismatch means at least one word is there, so the message can
// quote the first.
bool CheckKeys(const LineFields& f, const std::vector<std::string>& known, size_t names,
               std::string& problem) {
  if (auto key = f.UnknownKey(known)) {
    problem = "unknown field '" + *key + "'";
    return false;
  }
  if (f.Names().size() != names) {
    problem =
        names ? "'" + f.Keyword() + "' needs a name" : "unexpected word '" + f.Names()[0] + "'";
    return false;
  }
  return true;
}

bool ReadPort(const LineFields& f, PortDef& p, std::string& problem) {
  if (!CheckKeys(f, kPortKeys, 0, problem)) return false;
  if (!f.Vector("pos", p.pos, problem) || !f.Vector("dir", p.dir, problem) ||
      !f.Vector("rot", p.rot, problem))
    return false;
  // The cross product is zero both for a zero rot and for one parallel to dir: dir=0,0,1 with
  // rot=0,0,2 is refused. Either would leave the port's roll undefined. rot need not be
  // perpendicular to dir to pass.
  if (Norm(p.dir) == 0 || Norm(Cross(p.dir, p.rot)) == 0) {
    problem = "dir must be non-zero and rot not along it";
    return false;
  }
  return true;
}

// Success is judged by problem being empty at the end, so the caller must pass in an empty string,
// as ReadClassFile does for each line.
bool ReadThruster(const LineFields& f, ThrusterDef& t, std::string& problem) {
  if (!CheckKeys(f, kThrusterKeys, 0, problem)) return false;
  if (!f.Vector("pos", t.pos, problem) || !f.Vector("dir", t.dir, problem) ||
      !f.Number("thrust", t.maxThrust, problem) || !f.Number("isp", t.isp, problem) ||
      !f.Integers("groups", t.groups, problem))
    return false;
  if (Norm(t.dir) == 0)
    problem = "dir must be non-zero";
  else if (t.maxThrust < 0)
    problem = "thrust must not be negative";
  else if (t.isp <= 0)
    problem = "isp must be positive";
  // This loop runs after the checks above and overwrites their message, so the last bad group is
  // the one reported: groups=-2,3,-1 names -1.
  for (int g : t.groups)
    if (g < 0 || g >= kThrusterGroupCount) problem = "group " + std::to_string(g) + " is not 0..14";
  return problem.empty();
}

bool ReadClassLine(const LineFields& f, VesselClass& c, std::string& problem) {
  if (!CheckKeys(f, kClassKeys, 1, problem)) return false;
  c.name = f.Names()[0];
  // The trailing argument is the value for a field left out. For propellant it is -1, which can be
  // told apart from a given 0; size falls back to 1 m.
  if (!f.Number("empty_mass", c.emptyMass, problem) ||
      !f.Number("max_propellant", c.maxPropellant, problem) ||
      !f.Number("propellant", c.propellant, problem, -1.0) || !f.Vector("pmi", c.pmi, problem) ||
      !f.Number("size", c.size, problem, 1.0))
    return false;
  if (c.emptyMass <= 0)
    problem = "empty_mass must be positive";
  else if (c.maxPropellant < 0)
    problem = "max_propellant must not be negative";
  else if (c.pmi.x <= 0 || c.pmi.y <= 0 || c.pmi.z <= 0)
    problem = "pmi must be positive";
  else if (c.size <= 0)
    problem = "size must be positive";
  return problem.empty();
}

}  // namespace

std::optional<VesselClass> ReadClassFile(const std::string& path, const ProblemSink& sink) {
  auto report = [&](int line, const std::string& problem) {
    if (sink) sink(LoadProblem{path, line, problem});
  };
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) {
    report(0, "cannot read the class file");
    return std::nullopt;
  }
  VesselClass cls;
  // sawClass is set even when the class line turns out bad. That line has then been reported
  // itself, and "no class line" would be a false second message.
  bool haveClass = false, sawClass = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    const int lineNo = static_cast<int>(n + 1);
    LineFields f;
    std::string problem;
    bool ok = f.Parse(lines[n], problem);
    const std::string& key = f.Keyword();
    if (ok && key.empty()) continue;
    if (!ok) {
    } else if (key == "class") {
      sawClass = true;
      // Read into a copy so that a line failing halfway leaves cls untouched. The copy starts from
      // cls, not from an empty class, because thrusters and ports may come before the class line
      // and must survive the assignment back.
      VesselClass read = cls;
      // Only a class line that was accepted blocks a later one; after a bad one the next still
      // gets its chance.
      if (haveClass)
        problem = "a second class line", ok = false;
      else if ((ok = ReadClassLine(f, read, problem)))
        cls = read, haveClass = true;
    } else if (key == "thruster") {
      ThrusterDef t;
      if ((ok = ReadThruster(f, t, problem))) cls.thrusters.push_back(t);
    } else if (key == "dock" || key == "child" || key == "parent") {
      PortDef p;
      auto& list = key == "dock"    ? cls.docks
                   : key == "child" ? cls.childAttachments
                                    : cls.parentAttachments;
      if ((ok = ReadPort(f, p, problem))) list.push_back(p);
    } else {
      problem = "unknown keyword '" + key + "'", ok = false;
    }
    if (!ok) report(lineNo, problem);
  }
  if (!haveClass) {
    if (!sawClass) report(0, "no class line");
    return std::nullopt;
  }
  return cls;
}

// The cache is keyed by bare name, and the same name may mean another file in the new directory.
void World::SetClassDirectory(const std::string& dir) {
  classDir_ = dir;
  classes_.clear();
}

// A name with a slash or the .vcl extension is opened as given and read afresh at each call;
// "tug.vcl" is therefore not looked for in the class directory, while "tug" becomes tug.vcl there
// and is cached. Failures are not cached, so the next call tries the file again and reports its
// problems again.
std::optional<VesselClass> World::LoadClass(const std::string& nameOrPath) {
  const bool isPath = nameOrPath.find('/') != std::string::npos ||
                      std::filesystem::path(nameOrPath).extension() == ".vcl";
  if (isPath) return ReadClassFile(nameOrPath, sink_);
  if (auto it = classes_.find(nameOrPath); it != classes_.end()) return it->second;
  const std::string path = (std::filesystem::path(classDir_) / (nameOrPath + ".vcl")).string();
  auto cls = ReadClassFile(path, sink_);
  if (cls) classes_[nameOrPath] = *cls;
  return cls;
}

}  // namespace simhost
