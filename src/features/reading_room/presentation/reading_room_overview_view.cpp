#include "features/reading_room/presentation/reading_room_overview_view.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/reading_room_desk_texts.h"
#include "core/widgets/flow_layout.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_reservations_view.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace reading_room_desk;

QString qText(const std::string& text) { return QString::fromStdString(text); }

QWidget* figureTile(const QString& label, const QString& value, const QString& glyph, bool dark, QWidget* parent) {
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("reading-room-figure"));
    tile->setStyleSheet(cardStyle(tile->objectName(), dark));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 14, 16, 14);
    auto* icon = new QLabel(glyph, tile);
    icon->setStyleSheet(QStringLiteral("color: #14B8A6; font-size: 18px; border: none; background: transparent;"));
    row->addWidget(icon);
    auto* name = new QLabel(label, tile);
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    row->addWidget(name, 1);
    auto* figure = new QLabel(value, tile);
    figure->setObjectName(QStringLiteral("reading-room-figure-value"));
    QFont font = figure->font();
    font = reading_room_desk::deskScaledFont(font, 1.6);
    font.setWeight(QFont::ExtraBold);
    figure->setFont(font);
    figure->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    row->addWidget(figure);
    return tile;
}

QWidget* roomCard(const Json& room, const DashboardPositions& held, const std::string& timezone, bool dark,
                  QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("reading-room-occupancy-room"));
    // One rule for the card's labels instead of a style sheet on each of its many lines.
    card->setStyleSheet(subtleStyle(card->objectName(), dark) +
                        QStringLiteral(" #reading-room-occupancy-room QLabel { border: none; background: transparent; }"));
    card->setFixedWidth(330);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    auto* name = new QLabel(qText(textOf(room, "name")), card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    std::vector<RoomPositionsView::Line> lines;
    for (const Json& table : objectEntries(room.value("tables", Json()))) {
        RoomPositionsView::Line line{qText(textOf(table, "identifier")), {}};
        for (const TablePosition& position : tablePositions(room, table)) {
            auto record = held.find(position.tableId, position.seatId);
            const std::string status = positionStatus(record, position.own);
            line.dots.push_back({status, qText(position.identifier) + QStringLiteral(" · ") + qText(humanize(status)),
                                 std::move(record)});
        }
        lines.push_back(std::move(line));
    }
    auto* view = new RoomPositionsView(std::move(lines), card);
    view->setAccessibleDescription(name->text());
    QPointer<QWidget> owner(card);
    QObject::connect(view, &RoomPositionsView::dotPressed, card, [owner, timezone](const Json& record) {
        if (owner) showPositionDetails(record, timezone, owner->window());
    });
    column->addWidget(view);
    return card;
}

void paintGlyph(QPainter& painter, const QRectF& circle, const std::string& status) {
    painter.setPen(QPen(Qt::white, 1.6));
    painter.setBrush(Qt::NoBrush);
    const QPointF c = circle.center();
    if (status == "occupied") {
        painter.setBrush(Qt::white);
        painter.drawEllipse(c + QPointF(0, -2.5), 2.2, 2.2);
        painter.drawChord(QRectF(c.x() - 4, c.y() + 0.5, 8, 7), 0, 180 * 16);
    } else if (status == "reserved") {
        painter.drawEllipse(c, 4.2, 4.2);
        painter.drawLine(c, c + QPointF(0, -3));
        painter.drawLine(c, c + QPointF(2.2, 0));
    } else if (status == "maintenance") {
        painter.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
        painter.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(-1, -1));
    } else {
        painter.setBrush(Qt::white);
        painter.drawEllipse(c, 2.2, 2.2);
    }
}

}  // namespace

RoomPositionsView::RoomPositionsView(std::vector<Line> lines, QWidget* parent)
    : PaintedCellsView(parent), _lines(std::move(lines)) {
    setObjectName(QStringLiteral("reading-room-position-dots"));
    for (int l = 0; l < static_cast<int>(_lines.size()); ++l)
        for (int d = 0; d < static_cast<int>(_lines[static_cast<std::size_t>(l)].dots.size()); ++d) _cellDots.emplace_back(l, d);
    cellsChanged();
}

const RoomPositionsView::Dot& RoomPositionsView::dot(int index) const {
    const auto [line, dot] = _cellDots.at(static_cast<std::size_t>(index));
    return _lines[static_cast<std::size_t>(line)].dots[static_cast<std::size_t>(dot)];
}

