#include "engine/Label.h"
#include "picture_support.h"

using namespace eng;

namespace {

class LabelTest : public picture::ScratchRoot {
protected:
    static Size measure(const std::string& text, float size = 20, Size box = {}) {
        Label* l = Label::createWithSystemFont(text, "Arial", size, box);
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
    EXPECT_EQ(measure(""), Size(0, 0));
}

TEST_F(LabelTest, TheBoxWinsWhenGiven) {
    EXPECT_EQ(measure("a rather long line of text for a small box", 20, Size(50, 30)), Size(50, 30));
    EXPECT_EQ(measure("x", 20, Size(300, 100)), Size(300, 100));
    EXPECT_EQ(measure("", 20, Size(40, 10)), Size(40, 10));
}

TEST_F(LabelTest, WrapsInsideABoxOfFixedWidth) {
    float line = measure("Tank").height;
    struct Case { const char* text; float width; int minLines; };
    const Case cases[] = {
        {"alpha beta gamma delta", 70, 2},        // by words
        {"坦克大战坦克大战坦克大战", 60, 3},       // no spaces: by character
        {"one\ntwo", 500, 2},                      // explicit breaks
    };
    for (const Case& c : cases) {
        Size s = measure(c.text, 20, Size(c.width, 0));
        EXPECT_EQ(s.width, c.width) << c.text;
        EXPECT_GE(s.height, line * float(c.minLines) - 1) << c.text;
    }
    // Text that fits keeps one line.
    EXPECT_EQ(measure("Tank", 20, Size(500, 0)).height, line);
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
    l->setDimensions(0, 0);
    EXPECT_EQ(l->getContentSize().width, measure("abcdef").width);
}

TEST_F(LabelTest, AMissingFontDrawsNothingAndMeasuresZero) {
    std::string saved = Label::getSystemFontPath();
    Label::setSystemFontPath(path("no-such-font.ttf"));
    EXPECT_EQ(measure("坦克"), Size(0, 0));
    EXPECT_EQ(measure("坦克", 20, Size(30, 10)), Size(30, 10));
    Label::setSystemFontPath(saved);
    EXPECT_GT(measure("坦克").width, 0);
}

TEST_F(LabelTest, DrawnTextIsTintedAndAligned) {
    Label* l = Label::createWithSystemFont("坦克大战", "", 24, Size(200, 40), TextHAlign::Right, TextVAlign::Center);
    ASSERT_NE(l, nullptr);
    l->setTextColor({255, 0, 0, 255});
    auto shot = picture::capture(path("label.png"), 200, 40, [&](Renderer& r) { l->draw(r, Affine{}); });
    ASSERT_TRUE(shot);
    int redRight = 0, redLeft = 0, other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            uint32_t p = shot->getPixel(x, y);
            uint8_t r = uint8_t(p >> 24), g = uint8_t(p >> 16), b = uint8_t(p >> 8);
            if (r > 128 && g < 40 && b < 40) (x >= 100 ? redRight : redLeft)++;
            else if (g > 40 || b > 40) other++;
        }
    EXPECT_GT(redRight, 50);
    EXPECT_EQ(redLeft, 0);
    EXPECT_EQ(other, 0);
}

}  // namespace
