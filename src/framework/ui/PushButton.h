#pragma once
#include "framework/ui/Control.h"
#include <functional>
#include <string>

namespace fw {

class PushButton final : public Control {
public:
    PushButton();
    std::string caption() const;
    void setCaption(std::string const&);
    void setDefault(bool); // Return presses it.
    void setCancel(bool);  // Escape presses it.

    std::function<void()> onAction;
};

} // namespace fw
