// Empty: host/api includes it after <windows.h>; the test host uses no sockets.
#pragma once
