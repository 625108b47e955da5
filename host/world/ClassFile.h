// Reading vessel class files (format at the top of ClassFile.cpp).
#pragma once

#include <optional>
#include <string>

#include "host/world/LoadProblem.h"
#include "host/world/Vessel.h"

namespace simhost {

// The class, or empty when the file cannot be read or has no usable class
// line. Every bad line is reported once and skipped.
std::optional<VesselClass> ReadClassFile(const std::string& path, const ProblemSink& sink);

}  // namespace simhost
