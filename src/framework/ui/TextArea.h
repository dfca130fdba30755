#pragma once
#include "framework/ui/Control.h"
#include <functional>
#include <string>

namespace fw {

// A multi-line plain-text editor. Positions and lengths count characters (code points).
// No automatic substitution of quotes, dashes or words, and no spell checking.
class TextArea final : public Control {
public:
    TextArea();
    std::string text() const;
    void setText(std::string const&); // Does not raise onTextChange.
    int selStart() const;
    int selLength() const;
    void setSelection(int start, int length);
    double textSize() const;
    void setTextSize(double points);
    void setTextFont(std::string const& family);
    void setAcceptTabs(bool); // False: Tab moves the focus.

    // Raised when the person types, pastes, cuts or drops; never for setText().
    std::function<void()> onTextChange;
    // A key pressed in the area, as the text it would insert ("\x03" for Enter on the
    // keypad, "\r" for Return, "\t" for Tab), or empty for keys that insert nothing.
    // True consumes the key.
    std::function<bool(std::string const& key)> onKeyDown;
    // Files dropped on the area; they are not inserted as text. A drop of several files
    // raises it once, with the first.
    std::function<void(DragItem const&, int action)> onDropObject;

private:
    bool m_programChange = false;
    double m_textSize = 0; // As set, so it reads back exactly; 0 until set.
};

} // namespace fw
