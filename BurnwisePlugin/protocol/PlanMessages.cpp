#include "protocol/PlanMessages.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

#include "host/api/HostApi.h"
#include "plan/PlanStore.h"
#include "protocol/AnswerDocument.h"
#include "protocol/UploadEntries.h"

namespace {

constexpr char kRoot[] = "ArrayOfManeuverData";
constexpr char kManeuver[] = "ManeuverData";
constexpr char kMjdStart[] = "mjdStart";
constexpr char kMjdEnd[] = "mjdEnd";
constexpr char kRefBodyName[] = "refBodyName";
constexpr char kThrustDir[] = "thrustDir";
constexpr char kDeltaV[] = "deltaV";
constexpr std::size_t kBodyNameBuffer = kMaxBodyNameLength + 1;

// Reads the record of one ManeuverData element.
class ManeuverReader {
 public:
  ManeuverReader(const XmlNode& element, int index, std::string& error)
      : element_(element), index_(index), error_(error) {}

  bool Read(ManeuverData& m) {
    if (element_.type() != rapidxml::node_element) return Fail("text directly inside the root");
    static constexpr std::string_view kFields[] = {kMjdStart, kMjdEnd, kRefBodyName, kThrustDir,
                                                   kDeltaV};
    XmlNode* field[std::size(kFields)];
    ChildrenNamed(&element_, kFields, std::size(kFields), field);
    if (!Number(field[0], kMjdStart, m.mjdStart) || !Number(field[1], kMjdEnd, m.mjdEnd) ||
        !Body(field[2], m.refBody)) {
      return false;
    }
    if (field[3] == nullptr) return Fail(std::string("no ") + kThrustDir);
    // These three names match in any letter case.
    static constexpr std::string_view kAxes[] = {"x", "y", "z"};
    XmlNode* axis[3];
    ChildrenNamed(field[3], kAxes, 3, axis, true);
    return Number(axis[0], "thrustDir x", m.thrustDir.x) &&
           Number(axis[1], "thrustDir y", m.thrustDir.y) &&
           Number(axis[2], "thrustDir z", m.thrustDir.z) && Number(field[4], kDeltaV, m.deltaV);
  }

 private:
  bool Fail(const std::string& what) {
    error_ = "maneuver " + std::to_string(index_) + ": " + what;
    return false;
  }

  // The number of element e, which stands for where (nullptr: absent).
  bool Number(const XmlNode* e, const char* where, double& value) {
    const NumberRead read = ReadNumber(e);
    // The planner writes finite decimal numbers only; anything else in a
    // plan would reach the autopilot as a time or a direction.
    if (read.form == NumberForm::Decimal && std::isfinite(read.value)) {
      value = read.value;
      return true;
    }
    if (e == nullptr) return Fail(std::string("no ") + where);
    if (read.form == NumberForm::None) return Fail(std::string(where) + " is not a number");
    if (read.form == NumberForm::Hex)
      return Fail(std::string(where) + " is written in hexadecimal");
    return Fail(std::string(where) + " is not a finite number");
  }

  bool Body(const XmlNode* e, OBJHANDLE& body) {
    if (e == nullptr) return Fail(std::string("no ") + kRefBodyName);
    if (e->value_size() > kMaxBodyNameLength) {
      return Fail(std::string(kRefBodyName) + " has 50 characters or more");
    }
    // A name with a NUL in it can be no body's name.
    const bool plain = std::memchr(e->value(), '\0', e->value_size()) == nullptr;
    body = plain ? oapiGetGbodyByName(e->value()) : nullptr;
    return true;
  }

  const XmlNode& element_;
  int index_;
  std::string& error_;
};

}  // namespace

bool ParsePlan(char* text, std::list<ManeuverData>& plan, std::string& error) {
  plan.clear();
  return ReadUploadEntries(text, error, [&](const XmlNode& entry, int index) {
    ManeuverData m{};
    if (!ManeuverReader(entry, index, error).Read(m)) return false;
    plan.push_back(m);
    return true;
  });
}

XmlNode* ManeuverElement(const ManeuverData& maneuver, XmlDocument& doc) {
  XmlNode* element = doc.allocate_node(rapidxml::node_element, kManeuver);
  element->append_node(NumberElement(doc, kMjdStart, maneuver.mjdStart));
  element->append_node(NumberElement(doc, kMjdEnd, maneuver.mjdEnd));
  char* name = doc.allocate_string(nullptr, kBodyNameBuffer);
  name[0] = '\0';
  // A record whose body the host did not know has no handle to ask with: its name is empty.
  if (maneuver.refBody != nullptr) {
    oapiGetObjectName(maneuver.refBody, name, static_cast<int>(kBodyNameBuffer));
  }
  element->append_node(doc.allocate_node(rapidxml::node_element, kRefBodyName, name));
  element->append_node(VectorElement(doc, kThrustDir, maneuver.thrustDir));
  element->append_node(NumberElement(doc, kDeltaV, maneuver.deltaV));
  return element;
}

void AnswerPlan(PlanStore& store, LinkServer& link) {
  // The document references nothing of the plan, but the plan must not be
  // replaced halfway through the walk.
  const auto lock = store.Lock();
  AnswerDocument(link, [&](XmlDocument& doc) {
    XmlNode* root = doc.allocate_node(rapidxml::node_element, kRoot);
    for (const ManeuverData& m : store.plan) root->append_node(ManeuverElement(m, doc));
    doc.append_node(root);
  });
}
