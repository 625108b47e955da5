// What the time-acceleration limit remembers between steps: the factor the
// pilot set, the one the module left the host at, and whether the module
// lowered it because the turn would not fit (the only lowering it gives
// back).
#pragma once

struct WarpMemory {
  double pilotWarp = 0.0;    // the factor the pilot last set; 0 until a step has seen one
  double setByModule = 0.0;  // the factor the module last left the host at; 0 for none
  bool loweredForTurn = false;
};
