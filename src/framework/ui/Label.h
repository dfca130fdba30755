/*
 * Declares Label, a text control with setters for its text, colour, size, weight, alignment and
 * wrapping, and with callbacks for mouse presses, releases, entering and leaving.
 */
#pragma once
#include "framework/ui/Control.h"
#include <functional>
#include <string>

class QLabel;

namespace fw {

class Label final : public Control {
public:
    Label();
    std::string text() const;
    void setText(std::string const&);
    void setTextColor(Color);
    Color textColor() const;
    void setTextSize(double points); // 0: the system font's size.
    void setBold(bool);
    void setAlignment(Align);
    void setMultiline(bool);

    std::function<bool(int x, int y)> onMouseDown; // Result: true claims the press.
    // Called only for the release of a press that onMouseDown claimed.
    std::function<void(int x, int y)> onMouseUp;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;

private:
    QLabel& label() const;
};

} // namespace fw
