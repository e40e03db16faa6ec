#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace shelvora::AppLogo {

// Resource path of the product mark (an open book on a shelf, on a brand-teal tile).
QString resourcePath();

// The mark drawn at `size` logical pixels for a screen of `devicePixelRatio`; a transparent
// pixmap if the mark cannot be read.
QPixmap pixmap(QSize size, qreal devicePixelRatio = 1.0);

// The mark as an icon at the usual sizes from 16 to 256 pixels (window and task-bar icons).
QIcon icon();

}  // namespace shelvora::AppLogo
