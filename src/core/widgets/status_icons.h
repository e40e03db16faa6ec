#pragma once

#include <QColor>
#include <QPixmap>

namespace shelvora::StatusIcons {

// Small icons drawn in code at `size` logical pixels, sharp on the screen's pixel ratio.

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
