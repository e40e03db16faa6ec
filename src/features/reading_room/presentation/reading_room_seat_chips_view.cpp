#include "features/reading_room/presentation/reading_room_seat_chips_view.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <limits>

#include "core/localization/reading_room_setup_texts.h"
#include "features/reading_room/presentation/reading_room_setup_widgets.h"

namespace shelvora {
namespace {

constexpr int kChipPadding = 10;  // each side of a chip's caption
constexpr int kChipGap = 6;
constexpr int kLineGap = 6;  // between the heading's lines, the chips and "+ Add seat"
const QString kWarningMark = QStringLiteral("⚠");
const QColor kWarningColour(0xF5, 0x9E, 0x0B);

// Captions repeat across a library's tables (seats A to F at most tables), so their widths are kept
// per font and measured once each (on the interface thread only).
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

SeatChipsView::SeatChipsView(Heading heading, std::vector<Chip> chips, QString addSeat, Colours colours, QWidget* parent)
    : PaintedCellsView(parent),
      _heading(std::move(heading)),
      _chips(std::move(chips)),
      _addSeat(std::move(addSeat)),
      _colours(std::move(colours)) {
    setObjectName(QStringLiteral("reading-room-seat-chips"));
    setAccessibleDescription(_heading.identifier);
    cellsChanged();
}

QFont SeatChipsView::chipFont() const {
    QFont chips = font();
    chips.setWeight(QFont::DemiBold);
    return chips;
}

QFont SeatChipsView::boldFont() const {
    QFont bold = font();
    bold.setBold(true);
    return bold;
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
    if (index == addSeatCell()) return _addSeat;
    const Chip& chip = _chips.at(static_cast<std::size_t>(index));
    if (!chip.maintenance) return chip.identifier;
    return chip.identifier + QStringLiteral(" · ") + reading_room_setup::setupText(reading_room_setup::setupTexts().maintenance);
}

void SeatChipsView::cellActivated(int index) {
    if (index == addSeatCell()) emit addSeatPressed();
    else emit chipPressed(index);
}

const std::vector<int>& SeatChipsView::captionWidths() const {
    if (_captionWidths.size() != _chips.size()) {
        _captionWidths.clear();
        const QFont chips = chipFont();
        for (int i = 0; i < static_cast<int>(_chips.size()); ++i) _captionWidths.push_back(seatCaptionWidth(chips, chipText(i)));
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

// The heading's lines stacked as the card's labels were: the name (with the mark after it), what
// the table is about (wrapped), then the seat count.
SeatChipsView::HeadingRects SeatChipsView::headingRects(int width) const {
    HeadingRects out;
    const QFontMetrics bold(boldFont());
    const QFontMetrics plain(font());
    const int markWidth = _heading.maintenance ? bold.horizontalAdvance(kWarningMark) + kLineGap : 0;
    // The name may take the line but the mark; the mark follows the name as drawn (a rounded
    // advance can be a fraction short of the text, so one pixel more).
    const int identifierWidth = std::max(0, width - markWidth);
    out.identifier = QRect(0, 0, identifierWidth, bold.height());
    if (_heading.maintenance) {
        const int shown = std::min(bold.horizontalAdvance(_heading.identifier) + 1, identifierWidth);
        out.mark = QRect(shown + kLineGap, 0, markWidth - kLineGap, bold.height());
    }
    int y = out.identifier.bottom() + 1 + kLineGap;
    if (!_heading.about.isEmpty()) {
        const QRect wrapped = plain.boundingRect(QRect(0, 0, std::max(1, width), std::numeric_limits<int>::max() / 2),
                                                 Qt::TextWordWrap | Qt::AlignLeft, _heading.about);
        out.about = QRect(0, y, std::max(1, width), wrapped.height());
        y += wrapped.height() + kLineGap;
    }
    out.seatCount = QRect(0, y, std::max(1, width), plain.height());
    out.bottom = out.seatCount.bottom() + 1;
    return out;
}

// Chips keep their caption's width and wrap like words; a name wider than the line is cut short.
// "+ Add seat" takes the line after them.
int SeatChipsView::arrange(int width, std::vector<QRect>& cells) const {
    const int top = headingRects(width).bottom + kLineGap;
    const std::vector<int>& captions = captionWidths();
    const QFontMetrics chips(chipFont());
    const int height = chips.height() + 8;
    const int limit = std::max(height, width);
    int x = 0;
    int y = top;
    for (int i = 0; i < static_cast<int>(_chips.size()); ++i) {
        const int w = std::min(limit, captions[static_cast<std::size_t>(i)] + 2 * kChipPadding + 2);
        if (x > 0 && x + w > limit) {
            x = 0;
            y += height + kChipGap;
        }
        cells.emplace_back(x, y, w, height);
        x += w + kChipGap;
    }
    if (!_chips.empty()) y += height + kLineGap;
    const int addHeight = chips.height() + 4;
    cells.emplace_back(0, y, std::min(limit, seatCaptionWidth(chipFont(), _addSeat) + 4), addHeight);
    return y + addHeight;
}

int SeatChipsView::preferredWidth() const { return 232; }

void SeatChipsView::paintBackground(QPainter& painter) {
    const HeadingRects rects = headingRects(width());
    const Qt::Alignment leading = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter);
    const QColor text = palette().color(foregroundRole());
    painter.save();
    painter.setFont(boldFont());
    painter.setPen(text);
    painter.drawText(visual(rects.identifier), leading,
                     painter.fontMetrics().elidedText(_heading.identifier, Qt::ElideRight, rects.identifier.width()));
    if (_heading.maintenance) {
        painter.setPen(kWarningColour);
        painter.drawText(visual(rects.mark), leading, kWarningMark);
    }
    painter.setFont(font());
    if (!_heading.about.isEmpty()) {
        painter.setPen(_colours.muted);
        painter.drawText(visual(rects.about), leading | Qt::AlignTop | Qt::TextWordWrap, _heading.about);
    }
    painter.setPen(text);
    painter.drawText(visual(rects.seatCount), leading, _heading.seatCount);
    painter.restore();
}

void SeatChipsView::paintCell(QPainter& painter, int index, const QRect& rect, bool hovered) {
    painter.setFont(chipFont());
    if (index == addSeatCell()) {
        QFont caption = painter.font();
        caption.setUnderline(hovered);
        painter.setFont(caption);
        painter.setPen(_colours.accent);
        painter.drawText(rect, QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter),
                         painter.fontMetrics().elidedText(_addSeat, Qt::ElideRight, rect.width()));
        return;
    }
    // A light wash of the desk's teal under the theme's caption colour, as the tab's other chips.
    QColor fill(20, 184, 166);
    fill.setAlphaF(hovered ? 0.18f : 0.08f);
    QColor border(20, 184, 166);
    border.setAlphaF(0.35f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, 12, 12);
    painter.setPen(_colours.accent);
    const QRect caption = rect.adjusted(kChipPadding, 0, -kChipPadding, 0);
    painter.drawText(caption, Qt::AlignCenter, painter.fontMetrics().elidedText(chipText(index), Qt::ElideRight, caption.width()));
}

// The warning mark names what it warns of, as the chips name their seats.
QString SeatChipsView::tooltipAt(const QPoint& point, QRect& area) const {
    if (_heading.maintenance) {
        const QRect mark = visual(headingRects(width()).mark);
        if (mark.contains(point)) {
            area = mark;
            return reading_room_setup::setupText(reading_room_setup::setupTexts().maintenance);
        }
    }
    return PaintedCellsView::tooltipAt(point, area);
}

}  // namespace shelvora

#include "moc_reading_room_seat_chips_view.cpp"
