#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace shelvora::ControlIcons {

// The line icons of the shared controls, drawn in code at `size` logical pixels.

QPixmap checkCircleOutline(int size, const QColor& colour);
QPixmap errorCircleOutline(int size, const QColor& colour);
QPixmap warningTriangle(int size, const QColor& colour);
QPixmap infoCircle(int size, const QColor& colour);
QPixmap close(int size, const QColor& colour);
// Adding an entry.
QPixmap plus(int size, const QColor& colour);
QPixmap check(int size, const QColor& colour);
QPixmap chevronDown(int size, const QColor& colour);
QPixmap search(int size, const QColor& colour);
QPixmap sun(int size, const QColor& colour);
QPixmap moon(int size, const QColor& colour);
QPixmap monitor(int size, const QColor& colour);
QPixmap translate(int size, const QColor& colour);
QPixmap table(int size, const QColor& colour);
QPixmap grid(int size, const QColor& colour);
QPixmap lightBulb(int size, const QColor& colour);
QPixmap refresh(int size, const QColor& colour);
QPixmap copy(int size, const QColor& colour);
// An arrow down onto a tray: saving a file.
QPixmap download(int size, const QColor& colour);
QPixmap crown(int size, const QColor& colour);
// Role marks: an open book (librarian), a bookmark (sub-librarian), an id badge (other staff).
QPixmap openBook(int size, const QColor& colour);
QPixmap bookmark(int size, const QColor& colour);
QPixmap idBadge(int size, const QColor& colour);
QPixmap heart(int size, const QColor& colour);
// A mobile phone.
QPixmap phone(int size, const QColor& colour);
// A pencil: editing an entry.
QPixmap pencil(int size, const QColor& colour);
// Two bars: pausing; a triangle: playing or switching on again.
QPixmap pause(int size, const QColor& colour);
QPixmap play(int size, const QColor& colour);
// A wall calendar: a date to pick.
QPixmap calendar(int size, const QColor& colour);
// Arrows that follow the reading direction: "back" points to where reading came from (left in
// English, right in Arabic), "forward" the other way.
QPixmap arrowBack(int size, const QColor& colour, Qt::LayoutDirection direction);
QPixmap chevronForward(int size, const QColor& colour, Qt::LayoutDirection direction);

// The pixmap as an icon that keeps its colour when the button is disabled or active.
QIcon icon(const QPixmap& pixmap);

}  // namespace shelvora::ControlIcons
