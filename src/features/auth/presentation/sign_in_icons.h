#pragma once

#include <QColor>
#include <QPixmap>

namespace shelvora::SignInIcons {

// Icons of the sign-in and profile screens, drawn in code at `size` logical pixels.
QPixmap atSign(int size, const QColor& colour);
QPixmap lock(int size, const QColor& colour);
QPixmap eye(int size, const QColor& colour, bool crossed);
QPixmap gear(int size, const QColor& colour);
QPixmap camera(int size, const QColor& colour);
QPixmap image(int size, const QColor& colour);
// The provider marks of the browser sign-in buttons, drawn for this product.
QPixmap googleMark(int size);
QPixmap microsoftMark(int size);

}  // namespace shelvora::SignInIcons
