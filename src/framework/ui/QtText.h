#pragma once
#include "framework/ui/Types.h"
#include <QColor>
#include <QFont>
#include <algorithm>
#include <QString>
#include <Qt>
#include <string>
#include <string_view>

class QMimeData;

// Conversions between the framework's plain types and Qt's, for the framework's own code.
namespace fw {

QString toQt(std::string_view utf8);
std::string toStd(QString const&);

QColor toQt(Color);
Color fromQt(QColor const&);

Qt::CursorShape toQt(Cursor);

// Text sizes in the window designs are points of a 72 dpi screen, one pixel each, and the
// row heights and column widths were drawn for them. Qt's points follow the screen's real
// resolution, which would make the text too large for its rows; this sets the size so the
// text is as many pixels high as the design says. A size of 0 or less keeps the system's.
void setDesignTextSize(QFont&, double size);
double designTextSize(QFont const&);

// The program counts text positions in characters (code points); QString counts UTF-16
// units. These convert a position within the given text, clamped to its bounds.
int codePointsBefore(QString const&, int utf16Index);
int utf16IndexOf(QString const&, int codePointIndex);

// What an empty clipboard or primary selection (nobody owns it) hands over: data with no
// format at all. Qt 6.4's text control reads the first format of what it inserts without
// looking, so such data must never reach it.
bool holdsAnyFormat(QMimeData const*);

} // namespace fw
