/*
 * Formats a load problem as one line, omitting line numbers of zero or below.
 */
#include "host/world/LoadProblem.h"

namespace simhost {

std::string FormatProblem(const LoadProblem& p) {
  std::string s = p.file;
  if (p.line > 0) s += ":" + std::to_string(p.line);
  return s + ": " + p.problem;
}

}  // namespace simhost
