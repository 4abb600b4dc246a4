#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "net/FrameBody.h"

namespace {

// A body pointing into a read block reads as its bytes. Every way of changing it, or of taking it
// as a std::string, copies it out first and lets the block go, so another body pointing into the
// same block still reads the bytes it came with.
TEST(NetFrameBody, ChangingOrTakingASharedBodyCopiesItOutOfTheBlock) {
    struct Case {
        const char* what;
        std::function<void(FrameBody&)> change;
        std::string after;
    } cases[] = {
        {"a byte written", [](FrameBody& b) { b[0] = 'j'; }, "jello"},
        {"written through writable", [](FrameBody& b) { b.writable()[4] = '!'; }, "hell!"},
        {"resized", [](FrameBody& b) { b.resize(2); }, "he"},
        {"assigned a part of itself", [](FrameBody& b) { b.assign(b.data() + 1, 3); }, "ell"},
        {"taken as a string", [](FrameBody& b) { const std::string& s = b; EXPECT_EQ(s, "hello"); }, "hello"},
        {"assigned a string", [](FrameBody& b) { b = std::string("new"); }, "new"},
        {"assigned a copy of itself", [](FrameBody& b) { FrameBody c(b); b = c; }, "hello"},
        {"cleared", [](FrameBody& b) { b.clear(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadBlock* block = ReadBlock::Take();
        std::memcpy(block->bytes(), "hello", 5);
        FrameBody body, other;
        body.share(block, block->bytes(), 5);
        other.share(block, block->bytes(), 5);
        ASSERT_TRUE(body.shared());
        EXPECT_EQ(body, "hello");
        EXPECT_EQ(body.substr(1, 3), "ell");
        c.change(body);
        EXPECT_EQ(body, c.after);
        EXPECT_FALSE(body.shared());
        EXPECT_EQ(other, "hello");
        EXPECT_EQ(std::string(block->bytes(), 5), "hello");
        EXPECT_FALSE(block->soleHolder());
        other.clear();
        EXPECT_TRUE(block->soleHolder()) << "a body let go of still holds the block";
        block->release();
    }
}

// Copies own their bytes; a move hands the hold over; a destroyed body gives its hold back.
TEST(NetFrameBody, CopiesOwnMovesHandOverAndTheLastHolderFreesTheBlock) {
    ReadBlock* block = ReadBlock::Take();
    std::memcpy(block->bytes(), "abcdef", 6);
    {
        FrameBody a;
        a.share(block, block->bytes() + 2, 3);
        FrameBody copy(a);
        EXPECT_FALSE(copy.shared());
        EXPECT_EQ(copy, "cde");
        FrameBody moved(std::move(a));
        EXPECT_TRUE(moved.shared());
        EXPECT_FALSE(a.shared());
        EXPECT_TRUE(a.empty());
        FrameBody assigned;
        assigned = std::move(moved);
        EXPECT_TRUE(assigned.shared());
        EXPECT_EQ(assigned, "cde");
        EXPECT_FALSE(block->soleHolder());
    }
    EXPECT_TRUE(block->soleHolder());
    const int live = ReadBlock::Live();
    block->release();  // the last hold: the block becomes the spare, or is freed
    EXPECT_LE(ReadBlock::Live(), live);
    ReadBlock* again = ReadBlock::Take();
    EXPECT_TRUE(again->soleHolder());
    again->release();
}

}  // namespace
