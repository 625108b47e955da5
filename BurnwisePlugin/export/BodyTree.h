// The tree of celestial bodies for the client (answer to "01").
#pragma once

class BurnwiseCore;
struct LinkServer;

// Builds the tree for the date, prints it into the answer buffer and
// completes the answer.
void AnswerCelestialBodies(BurnwiseCore& core, LinkServer& link, double mjd);
