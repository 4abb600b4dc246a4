#pragma once
// A one-line text box. A tap inside starts editing: typed text arrives through the dispatcher's
// text events (SDL text input on the desktop), Backspace deletes a character, Enter ends.
// Lengths are counted in characters (UTF-8 code points), never bytes.
#include <functional>
#include <string>

#include "engine/Node.h"

namespace eng {

class Label;
class KeyboardListener;
class TextInputListener;
class TouchListener;

class EditBox : public Node {
public:
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    enum class InputFlag { Password, Sensitive, InitialCapsWord, InitialCapsSentence, InitialCapsAll };
    static EditBox* create(const Size& size, Node* background = nullptr);
    bool initWithSize(const Size& size, Node* background);
    ~EditBox() override;

    void setText(const std::string& utf8);  // cut to the max length
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& utf8);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const std::string& name, float size);
    void setFontColor(const Color3B& c);
    void setPlaceholderFontColor(const Color3B& c);
    void setMaxLength(int chars);  // <= 0: no limit
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode m) { mode_ = m; }
    InputMode getInputMode() const { return mode_; }
    void setInputFlag(InputFlag f);
    bool isPassword() const { return password_; }

    // What the box shows: the text (masked in password mode) or the placeholder.
    std::string displayedText() const;
    bool isEditing() const { return editing_; }
    void beginEditing();
    void endEditing();
    void insertText(const std::string& utf8);  // as typed: filtered by the mode, cut to the limit
    void deleteBackward();

    std::function<void(EditBox*)> onEditingBegan, onEditingEnded, onReturn;
    std::function<void(EditBox*, const std::string&)> onTextChanged;

    static size_t utf8Length(const std::string& s);
    static std::string utf8Prefix(const std::string& s, size_t chars);

    void onExit() override;

private:
    void refresh();
    bool accepts(char32_t c) const;

    std::string text_, placeholder_, font_;
    float fontSize_ = 20;
    Color3B fontColor_{255, 255, 255}, placeholderColor_{160, 160, 160};
    int maxLength_ = 0;
    InputMode mode_ = InputMode::SingleLine;
    bool password_ = false, editing_ = false;
    Label* label_ = nullptr;
    TouchListener* touch_ = nullptr;
    TextInputListener* textIn_ = nullptr;
    KeyboardListener* keys_ = nullptr;
};

}  // namespace eng
