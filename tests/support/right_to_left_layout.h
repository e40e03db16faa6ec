#pragma once

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <vector>

namespace shelvora::testing {

// Where the cursor stands before each character of `text` laid out on one line as a right-to-left
// paragraph (an Arabic screen's label): reading these from left to right gives the visual order.
inline std::vector<qreal> rightToLeftCursorPositions(const QString& text) {
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(4000);
    layout.endLayout();
    std::vector<qreal> positions;
    for (int index = 0; index < text.size(); ++index) positions.push_back(line.cursorToX(index));
    return positions;
}

// The shown labels of `root` whose text does not reach the start edge of its box when the
// interface reads right to left (a Latin name drawn at the far left of an Arabic form). Read from
// the drawn pixels, so whatever sets the alignment, the test sees where the text lands; labels
// meant to sit in the middle are left out.
inline QStringList labelsOffTheRightToLeftStartEdge(const QWidget& root, int slack = 4) {
    QStringList off;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().trimmed().isEmpty() || label->width() <= 0) continue;
        if (label->alignment() & Qt::AlignHCenter) continue;
        QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int rightmostInk = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() - 1; x > rightmostInk; --x) {
                if (qAlpha(image.pixel(x, y)) > 0) {
                    rightmostInk = x;
                    break;
                }
            }
        }
        if (rightmostInk < 0) continue;
        if (rightmostInk < label->contentsRect().right() - slack) off.push_back(label->text());
    }
    return off;
}

}  // namespace shelvora::testing
