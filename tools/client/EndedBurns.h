// "plan get" marks the burns whose window has passed. The module keeps an
// ended maneuver in its plan (and in saved scenarios) and passes over it
// when it picks the next one; without a mark the listing reads as if the
// burn were still to come.
#pragma once

#include <optional>
#include <string>

namespace burnwise::client {

// The date in a VesselData document ("02"): its epoch, in days; none when
// the document has no readable epoch.
std::optional<double> VesselMjd(const std::string& vesselDocument);

// The plan document with an XML comment at the start of each maneuver that
// has ended by nowMjd (the module's rule: the date is past its mjdEnd);
// every other byte stays as the module sent it.
std::string MarkEndedInXml(const std::string& plan, double nowMjd);

// The plan document with an element <ended>true</ended> or
// <ended>false</ended> at the start of every maneuver, for the JSON form.
std::string MarkEndedAsElements(const std::string& plan, double nowMjd);

}  // namespace burnwise::client
