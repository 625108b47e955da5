// The maneuver plan on the link: uploads ("03") and answers ("04").
#pragma once

#include <list>
#include <string>

#include "plan/ManeuverData.h"
#include "xml/XmlDocument.h"

class PlanStore;
struct LinkServer;

// Longest reference-body name an upload may carry, without the NUL.
constexpr std::size_t kMaxBodyNameLength = 49;

// Reads an ArrayOfManeuverData upload (parsed in place) into plan, in
// document order, resolving body names with the host. False, with error
// saying what was wrong, when the text is not such a document; plan is
// then incomplete and must not be used.
bool ParsePlan(char* text, std::list<ManeuverData>& plan, std::string& error);

// The ManeuverData element of a record.
XmlNode* ManeuverElement(const ManeuverData& maneuver, XmlDocument& doc);

// Prints the stored plan into the answer buffer and completes the answer.
// Holds the store lock for the whole answer.
void AnswerPlan(PlanStore& store, LinkServer& link);
