#include "features/reading_room/presentation/reading_room_overview_view.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolTip>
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
    for (const Json& table : objectEntries(room.value("tables", Json()))) {
        auto* line = new QHBoxLayout;
        auto* identifier = new QLabel(card);
        identifier->setFixedWidth(100);
        const QString full = qText(textOf(table, "identifier"));
        identifier->setText(identifier->fontMetrics().elidedText(full, Qt::ElideRight, 100));
        identifier->setToolTip(full);
        line->addWidget(identifier, 0, Qt::AlignTop);
        std::vector<PositionDotsView::Dot> dots;
        for (const TablePosition& position : tablePositions(room, table)) {
            auto record = held.find(position.tableId, position.seatId);
            const std::string status = positionStatus(record, position.own);
            dots.push_back({status, qText(position.identifier) + QStringLiteral(" · ") + qText(humanize(status)),
                            std::move(record)});
        }
        auto* view = new PositionDotsView(std::move(dots), card);
        QPointer<QWidget> owner(card);
        QObject::connect(view, &PositionDotsView::dotPressed, card, [owner, timezone](const Json& record) {
            if (owner) showPositionDetails(record, timezone, owner->window());
        });
        line->addWidget(view, 1);
        column->addLayout(line);
    }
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

PositionDotsView::PositionDotsView(std::vector<Dot> dots, QWidget* parent) : QWidget(parent), _dots(std::move(dots)) {
    setObjectName(QStringLiteral("reading-room-position-dots"));
    setFocusPolicy(_dots.empty() ? Qt::NoFocus : Qt::StrongFocus);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PositionDotsView::perLine(int width) const { return std::max(1, (width + kGap) / (kCell + kGap)); }

QRect PositionDotsView::dotRect(int index) const {
    const int n = perLine(width());
    const int row = index / n;
    const int col = index % n;
    int x = col * (kCell + kGap);
    if (layoutDirection() == Qt::RightToLeft) x = width() - x - kCell;
    return {x, row * (kCell + kGap), kCell, kCell};
}

int PositionDotsView::dotAt(const QPoint& point) const {
    for (int i = 0; i < static_cast<int>(_dots.size()); ++i)
        if (dotRect(i).contains(point)) return i;
    return -1;
}

int PositionDotsView::heightForWidth(int width) const {
    if (_dots.empty()) return 0;
    const int lines = (static_cast<int>(_dots.size()) + perLine(width) - 1) / perLine(width);
    return lines * kCell + (lines - 1) * kGap;
}

QSize PositionDotsView::sizeHint() const {
    const int count = std::min<int>(static_cast<int>(_dots.size()), 7);
    const int w = std::max(kCell, count * kCell + std::max(0, count - 1) * kGap);
    return {w, heightForWidth(w)};
}

bool PositionDotsView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = dotAt(help->pos());
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), _dots[static_cast<std::size_t>(index)].tooltip, this, dotRect(index));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void PositionDotsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < static_cast<int>(_dots.size()); ++i) {
        const Dot& dot = _dots[static_cast<std::size_t>(i)];
        const QRect cell = dotRect(i);
        const QRectF circle(cell.center().x() - 8.0, cell.center().y() - 8.0, 17.0, 17.0);
        QColor colour(QRgb(positionDotColour(dot.status)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(circle);
        paintGlyph(painter, circle, dot.status);
        if (hasFocus() && i == _focused) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), 5, 5);
        }
    }
}

void PositionDotsView::press(int index) {
    if (index < 0 || index >= static_cast<int>(_dots.size())) return;
    const Dot& dot = _dots[static_cast<std::size_t>(index)];
    if (dot.record) emit dotPressed(*dot.record);
}

void PositionDotsView::mousePressEvent(QMouseEvent* event) {
    const int index = dotAt(event->position().toPoint());
    if (index < 0) return QWidget::mousePressEvent(event);
    _focused = index;
    update();
    press(index);
}

void PositionDotsView::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(_dots.size());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
        case Qt::Key_Right: _focused = std::clamp(_focused + (rtl ? -1 : 1), 0, count - 1); break;
        case Qt::Key_Left: _focused = std::clamp(_focused + (rtl ? 1 : -1), 0, count - 1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: press(_focused); return;
        default: return QWidget::keyPressEvent(event);
    }
    update();
    if (count > 0) QToolTip::showText(mapToGlobal(dotRect(_focused).center()), _dots[static_cast<std::size_t>(_focused)].tooltip, this);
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
