#include "scenario/ScenarioState.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/BurnwiseCore.h"
#include "core/Guarded.h"
#include "core/HostText.h"
#include "link/NumberReader.h"
#include "link/Utf8.h"

namespace {

constexpr char kVesselKey[] = "VESSEL";
constexpr char kManeuverKey[] = "MANEUVER";
constexpr char kTargetsKey[] = "TARGETS";
constexpr char kManeuverFormat[] = "%.8lf %.8lf \"%s\" %.16lf %.16lf %.16lf %lf";
// The host's body names fit 49 characters; a longer quoted name is no
// name the host could have saved.
constexpr std::size_t kBodyNameSize = 50;

constexpr char kBadManeuver[] = "Burnwise Error: scenario line skipped, not a maneuver: ";
// A skipped line is logged as its first bytes: a huge line stays a short log line.
constexpr std::size_t kLoggedLineBytes = 200;
constexpr char kTargetLeftOut[] =
    "Burnwise Error: target %zu left out of the scenario: its name "
    "holds %s";
constexpr char kTargetNotRead[] =
    "Burnwise Error: target %zu of the scenario left out: its name is no text XML allows";
constexpr char kLineLeftOut[] =
    "Burnwise Error: scenario line %s left out: its value holds a "
    "line break";

// A value is one line of the file: a line break would end it and start a
// line of the writer's choosing, and a NUL would cut it short.
bool FitsOneLine(const std::string& value) {
  return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

void WriteLine(FILEHANDLE scn, const char* key, const std::string& value) {
  if (!FitsOneLine(value)) {
    char line[128];
    std::snprintf(line, sizeof line, kLineLeftOut, key);
    oapiWriteLog(line);
    return;
  }
  oapiWriteScenario_string(scn, HostText(key), HostText(value.c_str()));
}

// Why a name would not read back from the TARGETS line, or nullptr: the
// line keeps each name between double quotes, so a quote in one would cut
// it and shift every name after it.
const char* UnsavableName(const std::string& name) {
  if (!FitsOneLine(name)) return "a line break";
  if (name.find('"') != std::string::npos) return "a double quote";
  return nullptr;
}

// The names that can be saved; each one left out is one log line.
std::vector<std::string> SavableTargets(const std::list<std::string>& targets) {
  std::vector<std::string> names;
  std::size_t index = 0;
  for (const std::string& name : targets) {
    ++index;
    const char* problem = UnsavableName(name);
    if (problem == nullptr) {
      names.push_back(name);
      continue;
    }
    char line[128];
    std::snprintf(line, sizeof line, kTargetLeftOut, index, problem);
    oapiWriteLog(line);
  }
  return names;
}

// Appends the names read from a TARGETS line that "06" can send back: a
// file written before uploads were checked may hold characters XML does
// not allow, which would make every answer of the list malformed. Each one
// left out is one log line.
void AppendSendableTargets(BurnwiseCore& core, const std::vector<std::string>& names) {
  std::size_t index = 0;
  for (const std::string& name : names) {
    ++index;
    if (FindInvalidUtf8(name.data(), name.size()) == name.size() &&
        FindNonXmlCharacter(name.data(), name.size()) == name.size()) {
      core.AppendTarget(name);
      continue;
    }
    char line[128];
    std::snprintf(line, sizeof line, kTargetNotRead, index);
    oapiWriteLog(line);
  }
}

// The value of a line that begins with key: one character after the key,
// or empty when the line ends right after it.
const char* ValueAfter(const char* line, std::size_t keyLength) {
  return line[keyLength] == '\0' ? line + keyLength : line + keyLength + 1;
}

bool StartsWith(const char* line, const char* key, std::size_t keyLength) {
  return std::strncmp(line, key, keyLength) == 0;
}

// One number by the link's rules (leading blanks skipped): a plan holds
// finite decimal numbers only, so NaN, an infinity, hexadecimal or a value
// beyond a double's range make the line no maneuver.
bool ReadNumber(const char*& p, double& out) {
  const NumberRead read = ReadNumberText(p, std::strlen(p));
  if (read.form != NumberForm::Decimal || !std::isfinite(read.value)) return false;
  out = read.value;
  p += read.length;
  return true;
}

void SkipBlanks(const char*& p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
}

void SaveState(FILEHANDLE scn, BurnwiseCore& core) {
  if (core.vessel != nullptr) {
    const char* name = core.vessel->GetName();
    WriteLine(scn, kVesselKey, name != nullptr ? name : "");
  }
  for (const ManeuverData& record : core.plan) {
    WriteLine(scn, kManeuverKey, FormatManeuverLine(record));
  }
  if (!core.targets.empty()) {
    // A list whose every name was left out still saves its line: loading
    // it empties the list, as saving the empty remainder says.
    WriteLine(scn, kTargetsKey, FormatTargetsLine(SavableTargets(core.targets)));
  }
}

void LoadState(FILEHANDLE scn, BurnwiseCore& core) {
  core.ClearPlan();
  char* line = nullptr;
  while (oapiReadScenario_nextline(scn, line)) {
    if (line == nullptr) continue;
    if (StartsWith(line, kVesselKey, sizeof kVesselKey - 1)) {
      const char* name = ValueAfter(line, sizeof kVesselKey - 1);
      // An unknown name gives no handle, and no host query is made with none.
      const OBJHANDLE named = oapiGetVesselByName(HostText(name));
      VESSEL* v = named != nullptr ? oapiGetVesselInterface(named) : nullptr;
      if (v == nullptr) v = oapiGetFocusInterface();
      core.BindVessel(v);
    } else if (StartsWith(line, kManeuverKey, sizeof kManeuverKey - 1)) {
      const char* value = ValueAfter(line, sizeof kManeuverKey - 1);
      if (auto record = ParseManeuverLine(value)) {
        core.AppendManeuver(*record);
      } else {
        oapiWriteLog(
            HostText((kBadManeuver + std::string(line).substr(0, kLoggedLineBytes)).c_str()));
      }
    } else if (StartsWith(line, kTargetsKey, sizeof kTargetsKey - 1)) {
      const auto names = ReadTargetNames(ValueAfter(line, sizeof kTargetsKey - 1));
      core.ClearTargets();
      AppendSendableTargets(core, names);
    }
  }
}

}  // namespace

std::string FormatManeuverLine(const ManeuverData& record) {
  char name[kBodyNameSize] = "";
  // No host query with an empty handle: such a record saves an empty name.
  if (record.refBody != nullptr) oapiGetObjectName(record.refBody, name, sizeof name);
  const auto format = [&](char* buf, std::size_t size) {
    return std::snprintf(buf, size, kManeuverFormat, record.mjdStart, record.mjdEnd, name,
                         record.thrustDir.x, record.thrustDir.y, record.thrustDir.z, record.deltaV);
  };
  // Sized to the text: huge numbers print hundreds of digits in fixed point.
  const int length = format(nullptr, 0);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  format(text.data(), text.size() + 1);
  return text;
}

std::optional<ManeuverData> ParseManeuverLine(const char* value) {
  if (value == nullptr) return std::nullopt;
  ManeuverData record{};
  const char* p = value;
  if (!ReadNumber(p, record.mjdStart) || !ReadNumber(p, record.mjdEnd)) return std::nullopt;
  SkipBlanks(p);
  if (*p != '"') return std::nullopt;
  const char* nameBegin = ++p;
  const char* nameEnd = std::strchr(nameBegin, '"');
  if (nameEnd == nullptr || std::size_t(nameEnd - nameBegin) >= kBodyNameSize) {
    return std::nullopt;
  }
  const std::string name(nameBegin, nameEnd);
  p = nameEnd + 1;
  if (!ReadNumber(p, record.thrustDir.x) || !ReadNumber(p, record.thrustDir.y) ||
      !ReadNumber(p, record.thrustDir.z) || !ReadNumber(p, record.deltaV)) {
    return std::nullopt;
  }
  record.refBody = name.empty() ? nullptr : oapiGetGbodyByName(HostText(name.c_str()));
  return record;
}

std::string FormatTargetsLine(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += '"';
    text += name;
    text += "\" ";
  }
  return text;
}

std::vector<std::string> ReadTargetNames(const char* value) {
  std::vector<std::string> names;
  if (value == nullptr) return names;
  const char* p = value;
  while (const char* open = std::strchr(p, '"')) {
    const char* close = std::strchr(open + 1, '"');
    if (close == nullptr) break;
    names.emplace_back(open + 1, close);
    p = close + 1;
  }
  return names;
}

DLLCLBK void opcSaveState(FILEHANDLE scn) {
  BurnwiseCore* core = coreInstance;
  if (core == nullptr) return;
  Guarded("saving the scenario state", [&] {
    const auto lock = core->LockStore();
    SaveState(scn, *core);
  });
}

DLLCLBK void opcLoadState(FILEHANDLE scn) {
  BurnwiseCore* core = coreInstance;
  if (core == nullptr) return;
  Guarded("loading the scenario state", [&] {
    // Held for the whole block: an upload from the link lands before the
    // load or after it, never between its lines.
    const auto lock = core->LockStore();
    LoadState(scn, *core);
  });
}
