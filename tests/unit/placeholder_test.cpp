// PLACEHOLDER: removed once real unit tests exist.
#include <gtest/gtest.h>
#include "board/move.h"
TEST(MoveRecord, SixtyFourBitView) {
    Move m{12, 28, 1, 0, 0, 0, 0x0010};
    EXPECT_EQ(move_bits(m), 0x0010'0000'0001'1C0CULL);
}
