// How loaders report bad input: one report per bad line, then they go on.
#pragma once

#include <functional>
#include <string>

namespace simhost {

struct LoadProblem {
  std::string file;
  int line = 0;  // 1-based; 0 when the problem is the file as a whole
  std::string problem;
};

using ProblemSink = std::function<void(const LoadProblem&)>;

// "FILE:LINE: PROBLEM", the form the host logs.
std::string FormatProblem(const LoadProblem& p);

}  // namespace simhost
