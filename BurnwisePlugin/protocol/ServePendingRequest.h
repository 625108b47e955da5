// Answering on the simulation thread the request the worker has handed over.
#pragma once

class BurnwiseCore;
struct LinkServer;

// Builds and completes the answer to link's pending request, if one is
// pending; the answers read the host and the core's plan store.
void ServePendingRequest(BurnwiseCore& core, LinkServer& link, double mjd);
