#pragma once

#include <QColor>
#include <QPixmap>

namespace shelvora::ShellHeaderIcons {

// The line icons of the page headers, drawn in code at `size` logical pixels.
QPixmap bell(int size, const QColor& colour);
QPixmap menu(int size, const QColor& colour);
QPixmap back(int size, const QColor& colour, bool rightToLeft);
QPixmap logout(int size, const QColor& colour);
QPixmap person(int size, const QColor& colour);
QPixmap library(int size, const QColor& colour);
QPixmap sparkle(int size, const QColor& colour);
QPixmap settings(int size, const QColor& colour);
QPixmap guide(int size, const QColor& colour);

}  // namespace shelvora::ShellHeaderIcons
