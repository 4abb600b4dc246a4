/*
 * Checks how a label measures, wraps and draws its text. Most tests make a label through one
 * helper and compare content sizes, mostly with each other rather than with fixed numbers, because
 * glyph sizes depend on the font in use. A box side of 0 leaves that side to the text, while a
 * given side fixes it. The last test draws into a picture and counts pixels to see colour and
 * alignment. The font path is shared by all labels, so a test that changes it must put it back.
 */
#include "engine/Label.h"
#include "picture_support.h"

using namespace eng;

namespace {

class LabelTest : public picture::ScratchRoot {
protected:
    static Size measure(const std::string& text, float size = 20, Size box = {}) {
        Label* l = Label::createWithSystemFont(text, "Arial", size, box);
        // No label gives (-1,-1), which cannot be mistaken for the (0,0) of an empty text.
        return l ? l->getContentSize() : Size(-1, -1);
    }
};

TEST_F(LabelTest, SizeComesFromMeasuringTheText) {
    Size shortText = measure("Tank");
    Size longText = measure("Tank battle");
    Size chinese = measure("坦克大战");
    EXPECT_GT(shortText.width, 0);
    EXPECT_GT(shortText.height, 0);
    EXPECT_GT(longText.width, shortText.width);
    EXPECT_EQ(longText.height, shortText.height);
    EXPECT_GT(chinese.width, 0);
    EXPECT_GT(chinese.height, 0);
    // Wider glyphs and a bigger font both measure bigger.
    EXPECT_GT(measure("坦克大战坦克大战").width, chinese.width);
    EXPECT_GT(measure("Tank", 40).height, shortText.height);
    // An empty text has no height either, not that of one line.
    EXPECT_EQ(measure(""), Size(0, 0));
}

TEST_F(LabelTest, TheBoxWinsWhenGiven) {
    // With both sides given the text has no say, whether it is too long for the box, shorter or
    // empty.
    EXPECT_EQ(measure("a rather long line of text for a small box", 20, Size(50, 30)), Size(50, 30));
    EXPECT_EQ(measure("x", 20, Size(300, 100)), Size(300, 100));
    EXPECT_EQ(measure("", 20, Size(40, 10)), Size(40, 10));
}

TEST_F(LabelTest, WrapsInsideABoxOfFixedWidth) {
    // The height of one line is the unit by which the cases below count their lines.
    float line = measure("Tank").height;
    struct Case { const char* text; float width; int minLines; };
    const Case cases[] = {
        {"alpha beta gamma delta", 70, 2},        // by words
        {"坦克大战坦克大战坦克大战", 60, 3},       // no spaces: by character
        {"one\ntwo", 500, 2},                      // explicit breaks
    };
    for (const Case& c : cases) {
        Size s = measure(c.text, 20, Size(c.width, 0));
        // The width stays that of the box even where the longest line is narrower.
        EXPECT_EQ(s.width, c.width) << c.text;
        // Three lines must be at least three times the height of one, less 1 to allow for
        // rounding.
        EXPECT_GE(s.height, line * float(c.minLines) - 1) << c.text;
    }
    // Text that fits keeps one line.
    EXPECT_EQ(measure("Tank", 20, Size(500, 0)).height, line);
}

TEST_F(LabelTest, ACarriageReturnBeforeALineFeedIsPartOfTheBreak) {
    EXPECT_EQ(measure("生命:340\r\n速度:58"), measure("生命:340\n速度:58"));
    // The pair counts as one break at the end of the text too, where no second line follows.
    EXPECT_EQ(measure("speed\r\n"), measure("speed\n"));
}

TEST_F(LabelTest, SetStringRemeasures) {
    Label* l = Label::createWithSystemFont("ab", "", 20);
    ASSERT_NE(l, nullptr);
    float before = l->getContentSize().width;
    l->setString("abcdef");
    EXPECT_GT(l->getContentSize().width, before);
    EXPECT_EQ(l->getString(), "abcdef");
    l->setDimensions(120, 40);
    EXPECT_EQ(l->getContentSize(), Size(120, 40));
    // Zero on both sides gives the box up, and the label goes back to its measured size.
    l->setDimensions(0, 0);
    EXPECT_EQ(l->getContentSize().width, measure("abcdef").width);
}

TEST_F(LabelTest, AMissingFontDrawsNothingAndMeasuresZero) {
    // Kept to be set again below; otherwise later labels in this process would measure zero as
    // well.
    std::string saved = Label::getSystemFontPath();
    Label::setSystemFontPath(path("no-such-font.ttf"));
    EXPECT_EQ(measure("坦克"), Size(0, 0));
    // A given box needs no font, so its size still holds.
    EXPECT_EQ(measure("坦克", 20, Size(30, 10)), Size(30, 10));
    Label::setSystemFontPath(saved);
    // The failed load is not remembered: with the old path back, the same text measures again.
    EXPECT_GT(measure("坦克").width, 0);
}

TEST_F(LabelTest, DrawnTextIsTintedAndAlignedInItsBox) {
    // A 240 x 120 box; four characters at 24 px fill well under half of either side.
    struct Case { TextHAlign h; TextVAlign v; bool right, bottom; };
    const Case cases[] = {
        {TextHAlign::Left, TextVAlign::Top, false, false},
        {TextHAlign::Right, TextVAlign::Bottom, true, true},
        {TextHAlign::Right, TextVAlign::Top, true, false},
        {TextHAlign::Left, TextVAlign::Bottom, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        Label* l = Label::createWithSystemFont("坦克大战", "", 24, Size(240, 120), c.h, c.v);
        ASSERT_NE(l, nullptr);
        l->setTextColor({255, 0, 0, 255});
        // The counter gives each case a picture file of its own. It has already moved on when the
        // checks below print it, so the first case reports itself as 1.
        auto shot = picture::capture(path("label" + std::to_string(n++) + ".png"), 240, 120,
                                     [&](Renderer& r) { l->draw(r, Affine{}); });
        ASSERT_TRUE(shot);
        int inQuadrant = 0, elsewhere = 0, notRed = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 240; ++x) {
                uint32_t p = shot->getPixel(x, y);  // row 0 is the top
                // Red is in the top byte, then green and blue, so opaque red is 0xFF0000FF.
                uint8_t r = uint8_t(p >> 24), g = uint8_t(p >> 16), b = uint8_t(p >> 8);
                // Counted over the whole picture, so the background must be dark in green and blue
                // as well.
                if (g > 40 || b > 40) ++notRed;
                // Faint pixels at the glyph edges count for neither side.
                if (r < 128) continue;
                // The box is split at its middle: text set right and bottom must have all its
                // strong pixels at x 120 or more and y 60 or more.
                bool right = x >= 120, bottom = y >= 60;
                (right == c.right && bottom == c.bottom ? inQuadrant : elsewhere)++;
            }
        // Without this an empty picture would pass, since the two checks below only ask for zero
        // counts.
        EXPECT_GT(inQuadrant, 50) << n;
        EXPECT_EQ(elsewhere, 0) << n;
        EXPECT_EQ(notRed, 0) << n;
    }
}

}  // namespace
