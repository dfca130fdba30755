#pragma once
#include "framework/ui/Types.h"
#include <QColor>
#include <algorithm>
#include <QString>
#include <Qt>
#include <string>
#include <string_view>

// Conversions between the framework's plain types and Qt's, for the framework's own code.
namespace fw {

QString toQt(std::string_view utf8);
std::string toStd(QString const&);

QColor toQt(Color);
Color fromQt(QColor const&);

Qt::CursorShape toQt(Cursor);

// The program counts text positions in characters (code points); QString counts UTF-16
// units. These convert a position within the given text, clamped to its bounds.
int codePointsBefore(QString const&, int utf16Index);
int utf16IndexOf(QString const&, int codePointIndex);

} // namespace fw
