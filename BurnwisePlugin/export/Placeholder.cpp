// Placeholder until the export area lands.
#include "export/BodyTree.h"
#include "export/VesselSnapshot.h"

void AnswerVessel(BurnwiseCore&, LinkServer&, double) {}
void AnswerCelestialBodies(BurnwiseCore&, LinkServer&, double) {}
