// The focus vessel's data for the client (answer to "02").
#pragma once

class BurnwiseCore;
struct LinkServer;

// Takes the snapshot (which binds the controlled vessel), prints the
// VesselData document into the answer buffer and completes the answer.
void AnswerVessel(BurnwiseCore& core, LinkServer& link, double mjd);
