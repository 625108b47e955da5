/*
 * Reads scenario text into a ScenarioData and writes one back as text in the same form. The parser
 * takes one line at a time and keeps the open block between calls; that block decides whether a
 * line is kept as text, read as a key with a value, or refused. A vessel is gathered apart and
 * joins the data only when its block ends, so the parser's closing call must come after the last
 * line. Bad input is reported to the sink with its line number, and reading goes on.
 */
#include "host/shell/session/ScenarioFile.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace simhost {
namespace {

std::string TrimLeft(const std::string& s) {
  size_t i = s.find_first_not_of(" \t");
  return i == std::string::npos ? std::string() : s.substr(i);
}

std::string Trim(const std::string& s) {
  std::string t = TrimLeft(s);
  size_t j = t.find_last_not_of(" \t");
  return j == std::string::npos ? std::string() : t.substr(0, j + 1);
}

// Splits "KEY rest" at the first blank.
std::pair<std::string, std::string> SplitKey(const std::string& line) {
  // Blanks around the value are trimmed off, those inside it stay: "SHIP  Big Ship " gives "SHIP"
  // and "Big Ship".
  size_t sp = line.find_first_of(" \t");
  if (sp == std::string::npos) return {line, {}};
  return {line.substr(0, sp), Trim(line.substr(sp + 1))};
}

// Exactly n finite numbers separated by blanks.
bool Numbers(const std::string& text, size_t n, double* out) {
  std::istringstream in(text);
  std::string word;
  size_t k = 0;
  while (in >> word) {
    // One word too many is refused before it could be written past the end of out.
    if (k == n) return false;
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    // The whole word must be used up, so "1.5x" fails; the last test refuses "nan", "inf" and
    // numbers too large for a double.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    out[k++] = v;
  }
  return k == n;
}

bool Integer(const std::string& word, int* out) {
  // from_chars takes neither leading blanks nor a plus sign and reports an overflow; the second
  // test refuses digits with something after them.
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return ec == std::errc() && p == word.data() + word.size();
}

// "a b Name with blanks" into two integers and the rest.
bool TwoIntsAndName(const std::string& text, int* a, int* b, std::string* name) {
  // "0 1 Space Station" gives 0, then 1, then "Space Station"; the name comes last because it may
  // hold blanks.
  auto [first, rest] = SplitKey(text);
  auto [second, tail] = SplitKey(rest);
  if (!Integer(first, a) || !Integer(second, b) || tail.empty()) return false;
  *name = tail;
  return true;
}

// A line quoted in a report: its first bytes only, so that a huge line
// cannot make a huge log line.
constexpr size_t kQuotedBytes = 200;

std::string Quoted(const std::string& text) { return text.substr(0, kQuotedBytes); }

enum class Block { None, Desc, Environment, Focus, Vessel, Module };

class Parser {
 public:
  Parser(const std::string& file, const ProblemSink& sink) : file_(file), sink_(sink) {}

  void Line(const std::string& raw, int number) {
    line_ = number;
    std::string text = raw;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string item = TrimLeft(text);
    // Module lines are kept before comments and empty lines are sorted out below, so both stay in
    // the module's block. "END x" is kept too, since only END alone closes it.
    if (block_ == Block::Module && Trim(item) != "END" && item.rfind("BEGIN_", 0) != 0) {
      data_.moduleBlocks.back().lines.push_back(item);
      return;
    }
    // A description line that begins a block means the description has no
    // END: it is reported below, and the block is read, not swallowed.
    if (block_ == Block::Desc && item.rfind("BEGIN_", 0) != 0) {
      if (Trim(item) == "END") {
        block_ = Block::None;
      } else {
        data_.description.push_back(item);
      }
      return;
    }
    const std::string trimmed = Trim(item);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') return;
    auto [key, value] = SplitKey(trimmed);
    if (block_ != Block::None && key.rfind("BEGIN_", 0) == 0) {
      // A block without END ends at the next block, which is read as such:
      // otherwise a module would get (and the world lose) a vessel.
      Problem("block " + Quoted(blockName_) + " has no END; it ends before this line");
      // Leaves no block open, so the same line goes on to Begin; a vessel cut short is still kept
      // if it has a class.
      EndBlock();
    }
    if (block_ == Block::None) return Begin(key, value);
    if (key == "END") {
      EndBlock();
      return;
    }
    switch (block_) {
      case Block::Environment:
        return Environment(key, value);
      case Block::Focus:
        return Focus(key, value);
      case Block::Vessel:
        return Vessel(key, value);
      default:
        return;
    }
  }

