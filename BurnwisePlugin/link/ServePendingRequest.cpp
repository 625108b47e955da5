// Placeholder until the link's request hand-off lands.
#include "core/BurnwiseCore.h"

void BurnwiseCore::ServePendingRequest(double mjd) { (void)mjd; }
