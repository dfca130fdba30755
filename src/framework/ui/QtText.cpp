/*
 * Converts between the framework's plain values and Qt's: UTF-8 strings, RGB colours, cursor
 * shapes, design text sizes, and positions counted in code points or UTF-16 units. Both position
 * functions clamp to the text's bounds. Design sizes convert through the primary screen's logical
 * dpi, with 96 as the fallback.
 */
#include "framework/ui/QtText.h"
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

namespace fw {

QString toQt(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toStd(QString const& text)
{
    QByteArray const utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QColor toQt(Color c)
{
    return QColor(c.red, c.green, c.blue);
}

Color fromQt(QColor const& c)
{
    // Converted with toRgb first, so a colour held in another spec still yields RGB channels;
    // alpha is dropped.
    QColor const rgb = c.toRgb();
    return Color{static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
                 static_cast<std::uint8_t>(rgb.blue())};
}

Qt::CursorShape toQt(Cursor cursor)
{
    switch (cursor) {
    case Cursor::Arrow:
        return Qt::ArrowCursor;
    case Cursor::FingerPointer:
        return Qt::PointingHandCursor;
    case Cursor::SplitterNorthSouth:
        return Qt::SplitVCursor;
    case Cursor::SplitterEastWest:
        return Qt::SplitHCursor;
    }
    // Reached only for a value outside the listed cases.
    return Qt::ArrowCursor;
}

int codePointsBefore(QString const& text, int utf16Index)
{
    // Example: "a", a surrogate pair, "b" is four units; index 3 counts a and the pair's high
    // half, giving 2; any index past 4 clamps to 4, giving 3.
    qsizetype const end = std::clamp<qsizetype>(utf16Index, 0, text.size());
    int count = 0;
    for (qsizetype i = 0; i < end; ++i) {
        // The low half of a pair belongs to the character its high half started.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

int utf16IndexOf(QString const& text, int codePointIndex)
{
    if (codePointIndex <= 0)
        return 0;
    qsizetype i = 0;
    int count = 0;
    // For the same text, code point 2 steps 1 then 2 units and returns 3; an index past the last
    // character stops at the text's size.
    while (i < text.size() && count < codePointIndex) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            i += 2;
        else
            ++i;
        ++count;
    }
    return static_cast<int>(i);
}

} // namespace fw

namespace fw {

namespace {

double screenDpi()
{
    QScreen const* screen = QGuiApplication::primaryScreen();
    double const dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

} // namespace

void setDesignTextSize(QFont& font, double size)
{
    // Example: at 144 dpi a design size of 12 becomes 6 points, which Qt draws 12 pixels high.
    if (size > 0)
        font.setPointSizeF(size * 72.0 / screenDpi());
    else
        font.setPointSizeF(QFont().pointSizeF());
}

double designTextSize(QFont const& font)
{
    return font.pointSizeF() * screenDpi() / 72.0;
}

bool holdsAnyFormat(QMimeData const* data)
{
    return data && !data->formats().isEmpty();
}

} // namespace fw
