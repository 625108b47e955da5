// host/api/Module.h against the host's SDK: see SdkHeaders.h.
#pragma once

#include "SdkHeaders.h"
