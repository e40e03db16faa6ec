#pragma once

#include <QApplication>
#include <QString>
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

}  // namespace shelvora::testing
