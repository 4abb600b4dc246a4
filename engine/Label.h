#pragma once
// Text in the system font (a CJK TrueType font; its path is a setting). The content size is the
// measured size of the text, or the box when one is given.
#include <string>

#include "engine/Node.h"

namespace eng {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class Label : public Node {
public:
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& box = Size(), TextHAlign h = TextHAlign::Left,
                                       TextVAlign v = TextVAlign::Top);
    static void setSystemFontPath(const std::string& path);
    static const std::string& getSystemFontPath();
    ~Label() override;

    bool initWithSystemFont(const std::string& text, const std::string& font, float size,
                            const Size& box, TextHAlign h, TextVAlign v);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setSystemFontSize(float s);
    float getSystemFontSize() const { return fontSize_; }
    void setDimensions(float w, float h);
    const Size& getDimensions() const { return box_; }
    void setHorizontalAlignment(TextHAlign a);
    void setVerticalAlignment(TextVAlign a);
    void setTextColor(const Color4B& c) { setColor({c.r, c.g, c.b}); setOpacity(c.a); }

    void draw(Renderer& r, const Affine& nodeToWorld) override;

private:
    void refresh();
    std::string text_, font_;
    float fontSize_ = 20;
    Size box_;
    TextHAlign h_ = TextHAlign::Left;
    TextVAlign v_ = TextVAlign::Top;
    class Texture2D* texture_ = nullptr;
};

}  // namespace eng
