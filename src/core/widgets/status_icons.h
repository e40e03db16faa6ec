#pragma once

#include <QColor>
#include <QPixmap>

#include <functional>

class QPainter;

namespace shelvora::StatusIcons {

// Small icons drawn in code at `size` logical pixels, sharp on the screen's pixel ratio.

// A transparent `size` square on which `paint` draws in a 24 by 24 grid, antialiased.
QPixmap drawOnGrid(int size, const std::function<void(QPainter&)>& paint);

// A filled circle with a check mark cut out.
QPixmap checkCircle(int size, const QColor& colour);
// A filled circle with an exclamation mark cut out.
QPixmap errorCircle(int size, const QColor& colour);
// A circle outline with a lower-case "i".
QPixmap info(int size, const QColor& colour);
// A wrench: something needs repairing.
QPixmap wrench(int size, const QColor& colour);
// An arrow turning back on itself (restore, restart).
QPixmap restart(int size, const QColor& colour);

}  // namespace shelvora::StatusIcons
