#include "core/widgets/reading_elision.h"

namespace shelvora {

QString elidedInReadingOrder(const QFontMetrics& metrics, const QString& text, int width) {
    QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    if (shown == text) return shown;
    shown += text.isRightToLeft() ? QChar(0x200F) : QChar(0x200E);
    return shown;
}

}  // namespace shelvora