// Each line: the table's name in a fixed column, then its dots wrapping in the width left.
int RoomPositionsView::layoutLines(int width, std::vector<int>& tops, std::vector<QRect>* cells) const {
    constexpr int kNameGap = 8;
    constexpr int kLineGap = 6;
    const int textHeight = fontMetrics().height();
    const int dotsLeft = kNameWidth + kNameGap;
    const int perLine = std::max(1, (std::max(kCell, width - dotsLeft) + kGap) / (kCell + kGap));
    int y = 0;
    for (std::size_t l = 0; l < _lines.size(); ++l) {
        if (l > 0) y += kLineGap;
        tops.push_back(y);
        const int count = static_cast<int>(_lines[l].dots.size());
        const int rows = (count + perLine - 1) / perLine;
        if (cells) {
            for (int d = 0; d < count; ++d)
                cells->emplace_back(dotsLeft + (d % perLine) * (kCell + kGap), y + (d / perLine) * (kCell + kGap), kCell, kCell);
        }
        y += std::max(textHeight, rows > 0 ? rows * kCell + (rows - 1) * kGap : 0);
    }
    return y;
}

int RoomPositionsView::arrange(int width, std::vector<QRect>& cells) const {
    std::vector<int> tops;
    return layoutLines(width, tops, &cells);
}

int RoomPositionsView::preferredWidth() const { return kNameWidth + 8 + 7 * kCell + 6 * kGap; }

QRect RoomPositionsView::nameRect(int, int top) const {
    // Level with the middle of the first row of dots.
    const int textHeight = fontMetrics().height();
    return {0, top + std::max(0, (kCell - textHeight) / 2), kNameWidth, textHeight};
}

QString RoomPositionsView::cellText(int index) const { return dot(index).tooltip; }
bool RoomPositionsView::cellEnabled(int index) const { return dot(index).record.has_value(); }
void RoomPositionsView::cellActivated(int index) { emit dotPressed(*dot(index).record); }

void RoomPositionsView::paintBackground(QPainter& painter) {
    std::vector<int> tops;
    layoutLines(width(), tops, nullptr);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics = fontMetrics();
    for (std::size_t l = 0; l < _lines.size(); ++l) {
        const QRect area = visual(nameRect(static_cast<int>(l), tops[l]));
        painter.drawText(area, Qt::AlignLeading | Qt::AlignVCenter,
                         metrics.elidedText(_lines[l].identifier, Qt::ElideRight, kNameWidth));
    }
}

QString RoomPositionsView::tooltipAt(const QPoint& point, QRect& area) const {
    std::vector<int> tops;
    layoutLines(width(), tops, nullptr);
    for (std::size_t l = 0; l < _lines.size(); ++l) {
        const QRect name = visual(nameRect(static_cast<int>(l), tops[l]));
        if (name.contains(point)) {
            area = name;
            return _lines[l].identifier;
        }
    }
    return PaintedCellsView::tooltipAt(point, area);
}

void RoomPositionsView::paintCell(QPainter& painter, int index, const QRect& cell, bool hovered) {
    const Dot& shown = dot(index);
    const QRectF circle(cell.center().x() - 8.0, cell.center().y() - 8.0, 17.0, 17.0);
    QColor colour(QRgb(positionDotColour(shown.status)));
    if (hovered) colour = colour.lighter(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(circle);
    paintGlyph(painter, circle, shown.status);
}

ReadingRoomFiguresGrid::ReadingRoomFiguresGrid(std::vector<QWidget*> tiles, QWidget* parent)
    : QWidget(parent), _tiles(std::move(tiles)) {
    setObjectName(QStringLiteral("reading-room-figures"));
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(12);
    for (QWidget* tile : _tiles) tile->setParent(this);
    arrange(1);
}

void ReadingRoomFiguresGrid::arrange(int perLine) {
    if (perLine == _perLine) return;
    for (QWidget* tile : _tiles) _grid->removeWidget(tile);
    for (int column = 0; column < 4; ++column) _grid->setColumnStretch(column, column < perLine ? 1 : 0);
    for (std::size_t i = 0; i < _tiles.size(); ++i)
        _grid->addWidget(_tiles[i], static_cast<int>(i) / perLine, static_cast<int>(i) % perLine);
    _perLine = perLine;
}

void ReadingRoomFiguresGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(figuresPerLine(width()));
}