  ScenarioData Finish() {
    if (block_ != Block::None) Problem("block not closed with END at the end of the file");
    // Only a vessel waits for its block's end; the other kinds have stored their lines as they
    // came.
    if (block_ == Block::Vessel) EndBlock();
    return std::move(data_);
  }

 private:
  void Problem(const std::string& what) {
    if (sink_) sink_(LoadProblem{file_, line_, what});
  }

  void Begin(const std::string& key, const std::string& value) {
    // The size test refuses a bare BEGIN_, which has no block name after its six characters.
    if (key.rfind("BEGIN_", 0) != 0 || key.size() == 6) {
      Problem("expected BEGIN_<block>, found \"" + Quoted(key) + "\"");
      return;
    }
    const std::string name = key.substr(6);
    blockName_ = value.empty() ? key : key + " " + value;
    if (name == "DESC") {
      block_ = Block::Desc;
    } else if (name == "ENVIRONMENT") {
      block_ = Block::Environment;
    } else if (name == "FOCUS") {
      block_ = Block::Focus;
    } else if (name == "VESSEL") {
      if (value.empty()) {
        Problem("vessel block without a name");
        block_ = Block::Vessel;
        // The block is entered all the same, so that its items are passed over in silence up to
        // END instead of each being reported as a missing BEGIN_.
        skipVessel_ = true;
        return;
      }
      vessel_ = ScenarioVessel{};
      vessel_.name = value;
      skipVessel_ = false;
      block_ = Block::Vessel;
    } else {
      // Any other name is taken as a module's and stored without BEGIN_; the lines that follow go
      // to this last entry.
      data_.moduleBlocks.push_back({name, {}});
      block_ = Block::Module;
    }
  }

  void EndBlock() {
    if (block_ == Block::Vessel && !skipVessel_) {
      if (vessel_.className.empty()) {
        Problem("vessel \"" + Quoted(vessel_.name) + "\" has no CLASS; left out");
      } else {
        data_.vessels.push_back(vessel_);
      }
    }
    block_ = Block::None;
  }

  void Environment(const std::string& key, const std::string& value) {
    double v;
    if (key == "SYSTEM" && !value.empty()) {
      data_.system = value;
    } else if (key == "MJD" && Numbers(value, 1, &v)) {
      data_.mjd = v;
    } else {
      Problem("bad environment line \"" + Quoted(key + (value.empty() ? "" : " " + value)) + "\"");
    }
  }

  void Focus(const std::string& key, const std::string& value) {
    if (key == "SHIP" && !value.empty()) {
      data_.focus = value;
    } else {
      Problem("bad focus line \"" + Quoted(key) + "\"");
    }
  }

  void Vessel(const std::string& key, const std::string& value) {
    if (skipVessel_) return;
    ScenarioVessel& v = vessel_;
    // Values are read into this buffer first, so a bad line such as "RPOS 1 2" leaves the vessel's
    // earlier value alone. Nine is the most an item holds, for ROT.
    double n[9];
    bool ok = true;
    if (key == "CLASS" || key == "REF") {
      ok = !value.empty();
      if (ok) (key == "CLASS" ? v.className : v.ref) = value;
    } else if (key == "RPOS" || key == "RVEL" || key == "AVEL") {
      ok = Numbers(value, 3, n);
      if (ok) (key == "RPOS" ? v.rpos : key == "RVEL" ? v.rvel : v.angularVel) = {n[0], n[1], n[2]};
    } else if (key == "ROT") {
      ok = Numbers(value, 9, n);
      if (ok) v.rotation = {n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]};
    } else if (key == "PROPELLANT") {
      ok = Numbers(value, 1, n) && n[0] >= 0;
      if (ok) v.propellant = n[0];
    } else if (key == "THLEVEL") {
      auto [g, level] = SplitKey(value);
      int group = 0;
      // "0 0.75" passes as group 0 at level 0.75; "0 1.5" is reported, as a level runs from 0 to
      // 1.
      ok = Integer(g, &group) && group >= 0 && Numbers(level, 1, n) && n[0] >= 0 && n[0] <= 1;
      // Appended, like docks and attachments, so a repeated group gives two entries; a repeated
      // single value replaces the one before.
      if (ok) v.groupLevels.emplace_back(group, n[0]);
    } else if (key == "DOCK") {
      ScenarioVessel::Dock d;
      ok = TwoIntsAndName(value, &d.port, &d.otherPort, &d.other);
      if (ok) v.docks.push_back(d);
    } else if (key == "ATTACH") {
      ScenarioVessel::Attachment a;
      ok = TwoIntsAndName(value, &a.point, &a.childPoint, &a.child);
      if (ok) v.attachments.push_back(a);
    } else {
      Problem("unknown vessel item \"" + Quoted(key) + "\"");
      return;
    }
    if (!ok) Problem("bad value for " + key + ": \"" + Quoted(value) + "\"");
  }

