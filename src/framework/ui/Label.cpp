/*
 * Wraps a QLabel as a Control and passes its mouse activity on to the Label's callback members. A
 * left press that onMouseDown claims is kept from QLabel, and the release that follows goes to
 * onMouseUp instead; every other press and release takes QLabel's normal path. Each setter copies
 * the label's palette or font, changes one part and sets it back, so earlier settings survive. The
 * vertical alignment follows word wrap: top when multiline, centred otherwise.
 */
#include "framework/ui/Label.h"
#include "framework/ui/QtText.h"
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>

namespace fw {

namespace {

class LabelWidget final : public QLabel {
public:
    explicit LabelWidget(Label& owner) : m_owner(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QPoint const p = event->position().toPoint();
        // The hook runs only for the left button and only when it is set; a false answer lets
        // QLabel handle the press as usual.
        if (event->button() == Qt::LeftButton && m_owner.onMouseDown && m_owner.onMouseDown(p.x(), p.y()))
            m_claimed = true;
        else
            QLabel::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_claimed) {
            QLabel::mouseReleaseEvent(event);
            return;
        }
        // Cleared before the hook runs, so each claim covers exactly one press and its release.
        m_claimed = false;
        QPoint const p = event->position().toPoint();
        if (m_owner.onMouseUp)
            m_owner.onMouseUp(p.x(), p.y());
    }

    void enterEvent(QEnterEvent* event) override
    {
        QLabel::enterEvent(event);
        if (m_owner.onMouseEnter)
            m_owner.onMouseEnter();
    }

    void leaveEvent(QEvent* event) override
    {
        QLabel::leaveEvent(event);
        if (m_owner.onMouseExit)
            m_owner.onMouseExit();
    }

private:
    Label& m_owner;
    // Set by a claimed press and cleared by the next release; it decides whether that release goes
    // to onMouseUp or to QLabel.
    bool m_claimed = false;
};

} // namespace

Label::Label() : Control(new LabelWidget(*this))
{
    // Plain text, so markup characters in the text show as typed.
    label().setTextFormat(Qt::PlainText);
    label().setAutoFillBackground(false);
    label().setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QLabel& Label::label() const
{
    return *static_cast<QLabel*>(widget());
}

std::string Label::text() const
{
    return toStd(label().text());
}

void Label::setText(std::string const& text)
{
    label().setText(toQt(text));
}

void Label::setTextColor(Color color)
{
    QPalette palette = label().palette();
    palette.setColor(QPalette::WindowText, toQt(color));
    label().setPalette(palette);
}

Color Label::textColor() const
{
    return fromQt(label().palette().color(QPalette::WindowText));
}

void Label::setTextSize(double points)
{
    QFont font = label().font();
    setDesignTextSize(font, points);
    label().setFont(font);
}

void Label::setBold(bool bold)
{
    QFont font = label().font();
    font.setBold(bold);
    label().setFont(font);
}

void Label::setAlignment(Align align)
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (align == Align::Center)
        horizontal = Qt::AlignHCenter;
    else if (align == Align::Right)
        horizontal = Qt::AlignRight;
    // The vertical part depends on word wrap; for example, Right on a multiline label gives
    // AlignRight | AlignTop.
    label().setAlignment(horizontal | (label().wordWrap() ? Qt::AlignTop : Qt::AlignVCenter));
}

void Label::setMultiline(bool multiline)
{
    label().setWordWrap(multiline);
    // The horizontal part that setAlignment chose is kept; only the vertical part follows the new
    // wrap setting.
    Qt::Alignment const horizontal = label().alignment() & Qt::AlignHorizontal_Mask;
    label().setAlignment(horizontal | (multiline ? Qt::AlignTop : Qt::AlignVCenter));
}

} // namespace fw
