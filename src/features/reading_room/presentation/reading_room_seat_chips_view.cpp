#include "features/reading_room/presentation/reading_room_seat_chips_view.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QStringList>

#include <algorithm>

#include "core/localization/reading_room_setup_texts.h"
#include "features/reading_room/presentation/reading_room_setup_widgets.h"

namespace shelvora {
namespace {

constexpr int kChipPadding = 10;  // each side of a chip's caption
constexpr int kChipGap = 6;

}  // namespace

SeatChipsView::SeatChipsView(std::vector<Chip> chips, QColor accent, QWidget* parent)
    : PaintedCellsView(parent), _chips(std::move(chips)), _accent(std::move(accent)) {
    setObjectName(QStringLiteral("reading-room-seat-chips"));
    QFont captions = font();
    captions.setWeight(QFont::DemiBold);
    setFont(captions);
    cellsChanged();
}

QString SeatChipsView::chipText(int index) const {
    const Chip& chip = _chips.at(static_cast<std::size_t>(index));
    return (chip.maintenance ? QStringLiteral("🛠 ") : QStringLiteral("🪑 ")) + chip.identifier;
}

QStringList SeatChipsView::chipTexts() const {
    QStringList out;
    for (int i = 0; i < static_cast<int>(_chips.size()); ++i) out << chipText(i);
    return out;
}

QString SeatChipsView::cellText(int index) const {
    const Chip& chip = _chips.at(static_cast<std::size_t>(index));
    if (!chip.maintenance) return chip.identifier;
    return chip.identifier + QStringLiteral(" · ") + reading_room_setup::setupText(reading_room_setup::setupTexts().maintenance);
}

// Captions repeat across a library's tables (seats A to F at most tables), so their widths are kept
// per font and measured once each (on the interface thread only).
namespace {
int seatCaptionWidth(const QFont& font, const QString& caption) {
    static QString cachedFont;
    static QHash<QString, int> widths;
    const QString key = font.key();
    if (key != cachedFont) {
        widths.clear();
        cachedFont = key;
    }
    auto found = widths.constFind(caption);
    if (found == widths.constEnd()) found = widths.insert(caption, QFontMetrics(font).horizontalAdvance(caption));
    return *found;
}
}  // namespace

const std::vector<int>& SeatChipsView::captionWidths() const {
    if (_captionWidths.size() != _chips.size()) {
        _captionWidths.clear();
        for (int i = 0; i < static_cast<int>(_chips.size()); ++i) _captionWidths.push_back(seatCaptionWidth(font(), chipText(i)));
    }
    return _captionWidths;
}

void SeatChipsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        _captionWidths.clear();
        cellsChanged();
    }
    PaintedCellsView::changeEvent(event);
}

// Chips keep their caption's width and wrap like words; a name wider than the line is cut short.
int SeatChipsView::arrange(int width, std::vector<QRect>& cells) const {
    if (_chips.empty()) return 0;
    const std::vector<int>& captions = captionWidths();
    const int height = fontMetrics().height() + 8;
    const int limit = std::max(height, width);
    int x = 0;
    int y = 0;
    for (int i = 0; i < static_cast<int>(_chips.size()); ++i) {
        const int w = std::min(limit, captions[static_cast<std::size_t>(i)] + 2 * kChipPadding + 2);
        if (x > 0 && x + w > limit) {
            x = 0;
            y += height + kChipGap;
        }
        cells.emplace_back(x, y, w, height);
        x += w + kChipGap;
    }
    return y + height;
}

int SeatChipsView::preferredWidth() const { return 232; }

void SeatChipsView::paintCell(QPainter& painter, int index, const QRect& rect, bool hovered) {
    // A light wash of the desk's teal under the theme's caption colour, as the tab's other chips.
    QColor fill(20, 184, 166);
    fill.setAlphaF(hovered ? 0.18f : 0.08f);
    QColor border(20, 184, 166);
    border.setAlphaF(0.35f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, 12, 12);
    painter.setPen(_accent);
    const QRect caption = rect.adjusted(kChipPadding, 0, -kChipPadding, 0);
    painter.drawText(caption, Qt::AlignCenter, fontMetrics().elidedText(chipText(index), Qt::ElideRight, caption.width()));
}

}  // namespace shelvora

#include "moc_reading_room_seat_chips_view.cpp"