QWidget* makeReadingRoomOverview(const Json& dashboard, const std::vector<Json>& rooms, const std::string& timezone,
                                 bool dark, QWidget* parent) {
    const ReadingRoomDeskTexts& t = deskTexts();
    auto* tab = new QWidget(parent);
    tab->setObjectName(QStringLiteral("reading-room-overview"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const auto figure = [&](const char* key) { return toInt(dashboard.value(key, Json())); };
    const QString occupied = QString::number(figure("occupied"));
    std::vector<QWidget*> tiles{
        figureTile(deskText(t.figureCurrentOccupancy), occupied + QStringLiteral(" / ") + QString::number(figure("capacity")),
                   QStringLiteral("◉"), dark, tab),
        figureTile(deskText(t.figureAvailable), QString::number(figure("available")), QStringLiteral("✓"), dark, tab),
        figureTile(deskText(t.figureReservedToday), QString::number(figure("reservedToday")), QStringLiteral("◷"), dark, tab),
        figureTile(deskText(t.figureCurrentlyOccupied), occupied, QStringLiteral("●"), dark, tab)};
    column->addWidget(new ReadingRoomFiguresGrid(std::move(tiles), tab));

    auto* arrivals = new QWidget;
    arrivals->setStyleSheet(reservationTileStyle(dark));
    auto* arrivalList = new QVBoxLayout(arrivals);
    arrivalList->setContentsMargins(0, 0, 0, 0);
    const std::vector<Json> upcoming = objectEntries(dashboard.value("upcoming", Json()));
    for (const Json& row : upcoming) arrivalList->addWidget(makeReservationTile(row, timezone, dark, std::nullopt, arrivals));
    if (upcoming.empty()) arrivalList->addWidget(emptyText(deskText(t.noUpcoming), arrivals));
    column->addWidget(sectionCard(deskText(t.expectedArrivals), arrivals, dark, tab));

    auto* roomArea = new QWidget;
    roomArea->setObjectName(QStringLiteral("reading-room-occupancy-rooms"));
    if (rooms.empty()) {
        auto* single = new QVBoxLayout(roomArea);
        single->setContentsMargins(0, 0, 0, 0);
        single->addWidget(emptyText(deskText(t.noRooms), roomArea));
    } else {
        auto* flow = new FlowLayout(roomArea, 12, 12);
        flow->setContentsMargins(0, 0, 0, 0);
        const DashboardPositions held(dashboard);
        // Rooms of one line start level, however many tables each has.
        for (const Json& room : rooms) {
            QWidget* card = roomCard(room, held, timezone, dark, roomArea);
            flow->addWidget(card);
            flow->setAlignment(card, Qt::AlignTop);
        }
    }
    column->addWidget(sectionCard(deskText(t.currentOccupancy), roomArea, dark, tab));
    column->addStretch(1);
    return tab;
}

QDialog* makePositionDetailsDialog(const Json& record, const std::string& timezone, QWidget* parent) {
    const ReadingRoomDeskTexts& t = deskTexts();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("reading-room-position-details"));
    QString title = qText(textOf(record, "roomName")) + QStringLiteral(" · ") + qText(textOf(record, "tableIdentifier"));
    if (record.contains("seatIdentifier") && !record["seatIdentifier"].is_null())
        title += QStringLiteral(" · ") + qText(textOf(record, "seatIdentifier"));
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("reading-room-details-title"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    auto* body = new QWidget(dialog);
    body->setFixedWidth(420);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    const bool hasStatus = record.contains("status") && !record["status"].is_null();
    lines->addWidget(statusChip(hasStatus ? textOf(record, "status") : std::string("available"), body));
    const auto present = [&](const char* key) { return record.contains(key) && !record[key].is_null(); };
    const auto addLine = [&](const QString& text, const char* name, bool strong) {
        auto* label = new QLabel(text, body);
        label->setObjectName(QString::fromLatin1(name));
        if (strong) label->setFont(bold);
        lines->addWidget(label);
    };
    if (present("memberName")) {
        addLine(qText(textOf(record, "memberName")), "reading-room-details-member", true);
        if (present("memberVisibleId")) addLine(qText(textOf(record, "memberVisibleId")), "reading-room-details-visible-id", false);
    }
    if (present("startsAt"))
        addLine(deskText(t.checkIn) + QStringLiteral(": ") + dateTimeText(record["startsAt"], timezone),
                "reading-room-details-check-in", false);
    if (present("endsAt"))
        addLine(deskText(t.checkOut) + QStringLiteral(": ") + dateTimeText(record["endsAt"], timezone),
                "reading-room-details-check-out", false);
    column->addWidget(body);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* close = buttons->addButton(deskText(t.close), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("reading-room-details-close"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog;
}

void showPositionDetails(const Json& record, const std::string& timezone, QWidget* parent) {
    QDialog* dialog = makePositionDetailsDialog(record, timezone, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace shelvora

#include "moc_reading_room_overview_view.cpp"
