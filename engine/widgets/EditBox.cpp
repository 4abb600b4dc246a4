/*
 * Runs a one-line text field: touches start and stop editing, typed text and keys reach insertText
 * and deleteBackward while editing_ is set, and refresh copies the result into a child label. Text
 * gets into text_ only through the decoder, which drops malformed bytes, so the stored string
 * holds whole UTF-8 sequences. insertText and deleteBackward report through onTextChanged, while
 * setText changes the text silently. beginEditing and endEditing also switch SDL's text input, so
 * they must stay paired.
 */
#include "engine/widgets/EditBox.h"

#include <SDL.h>

#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/widgets/WidgetUtil.h"

namespace eng {

namespace {

// Decodes one code point at s[i]; advances i. Malformed bytes decode as nothing (0).
char32_t nextCodePoint(const std::string& s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    // The lead byte gives the sequence length; a stray continuation byte or other bad lead gives
    // 0. A sequence cut off by the end of the string is refused before its missing bytes are read.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0;
    }
    // Keeps the payload bits of the lead byte. For E2 82 AC, n is 3 and the mask 0x0f leaves 2;
    // the two continuation bytes then add six bits each, giving 0x20AC.
    char32_t cp = n == 1 ? c : c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) {
            // Skips the lead byte alone, so a good character starting at the very next byte is
            // still found.
            ++i;
            return 0;
        }
        cp = (cp << 6) | (b(i + k) & 0x3f);
    }
    i += n;
    return cp;
}

constexpr const char* kMask = "*";

}  // namespace

size_t EditBox::utf8Length(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();)
        if (nextCodePoint(s, i)) ++n;
    return n;
}

std::string EditBox::utf8Prefix(const std::string& s, size_t chars) {
    std::string out;
    for (size_t i = 0; i < s.size() && chars > 0;) {
        // Copies the original bytes of each decoded character, so the cut never falls inside a
        // sequence and malformed bytes vanish even when the limit isn't reached.
        size_t from = i;
        if (nextCodePoint(s, i)) {
            out.append(s, from, i - from);
            --chars;
        }
    }
    return out;
}

EditBox* EditBox::create(const Size& size, Node* background) {
    return widget::build<EditBox>([&](EditBox* e) { return e->initWithSize(size, background); });
}

bool EditBox::initWithSize(const Size& size, Node* background) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    if (background) {
        background->setAnchorPoint(Vec2(0.5f, 0.5f));
        background->setPosition(Vec2(size.width / 2, size.height / 2));
        addChild(background, -1);
    }
    // The box holds its own reference to each of the three listeners until the destructor. Their
    // callbacks capture a bare this, so they must not run once the box is gone.
    touch_ = TouchListener::create();
    touch_->retain();
    touch_->onTouchBegan = [this](Touch* t) {
        if (!widget::shownWithAncestors(this)) return false;
        bool inside = widget::containsWorldPoint(this, t->getLocation());
        // A touch elsewhere ends editing, but a hidden box has already returned and keeps its
        // state.
        if (!inside && editing_) endEditing();
        return inside;
    };
    touch_->onTouchEnded = [this](Touch* t) {
        if (widget::containsWorldPoint(this, t->getLocation())) beginEditing();
    };
    addEventListener(touch_);
    textIn_ = TextInputListener::create();
    textIn_->retain();
    textIn_->onText = [this](const std::string& s) {
        if (editing_) insertText(s);
    };
    addEventListener(textIn_);
    keys_ = KeyboardListener::create();
    keys_->retain();
    keys_->onKeyPressed = [this](KeyCode k) {
        if (!editing_) return;
        if (k == KeyCode::Backspace) deleteBackward();
        if (k == KeyCode::Enter) {
            // onReturn runs while isEditing() is still true and before onEditingEnded. If it ends
            // editing itself, the call below does nothing.
            if (onReturn) onReturn(this);
            endEditing();
        }
    };
    addEventListener(keys_);
    refresh();
    return true;
}

EditBox::~EditBox() {
    if (touch_) touch_->release();
    if (textIn_) textIn_->release();
    if (keys_) keys_->release();
}

void EditBox::onExit() {
    // Leaving the scene must end editing, or SDL text input would stay on for a box no longer
    // shown.
    if (editing_) endEditing();
    Node::onExit();
}