  std::string file_;
  // A reference, so the sink must outlive the parser; it may be empty, and then problems go
  // unreported.
  const ProblemSink& sink_;
  int line_ = 0;
  Block block_ = Block::None;
  std::string blockName_;  // "BEGIN_VESSEL Explorer", as the block began
  // True inside a vessel block without a name, whose items are never stored.
  bool skipVessel_ = false;
  ScenarioVessel vessel_;
  ScenarioData data_;
};

}  // namespace

std::string FormatNumber(double v) {
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.1 is "0.1".
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

ScenarioData ParseScenario(const std::string& text, const std::string& file,
                           const ProblemSink& problem) {
  Parser parser(file, problem);
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) parser.Line(line, ++number);
  return parser.Finish();
}

std::optional<ScenarioData> ReadScenarioFile(const std::string& path, const ProblemSink& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return ParseScenario(text.str(), path, problem);
}

std::string FormatScenario(const ScenarioData& d) {
  std::ostringstream out;
  auto vec = [](const VECTOR3& v) {
    return FormatNumber(v.x) + " " + FormatNumber(v.y) + " " + FormatNumber(v.z);
  };
  if (!d.description.empty()) {
    out << "BEGIN_DESC\n";
    for (const auto& l : d.description) out << l << '\n';
    out << "END\n\n";
  }
  out << "BEGIN_ENVIRONMENT\n";
  if (!d.system.empty()) out << "  SYSTEM " << d.system << '\n';
  // Tested for presence, not value: an mjd of 0 is written, and a missing one stays missing when
  // read back.
  if (d.mjd) out << "  MJD " << FormatNumber(*d.mjd) << '\n';
  out << "END\n\n";
  if (!d.focus.empty()) out << "BEGIN_FOCUS\n  SHIP " << d.focus << "\nEND\n\n";
  for (const auto& v : d.vessels) {
    out << "BEGIN_VESSEL " << v.name << '\n';
    out << "  CLASS " << v.className << '\n';
    if (!v.ref.empty()) out << "  REF " << v.ref << '\n';
    out << "  RPOS " << vec(v.rpos) << '\n';
    out << "  RVEL " << vec(v.rvel) << '\n';
    const MATRIX3& r = v.rotation;
    out << "  ROT";
    for (double x : {r.m11, r.m12, r.m13, r.m21, r.m22, r.m23, r.m31, r.m32, r.m33}) {
      out << ' ' << FormatNumber(x);
    }
    out << '\n';
    out << "  AVEL " << vec(v.angularVel) << '\n';
    if (v.propellant) out << "  PROPELLANT " << FormatNumber(*v.propellant) << '\n';
    for (const auto& [g, level] : v.groupLevels) {
      out << "  THLEVEL " << g << ' ' << FormatNumber(level) << '\n';
    }
    for (const auto& k : v.docks)
      out << "  DOCK " << k.port << ' ' << k.otherPort << ' ' << k.other << '\n';
    for (const auto& a : v.attachments) {
      out << "  ATTACH " << a.point << ' ' << a.childPoint << ' ' << a.child << '\n';
    }
    out << "END\n\n";
  }
  for (const auto& b : d.moduleBlocks) {
    out << "BEGIN_" << b.module << '\n';
    // The indent is lost again in reading, which strips leading blanks from each module line.
    for (const auto& l : b.lines) out << "  " << l << '\n';
    out << "END\n\n";
  }
  return out.str();
}

bool WriteScenarioFile(const std::string& path, const ScenarioData& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << FormatScenario(data);
  // The flush brings out a write that fails late, such as on a full disk, and an earlier failure
  // shows here too.
  return bool(out.flush());
}

}  // namespace simhost
