// host/api/Mfd.h against the host's SDK: see SdkHeaders.h.
#pragma once

#include "SdkHeaders.h"