void EditBox::setText(const std::string& utf8) {
    // With no limit the byte count serves as one, since a string never has more characters than
    // bytes. The input mode isn't applied here.
    std::string clean = utf8Prefix(utf8, maxLength_ > 0 ? size_t(maxLength_) : utf8.size());
    if (clean == text_) return;
    text_ = clean;
    refresh();
}

void EditBox::setPlaceHolder(const std::string& utf8) {
    placeholder_ = utf8;
    refresh();
}

void EditBox::setFont(const std::string& name, float size) {
    font_ = name;
    fontSize_ = size;
    if (label_) {
        // The font is given only when the label is created, so the old one is dropped and refresh
        // builds another. The pointer is cleared because removal may free the label.
        label_->removeFromParent();
        label_ = nullptr;
    }
    refresh();
}

void EditBox::setFontColor(const Color3B& c) { fontColor_ = c; refresh(); }
void EditBox::setPlaceholderFontColor(const Color3B& c) { placeholderColor_ = c; refresh(); }

void EditBox::setMaxLength(int chars) {
    maxLength_ = chars;
    if (chars > 0 && utf8Length(text_) > size_t(chars)) setText(text_);
}

void EditBox::setInputFlag(InputFlag f) {
    password_ = f == InputFlag::Password;
    refresh();
}

std::string EditBox::displayedText() const {
    if (text_.empty()) return placeholder_;
    if (!password_) return text_;
    std::string masked;
    // One mask per character, not per byte: a two-byte letter shows a single star.
    for (size_t n = utf8Length(text_); n > 0; --n) masked += kMask;
    return masked;
}

bool EditBox::accepts(char32_t c) const {
    switch (mode_) {
    case InputMode::Numeric: return c >= '0' && c <= '9';
    case InputMode::Decimal: return (c >= '0' && c <= '9') || c == '.';
    case InputMode::PhoneNumber:
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '(' || c == ')' || c == ' ' || c == '*' || c == '#';
    // Any alone takes a newline; the modes under default refuse every control character below
    // 0x20.
    case InputMode::Any: return c >= 0x20 || c == '\n';
    default: return c >= 0x20;
    }
}

void EditBox::insertText(const std::string& utf8) {
    // The min keeps the unsigned subtraction from wrapping. With a limit of 5 and 3 characters
    // held, room is 2, so "1a23" in Numeric mode adds "12": the refused letter uses no room.
    size_t room = maxLength_ > 0 ? size_t(maxLength_) - std::min(size_t(maxLength_), utf8Length(text_)) : utf8.size();
    std::string add;
    for (size_t i = 0; i < utf8.size() && room > 0;) {
        size_t from = i;
        char32_t c = nextCodePoint(utf8, i);
        if (c && accepts(c)) {
            add.append(utf8, from, i - from);
            --room;
        }
    }
    if (add.empty()) return;
    text_ += add;
    refresh();
    if (onTextChanged) onTextChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (text_.empty()) return;
    // Steps back over continuation bytes to the lead byte, so one press removes a whole character:
    // a three-byte character after "a" moves i from 3 to 1.
    size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xc0) == 0x80) --i;
    text_.erase(i);
    refresh();
    if (onTextChanged) onTextChanged(this, text_);
}

void EditBox::beginEditing() {
    if (editing_) return;
    editing_ = true;
    // Editing state and callbacks work without SDL video too; only the text input call needs it.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    if (onEditingBegan) onEditingBegan(this);
}

void EditBox::endEditing() {
    if (!editing_) return;
    editing_ = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    if (onEditingEnded) onEditingEnded(this);
}

void EditBox::refresh() {
    const Size& cs = getContentSize();
    std::string shown = displayedText();
    if (!label_) {
        label_ = Label::createWithSystemFont(shown, font_, fontSize_, Size(), TextHAlign::Left, TextVAlign::Center);
        if (!label_) return;
        label_->setAnchorPoint(Vec2(0, 0.5f));
        addChild(label_, 1);
    }
    label_->setString(shown);
    label_->setPosition(Vec2(4, cs.height / 2));
    label_->setColor(text_.empty() ? placeholderColor_ : fontColor_);
}

}  // namespace eng
