// <winsock2.h> for the checks of host/api with clang's Microsoft target:
// host/api needs nothing of it; platform/WinTypes.h includes it beside
// <windows.h>.
#pragma once
