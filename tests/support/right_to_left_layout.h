#pragma once

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <vector>

namespace shelvora::testing {

// Where the cursor stands before each character of `text` laid out on one line as a paragraph of
// `direction`: reading these from left to right gives the visual order.
inline std::vector<qreal> lineCursorPositions(const QString& text, Qt::LayoutDirection direction) {
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(4000);
    layout.endLayout();
    std::vector<qreal> positions;
    for (int index = 0; index < text.size(); ++index) positions.push_back(line.cursorToX(index));
    return positions;
}

// The same on a right-to-left paragraph (an Arabic screen's label).
inline std::vector<qreal> rightToLeftCursorPositions(const QString& text) {
    return lineCursorPositions(text, Qt::RightToLeft);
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

// The shown line edits of `root` whose typed text is drawn nearer their left edge than their right
// one when the interface reads right to left (a typed date at the far left of an Arabic form). The
// text's ink is what differs from the same box drawn empty, so frames and padding do not count.
inline QStringList lineEditsOffTheRightToLeftStartEdge(const QWidget& root, int slack = 4) {
    QStringList off;
    for (QLineEdit* box : root.findChildren<QLineEdit*>()) {
        if (!box->isVisibleTo(&root) || box->text().trimmed().isEmpty() || box->width() <= 0) continue;
        if (box->alignment() & Qt::AlignHCenter) continue;
        const auto drawn = [box] {
            QImage image(box->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            box->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const QImage typed = drawn();
        const QString text = box->text();
        const QString placeholder = box->placeholderText();
        {
            const QSignalBlocker quiet(box);
            box->setText(QString());
            box->setPlaceholderText(QString());
        }
        const QImage empty = drawn();
        {
            const QSignalBlocker quiet(box);
            box->setText(text);
            box->setPlaceholderText(placeholder);
        }
        int leftmost = typed.width();
        int rightmost = -1;
        for (int y = 0; y < typed.height(); ++y) {
            for (int x = 0; x < typed.width(); ++x) {
                if (typed.pixel(x, y) == empty.pixel(x, y)) continue;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
        if (rightmost < 0) continue;
        if (typed.width() - 1 - rightmost > leftmost + slack) off.push_back(text);
    }
    return off;
}

}  // namespace shelvora::testing
