// The console on a terminal: a prompt, line editing and a history of the
// session's lines (libedit), the console's output printed above the prompt,
// and Ctrl-C as the interrupt of the command that runs. simhost has one
// terminal at most, so the interrupt is one flag of the process.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/shell/session/ConsoleOutput.h"

namespace simhost {

// True when the console can use a terminal: stdin and stdout are both one.
bool ConsoleIsTerminal();

// Ctrl-C on the terminal since the last TakeConsoleInterrupt.
bool ConsoleInterruptPending();
bool TakeConsoleInterrupt();  // reads and clears it

class ConsoleTerminal {
 public:
  // Reads the terminal on its own thread: each entered line goes to onLine,
  // the end of input (Ctrl-D) to onEnd; Tab completes the first word from
  // commandNames. Takes over the output's lines and whatever else the
  // process writes to stdout meanwhile, and prints them above the prompt.
  ConsoleTerminal(ConsoleOutput& output, std::function<void(std::string)> onLine,
                  std::function<void()> onEnd,
                  std::function<std::vector<std::string>()> commandNames);
  // Prints what is left and gives the terminal back as it was.
  ~ConsoleTerminal();
  ConsoleTerminal(const ConsoleTerminal&) = delete;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

  // While a command runs, Ctrl-C is left for it; at the prompt it clears
  // the line being typed.
  void SetBusy(bool busy);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace simhost
