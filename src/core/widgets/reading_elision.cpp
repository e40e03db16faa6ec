#include "core/widgets/reading_elision.h"

#include <QTextLayout>
#include <QTextOption>

namespace shelvora {

QString elidedInReadingOrder(const QFontMetrics& metrics, const QString& text, int width) {
    QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    if (shown == text) return shown;
    shown += text.isRightToLeft() ? QChar(0x200F) : QChar(0x200E);
    return shown;
}

QStringList elidedLinesInReadingOrder(const QFont& font, const QString& text, int width, int maxLines) {
    const QFontMetrics metrics(font);
    QStringList lines;
    QString rest = text;
    while (static_cast<int>(lines.size()) + 1 < maxLines && metrics.horizontalAdvance(rest) > width) {
        QTextLayout layout(rest, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            layout.endLayout();
            break;
        }
        line.setLineWidth(width);
        const int cut = line.textStart() + line.textLength();
        layout.endLayout();
        if (cut <= 0) break;
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    if (!rest.isEmpty() || lines.isEmpty()) lines << elidedInReadingOrder(metrics, rest, width);
    return lines;
}

}  // namespace shelvora
