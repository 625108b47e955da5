// Helpers for the tables of host/msvc (HostInterface.inc and the others):
// a parenthesised parameter list with one more parameter in front.
#pragma once

#define BURNWISE_UNPAREN(...) __VA_ARGS__
#define BURNWISE_WITH_FIRST_(first, ...) (first __VA_OPT__(, ) __VA_ARGS__)
#define BURNWISE_WITH_FIRST(first, list) BURNWISE_WITH_FIRST_(first, BURNWISE_UNPAREN list)
