#include "core/widgets/reading_side.h"

#include <QGuiApplication>

namespace shelvora {

Qt::Alignment readingSideAlignment(Qt::Alignment vertical) {
    return Qt::AlignAbsolute | vertical | (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
}

}  // namespace shelvora
