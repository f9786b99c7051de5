// PLACEHOLDER: removed once the end-to-end harness exists.
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { SUCCEED(); }
