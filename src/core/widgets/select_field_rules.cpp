#include "core/widgets/select_field_rules.h"

#include <algorithm>

namespace shelvora {

namespace {
constexpr int kSideMargin = 12;
constexpr int kGap = 6;
constexpr int kMinHeight = 120;
constexpr int kMaxHeight = 280;
}  // namespace

QRect SelectMenuPlacement::rectFor(int contentHeight) const {
    const int height = std::min(contentHeight, maxHeight);
    return upward ? QRect(left, edge - height, width, height) : QRect(left, edge, width, height);
}

SelectMenuPlacement placeSelectMenu(const QRect& field, const QSize& overlay) {
    SelectMenuPlacement placement;
    placement.width = std::max(0, std::min(field.width(), overlay.width() - 2 * kSideMargin));
    int left = field.left();
    left = std::min(left, overlay.width() - kSideMargin - placement.width);
    placement.left = std::max(left, kSideMargin);

    const int fieldBottom = field.top() + field.height();
    const int roomBelow = overlay.height() - fieldBottom - kSideMargin;
    const int roomAbove = field.top() - kSideMargin;
    placement.upward = roomBelow < 180 && roomAbove > roomBelow && roomAbove > 160;
    const int room = placement.upward ? roomAbove : roomBelow;
    // The lower bound wins over the room.
    placement.maxHeight = std::max(kMinHeight, std::min(room - kGap, kMaxHeight));
    placement.edge = placement.upward ? field.top() - kGap : fieldBottom + kGap;
    return placement;
}

SelectSearch::SelectSearch(const QString& query) : _text(query.trimmed().toLower()), _digits(digitsOf(_text)) {}

bool SelectSearch::matches(const QString& itemText, const QString& itemDigits) const {
    if (_text.isEmpty()) return true;
    if (itemText.contains(_text)) return true;
    return !_digits.isEmpty() && itemDigits.contains(_digits);
}

QString SelectSearch::searchTextOf(const QString& label, const QString& valueText, const QString& extra) {
    return (label + QLatin1Char(' ') + valueText + QLatin1Char(' ') + extra).toLower();
}

QString SelectSearch::digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')) digits += c;
    }
    return digits;
}

}  // namespace shelvora
