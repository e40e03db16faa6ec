#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace shelvora {

// A member's avatar: the photo, or else the initials, in a teal-tinted circle `size` pixels
// across. The Member 360 view, the list cards and the grid tiles share it.
QPixmap memberAvatarPixmap(const QString& initials, const QImage& photo, int size);

}  // namespace shelvora
