#pragma once
#include "framework/ui/Types.h"

class QPainter;

namespace fw {

// Drawing on a control or a list cell. Coordinates are relative to the area drawn on,
// which is width() x height() pixels.
class Graphics {
public:
    Graphics(QPainter&, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Color foreColor() const { return m_foreColor; }
    void setForeColor(Color c) { m_foreColor = c; }
    bool bold() const { return m_bold; }
    void setBold(bool b) { m_bold = b; }

    void fillRect(int x, int y, int width, int height);
    void drawLine(int x1, int y1, int x2, int y2);

    QPainter& painter() { return m_painter; } // For the framework's own code.

private:
    QPainter& m_painter;
    int m_width, m_height;
    Color m_foreColor;
    bool m_bold = false;
};

} // namespace fw
