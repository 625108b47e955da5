// The answers to "01" and "02": the export's documents printed into the
// link's answer buffer. They live here, not in export/, so that export/ sits
// on xml/ alone and knows nothing of the link.
#pragma once

class BurnwiseCore;
struct LinkServer;

// Builds the tree for the date (the core's kept one), prints it into the
// answer buffer and completes the answer.
void AnswerCelestialBodies(BurnwiseCore& core, LinkServer& link, double mjd);

// Takes the snapshot (which binds the controlled vessel), prints the
// VesselData document into the answer buffer and completes the answer.
void AnswerVessel(BurnwiseCore& core, LinkServer& link, double mjd);
