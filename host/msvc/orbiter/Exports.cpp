// The host API that orbiter.exe exports: the free functions and VESSEL's
// members forward to the stand-in as they are, and the start-up library's
// two calls are this host's.
#include "host/msvc/orbiter/HostSide.h"

using burnwise::msabi::StandIn;

#define HOST_FUNCTION(ret, name, dec, params, args) \
  ret name params { return StandIn().name args; }
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args) \
  ret VESSEL::name params const { return StandIn().vessel_##name BURNWISE_WITH_FIRST(this, args); }
#define MODULE_VIRTUAL(ret, name, dec, params, args)
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args)
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"

static_assert(sizeof(VESSEL) == 8, "VESSEL is the host's two fields");

// The stand-in's constructor writes the host's two fields in this host's
// storage; its members find the vessel from them.
VESSEL::VESSEL(const OBJHANDLE hVessel, int fmodel) {
  StandIn().vesselConstruct(this, hVessel, fmodel);
}

namespace burnwise::msabi {

namespace {

constexpr int kMaxVessels = 256;
VESSEL* vessels[kMaxVessels];
int vesselCount = 0;
constexpr char kTooManyVessels[] =
    "orbiter.exe: more vessels than the test host keeps; the stand-in's object is given";

}  // namespace

VESSEL* OwnVessel(VESSEL* standIn) {
  if (standIn == nullptr) return nullptr;
  const OBJHANDLE handle = StandIn().vessel_GetHandle(standIn);
  for (int i = 0; i < vesselCount; ++i) {
    if (vessels[i]->GetHandle() == handle) return vessels[i];
  }
  if (vesselCount == kMaxVessels) {
    LogLine(kTooManyVessels);
    return standIn;
  }
  return vessels[vesselCount++] = new VESSEL(handle);
}

}  // namespace burnwise::msabi

// This host's own VESSEL object of each vessel, made at the first request.
VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
  return burnwise::msabi::OwnVessel(StandIn().vesselInterface(hVessel));
}

VESSEL* oapiGetFocusInterface() { return burnwise::msabi::OwnVessel(StandIn().focusInterface()); }

namespace {

constexpr char kNotForwarded[] =
    "orbiter.exe: the test host does not forward VESSEL's group-handle overloads: ";

}  // namespace

// The overloads by group handle: no module calls them, and the stand-in
// has no group handles to give.
DWORD VESSEL::GetGroupThrusterCount(THGROUP_HANDLE) const {
  burnwise::msabi::LogLine(kNotForwarded, "GetGroupThrusterCount");
  return 0;
}
THRUSTER_HANDLE VESSEL::GetGroupThruster(THGROUP_HANDLE, DWORD) const {
  burnwise::msabi::LogLine(kNotForwarded, "GetGroupThruster");
  return nullptr;
}
void VESSEL::SetThrusterGroupLevel(THGROUP_HANDLE, double) const {
  burnwise::msabi::LogLine(kNotForwarded, "SetThrusterGroupLevel");
}
double VESSEL::GetThrusterGroupLevel(THGROUP_HANDLE) const {
  burnwise::msabi::LogLine(kNotForwarded, "GetThrusterGroupLevel");
  return 0.0;
}

// The start-up library's calls. host/api declares InitLib; Date2Int is
// the host's too, declared here as the start-up library sees it.
OAPIFUNC int Date2Int(char* date);

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr char kLoadedLine[] = "orbiter.exe: InitLib: ";

int Digits(const char*& p) {
  while (*p == ' ') ++p;
  int n = 0;
  while (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
  return n;
}

}  // namespace

// "Mmm dd yyyy" to YYMMDD; 0 for a text of another form.
int Date2Int(char* date) {
  if (date == nullptr) return 0;
  int month = 0;
  for (int i = 0; i < 12; ++i) {
    if (date[0] == kMonths[i][0] && date[1] == kMonths[i][1] && date[2] == kMonths[i][2]) {
      month = i + 1;
    }
  }
  if (month == 0 || date[3] != ' ') return 0;
  const char* p = date + 4;
  const int day = Digits(p);
  const int year = Digits(p);
  if (day < 1 || day > 31 || year < 1000) return 0;
  return (year % 100) * 10000 + month * 100 + day;
}

// Called from a module's library entry routine: logs what the host reads
// of the module (its file, ModuleDate, GetModuleVersion), then lets the
// stand-in note the module's instance.
void InitLib(HINSTANCE hModule) {
  using burnwise::msabi::IntText;
  char file[260] = "?";
  GetModuleFileNameA(hModule, file, sizeof file);
  using DateFn = char* (*)();
  using VersionFn = int (*)();
  auto date = reinterpret_cast<DateFn>(GetProcAddress(hModule, "ModuleDate"));
  auto version = reinterpret_cast<VersionFn>(GetProcAddress(hModule, "GetModuleVersion"));
  char number[12] = "none";
  if (version != nullptr) IntText(version(), number);
  burnwise::msabi::LogLine(kLoadedLine, file, date != nullptr ? " ModuleDate " : " no ModuleDate ",
                           date != nullptr ? date() : "");
  burnwise::msabi::LogLine(kLoadedLine, file, " GetModuleVersion ", number);
  StandIn().InitLib(hModule);
}
