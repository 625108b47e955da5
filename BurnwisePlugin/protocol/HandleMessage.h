// What a message from the client means, on the link thread.
#pragma once

#include "link/LinkServer.h"

// Handles one message: length counts its bytes and the terminator, which
// is replaced by a NUL; the bytes may be changed. Logs the message, stores
// uploads, and returns true when the client asked for a document
// (requestKind is then set).
bool HandleMessage(LinkServer& link, char* message, int length);
