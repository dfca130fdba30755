#include "framework/ui/Graphics.h"
#include "framework/ui/QtText.h"
#include <QPainter>
#include <QPen>

namespace fw {

Graphics::Graphics(QPainter& painter, int width, int height)
    : m_painter(painter), m_width(width), m_height(height)
{
}

void Graphics::fillRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    m_painter.fillRect(QRect(x, y, width, height), toQt(m_foreColor));
}

void Graphics::drawLine(int x1, int y1, int x2, int y2)
{
    // A cosmetic one-pixel pen: lines stay one pixel wide whatever the painter's transform.
    QPen pen(toQt(m_foreColor));
    pen.setWidth(0);
    m_painter.setPen(pen);
    m_painter.drawLine(x1, y1, x2, y2);
}

} // namespace fw
