// The host's declarations take `char*` for texts that the host only reads
// (log lines, scenario items, object names): module texts are passed on
// through this one cast.
#pragma once

inline char* HostText(const char* text) { return const_cast<char*>(text); }
