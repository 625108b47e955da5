// Holder of the precompiled test-framework header that every test reuses.
#include <gtest/gtest.h>
