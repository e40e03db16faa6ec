#include "features/reading_room/presentation/reading_room_check_in_view.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "core/localization/reading_room_booking_texts.h"
#include "core/localization/reading_room_desk_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "features/reading_room/domain/reading_room_booking_rules.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_desk.h"
#include "features/visitor_manager/presentation/visitor_avatar.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace reading_room_desk;
constexpr QRgb kCheckInTeal = 0xFF14B8A6;


QPushButton* checkInTonalButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(20,184,166,0.14); color: %1; border: none; border-radius: 8px; padding: 6px 12px; "
        "font-weight: 600; } QPushButton:disabled { color: #9CA3AF; background: rgba(148,163,184,0.14); }")
                              .arg(AppTheme::isDarkActive() ? QStringLiteral("#5EEAD4") : QStringLiteral("#0F766E")));
    return button;
}

// A pressable row of the member results.
class CheckInResultRow : public QFrame {
public:
    CheckInResultRow(std::function<void()> pressed, QWidget* parent) : QFrame(parent), _pressed(std::move(pressed)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _pressed();
    }

private:
    std::function<void()> _pressed;
};

// One arrival or session row: picture, member and place, start time and its button.
QWidget* checkInDeskRow(const Json& row, QWidget* lead, const std::string& timeKey, QPushButton* button, const std::string& timezone,
                 bool dark, QWidget* parent) {
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("reading-room-check-in-row"));
    tile->setStyleSheet(subtleStyle(tile->objectName(), dark));
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(12, 8, 8, 8);
    line->setSpacing(10);
    lead->setParent(tile);
    line->addWidget(lead);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* member = deskBoldLabel(deskQText(textOf(row, "member_name")), tile);
    deskStartAlign(member);
    text->addWidget(member);
    auto* where = deskPlainLabel(deskPlaceText(row), tile);
    deskStartAlign(where);
    where->setStyleSheet(QStringLiteral("color: #6B7280; border: none; background: transparent;"));
    where->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(where);
    line->addLayout(text, 1);
    line->addWidget(deskPlainLabel(dateTimeText(row.value(timeKey, Json()), timezone), tile));
    button->setParent(tile);
    line->addWidget(button);
    return tile;
}

// Paints one free position: kind icon, room, table and seat, and a teal mark when chosen.
class WalkInPositionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, 52}; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool chosen = option.state & QStyle::State_Selected;
        const QRect box = option.rect.adjusted(2, 2, -2, -2);
        if (chosen) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(20, 184, 166, 36));
            painter->drawRoundedRect(box, 10, 10);
        }
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect icon = rtl ? QRect(box.right() - 36, box.top() + 10, 28, 28) : QRect(box.left() + 8, box.top() + 10, 28, 28);
        painter->setPen(QColor::fromRgba(kCheckInTeal));
        painter->drawText(icon, Qt::AlignCenter, index.data(WalkInPositionModel::SeatRole).toBool() ? QStringLiteral("🪑")
                                                                                                    : QStringLiteral("▭"));
        const QRect text = box.adjusted(rtl ? 36 : 44, 4, rtl ? -44 : -36, -4);
        QFont title = option.font;
        title.setBold(true);
        painter->setFont(title);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignVCenter | Qt::AlignLeading,
                          index.data(Qt::DisplayRole).toString());
        painter->setFont(option.font);
        painter->setPen(QColor(0x6B, 0x72, 0x80));
        painter->drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignVCenter | Qt::AlignLeading,
                          index.data(WalkInPositionModel::SubtitleRole).toString());
        if (chosen) {
            const QRect mark = rtl ? QRect(box.left() + 8, box.top() + 14, 20, 20) : QRect(box.right() - 28, box.top() + 14, 20, 20);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor::fromRgba(kCheckInTeal));
            painter->drawEllipse(mark);
            painter->setPen(Qt::white);
            painter->drawText(mark, Qt::AlignCenter, QStringLiteral("✓"));
        }
        painter->restore();
    }
};

}  // namespace

ReadingRoomResponsivePair::ReadingRoomResponsivePair(QWidget* first, QWidget* second, int threshold, bool halves,
                                                     QString wideName, QString narrowName, QWidget* parent)
    : QWidget(parent), _first(first), _second(second), _threshold(threshold), _halves(halves),
      _wideName(std::move(wideName)), _narrowName(std::move(narrowName)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _inner = new QWidget(this);
    outer->addWidget(_inner);
    _layout = new QBoxLayout(QBoxLayout::LeftToRight, _inner);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(12);
    _layout->addWidget(first, 1, halves ? Qt::AlignTop : Qt::Alignment());
    _layout->addWidget(second, halves ? 1 : 0, halves ? Qt::AlignTop : Qt::Alignment());
    arrange(_threshold);
}

void ReadingRoomResponsivePair::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void ReadingRoomResponsivePair::arrange(int width) {
    _stacked = width < _threshold;
    _layout->setDirection(_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _layout->setStretchFactor(_second, _halves || _stacked ? 1 : 0);
    _inner->setObjectName(_stacked ? _narrowName : _wideName);
}

QWidget* makeCheckInMemberAvatar(const Json& entry, int side, QWidget* parent) {
    std::string reference;
    for (const char* key : {"profile_image_url", "member_image_url", "member_image", "profile_image", "profileImageUrl",
                            "profileImage"}) {
        if (entry.is_object() && entry.contains(key) && !entry[key].is_null()) {
            reference = trimmedText(valueText(entry[key]));
            break;
        }
    }
    Json picture = Json::object();
    if (!reference.empty()) picture["profile_image_url"] = reference;
    auto* avatar = new VisitorAvatar(picture, side, parent);
    avatar->setObjectName(QStringLiteral("reading-room-member-avatar"));
    return avatar;
}

ReadingRoomCheckInView::ReadingRoomCheckInView(ReadingRoomDesk& page, bool dark, QWidget* parent)
    : QWidget(parent), _page(page), _dark(dark) {
    const ReadingRoomBookingTexts& b = bookingTexts();
    const ReadingRoomDeskTexts& t = deskTexts();
    setObjectName(QStringLiteral("reading-room-check-in"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* searchBody = new QWidget;
    auto* searchColumn = new QVBoxLayout(searchBody);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(10);
    _search = new QLineEdit;
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("reading-room-check-in-search-field"));
    _search->setPlaceholderText(deskText(b.memberSearch));
    _search->addAction(QIcon::fromTheme(QStringLiteral("system-search")), QLineEdit::LeadingPosition);
    _search->setMinimumHeight(40);
    _search->setText(deskQText(page.memberSearch));
    QPointer<ReadingRoomDesk> self(&page);
    connect(_search, &QLineEdit::textEdited, this, [self](const QString& text) {
        if (self) self->editMemberSearch(text.toStdString());
    });
    connect(_search, &QLineEdit::returnPressed, this, [self] {
        if (self) QTimer::singleShot(0, self, [self] {
            if (self) self->submitMemberSearch();
        });
    });
    _contextual = new QPushButton;
    _contextual->setObjectName(QStringLiteral("reading-room-contextual-check-action"));
    _contextual->setFixedHeight(40);
    _contextual->setCursor(Qt::PointingHandCursor);
    _contextual->setStyleSheet(QStringLiteral("QPushButton { background: #14B8A6; color: white; border: none; border-radius: 8px; "
                                              "padding: 0 18px; font-weight: 700; } QPushButton:disabled { background: #9CA3AF; }"));
    connect(_contextual, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { runContextual(); }); });
    _searchLine = new ReadingRoomResponsivePair(_search, _contextual, kSearchLineWide, false,
                                                QStringLiteral("reading-room-check-in-search-line-wide"),
                                                QStringLiteral("reading-room-check-in-search-line-stacked"), searchBody);
    searchColumn->addWidget(_searchLine);
    auto* searchRow = new QHBoxLayout;
    searchRow->addStretch(1);
    _searchButton = new QPushButton(QStringLiteral("⌕ ") + deskText(b.search), searchBody);
    _searchButton->setObjectName(QStringLiteral("reading-room-check-in-search"));
    _searchButton->setMinimumHeight(32);
    _searchRing = new BusySpinner(16, QColor::fromRgba(kCheckInTeal), _searchButton);
    _searchRing->move(8, 8);
    connect(_searchButton, &QPushButton::clicked, this, [self] {
        if (self) QTimer::singleShot(0, self, [self] {
            if (self) self->submitMemberSearch();
        });
    });
    searchRow->addWidget(_searchButton);
    searchColumn->addLayout(searchRow);
    auto* extras = new QWidget(searchBody);
    _extras = new QVBoxLayout(extras);
    _extras->setContentsMargins(0, 0, 0, 0);
    searchColumn->addWidget(extras);
    column->addWidget(sectionCard(deskText(b.memberSearch), searchBody, dark, this));

    auto* arrivalsBody = new QWidget;
    _arrivals = new QVBoxLayout(arrivalsBody);
    _arrivals->setContentsMargins(0, 0, 0, 0);
    _arrivals->setSpacing(8);
    auto* occupiedBody = new QWidget;
    _occupied = new QVBoxLayout(occupiedBody);
    _occupied->setContentsMargins(0, 0, 0, 0);
    _occupied->setSpacing(8);
    _cards = new ReadingRoomResponsivePair(sectionCard(deskText(t.expectedArrivals), arrivalsBody, dark, nullptr),
                                           sectionCard(deskText(t.figureCurrentlyOccupied), occupiedBody, dark, nullptr),
                                           kCardsWide, true, QStringLiteral("reading-room-check-in-cards-grid"),
                                           QStringLiteral("reading-room-check-in-cards-stacked"), this);
    _cards->setObjectName(QStringLiteral("reading-room-check-in-cards"));
    column->addWidget(_cards);
    column->addStretch(1);
    refresh();
    _search->setFocus();
}

void ReadingRoomCheckInView::refresh() {
    const ReadingRoomBookingTexts& b = bookingTexts();
    const ReadingRoomDeskTexts& t = deskTexts();
    const std::string timezone = _page.timezoneName();
    const CheckInDecision decision = decideCheckIn(_page.memberResults(), _page.selectedMemberId(), _page.memberSearch,
                                                   _page.reservations(), _page.sessions());
    _contextual->setText(decision.checkOutMode                                 ? deskText(t.checkOut)
                         : decision.checkInReady || decision.walkInPossible ? deskText(t.checkIn)
                                                                            : deskText(t.tabCheckInOut));
    _contextual->setIcon(style()->standardIcon(decision.checkOutMode ? QStyle::SP_DialogCloseButton : QStyle::SP_DialogApplyButton));
    _contextual->setEnabled(!_page.isBusy() && decision.kind != CheckInActionKind::None);
    const bool searching = _page.searchingMembers();
    _searchButton->setEnabled(!searching);
    _searchButton->setText(searching ? QStringLiteral("    ") + deskText(b.search) : QStringLiteral("⌕ ") + deskText(b.search));
    _searchRing->setVisible(searching);

    QPointer<ReadingRoomDesk> self(&_page);
    deskClearLayout(_extras);
    if (!_page.memberResults().empty()) {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("reading-room-check-in-results"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        for (const Json& entry : _page.memberResults()) {
            const std::string id = memberIdOf(entry);
            const bool selected = _page.selectedMemberId() == id;
            auto* row = new CheckInResultRow(
                [self, id] {
                    if (self) QTimer::singleShot(0, self, [self, id] {
                        if (self) self->selectMember(id);
                    });
                },
                list);
            row->setObjectName(QStringLiteral("reading-room-check-in-result-") + deskQText(id));
            row->setStyleSheet(QStringLiteral("#%1 { border-radius: 10px; background: %2; }")
                                   .arg(row->objectName(), selected ? QStringLiteral("rgba(20,184,166,0.16)")
                                                                    : QStringLiteral("transparent")));
            row->setProperty("selected", selected);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 4, 8, 4);
            line->addWidget(makeCheckInMemberAvatar(entry, 32, row));
            auto* text = new QVBoxLayout;
            text->setSpacing(0);
            auto* name = deskBoldLabel(deskQText(checkInMemberNameOf(entry)), row);
            deskStartAlign(name);
            text->addWidget(name);
            auto* shown = deskPlainLabel(deskQText(shownMemberIdOf(entry)), row);
            deskStartAlign(shown);
            shown->setStyleSheet(QStringLiteral("color: #6B7280; border: none; background: transparent;"));
            text->addWidget(shown);
            line->addLayout(text, 1);
            rows->addWidget(row);
        }
        scroll->setWidget(list);
        scroll->setMaximumHeight(220);
        scroll->setMinimumHeight(std::min(220, list->sizeHint().height()));
        _extras->addWidget(scroll);
    }
    if (decision.paidUseWarning) {
        auto* warning = deskPlainLabel(deskText(b.paidUseWarning), nullptr);
        warning->setObjectName(QStringLiteral("reading-room-paid-use-warning"));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("color: #D97706; font-weight: 600; border: none; background: transparent;"));
        _extras->addWidget(warning);
    }

    deskClearLayout(_arrivals);
    for (const Json& row : _page.reservations()) {
        if (!isExpectedArrival(row, _page.memberSearch)) continue;
        const std::string id = textOf(row, "id");
        auto* button = checkInTonalButton(deskText(t.checkIn), QStringLiteral("reading-room-arrival-check-in-") + deskQText(id), nullptr);
        button->setEnabled(!_page.isBusy() && textOf(row, "payment_status") != "pending");
        connect(button, &QPushButton::clicked, this, [self, id] {
            if (self) QTimer::singleShot(0, self, [self, id] {
                if (self) self->checkIn(id);
            });
        });
        auto* icon = deskPlainLabel(QStringLiteral("⏱"), nullptr);
        icon->setStyleSheet(QStringLiteral("color: #14B8A6; font-size: 18px; border: none; background: transparent;"));
        _arrivals->addWidget(checkInDeskRow(row, icon, "starts_at", button, timezone, _dark, nullptr));
    }
    if (_arrivals->count() == 0) _arrivals->addWidget(emptyText(deskText(t.noUpcoming), nullptr));

    deskClearLayout(_occupied);
    for (const Json& row : _page.sessions()) {
        if (!matchesCheckInList(row, _page.memberSearch)) continue;
        const std::string id = textOf(row, "id");
        auto* button = checkInTonalButton(deskText(t.checkOut), QStringLiteral("reading-room-session-check-out-") + deskQText(id), nullptr);
        button->setEnabled(!_page.isBusy());
        connect(button, &QPushButton::clicked, this, [self, id] {
            if (self) QTimer::singleShot(0, self, [self, id] {
                if (self) self->checkOut(id);
            });
        });
        _occupied->addWidget(checkInDeskRow(row, makeCheckInMemberAvatar(row, 32, nullptr), "started_at", button, timezone, _dark, nullptr));
    }
    if (_occupied->count() == 0) _occupied->addWidget(emptyText(deskText(b.noSessions), nullptr));
}

void ReadingRoomCheckInView::runContextual() {
    if (_page.isBusy()) return;
    const CheckInDecision decision = decideCheckIn(_page.memberResults(), _page.selectedMemberId(), _page.memberSearch,
                                                   _page.reservations(), _page.sessions());
    switch (decision.kind) {
        case CheckInActionKind::CheckOut: _page.checkOut(decision.id); break;
        case CheckInActionKind::CheckIn: _page.checkIn(decision.id); break;
        case CheckInActionKind::WalkIn:
            if (decision.chosen) _page.showWalkInCheckInDialog(*decision.chosen);
            break;
        case CheckInActionKind::None: break;
    }
}

WalkInPositionModel::WalkInPositionModel(std::vector<Json> positions, QObject* parent)
    : QAbstractListModel(parent), _positions(std::move(positions)) {
    _keys.reserve(_positions.size());
    for (const Json& position : _positions) _keys.push_back(deskQText(walkInPositionKey(position)));
}

int WalkInPositionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_positions.size());
}

QVariant WalkInPositionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Json& position = _positions[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole: return deskQText(textOf(position, "roomName"));
        case KeyRole: return _keys[static_cast<std::size_t>(index.row())];
        case SeatRole: return position.contains("seatId") && !position["seatId"].is_null();
        case SubtitleRole: {
            QString subtitle = deskQText(textOf(position, "tableIdentifier"));
            if (position.contains("seatIdentifier") && !position["seatIdentifier"].is_null())
                subtitle += QStringLiteral(" · ") + deskQText(textOf(position, "seatIdentifier"));
            return subtitle;
        }
        case Qt::AccessibleTextRole:
            return deskQText(textOf(position, "roomName")) + QStringLiteral(" ") + data(index, SubtitleRole).toString();
        default: return {};
    }
}

int WalkInPositionModel::rowOfKey(const std::string& key) const {
    const QString wanted = deskQText(key);
    for (std::size_t i = 0; i < _keys.size(); ++i)
        if (_keys[i] == wanted) return static_cast<int>(i);
    return -1;
}

ReadingRoomWalkInDialog::ReadingRoomWalkInDialog(const Json& member, std::vector<Json> positions, QWidget* parent)
    : QDialog(parent) {
    const ReadingRoomBookingTexts& b = bookingTexts();
    setObjectName(QStringLiteral("reading-room-walk-in-dialog"));
    setWindowTitle(deskText(b.walkInTitle));
    auto* column = new QVBoxLayout(this);
    auto* content = new QWidget(this);
    content->setFixedWidth(560);
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    std::string name = textOf(member, "full_name");
    if (name.empty()) name = textOf(member, "name");
    auto* title = new QLabel(deskQText(name), content);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lines->addWidget(title);
    lines->addWidget(new QLabel(deskQText(textOf(member, "library_card_number")), content));
    auto* choose = new QLabel(deskText(b.chooseWalkInPosition), content);
    choose->setFont(bold);
    lines->addWidget(choose);
    if (positions.empty()) {
        _empty = new QLabel(deskText(b.noPositions), content);
        _empty->setObjectName(QStringLiteral("reading-room-walk-in-empty"));
        lines->addWidget(_empty);
    } else {
        _model = new WalkInPositionModel(std::move(positions), this);
        _list = new QListView(content);
        _list->setObjectName(QStringLiteral("reading-room-walk-in-positions"));
        _list->setUniformItemSizes(true);
        _list->setModel(_model);
        _list->setItemDelegate(new WalkInPositionDelegate(_list));
        _list->setSelectionMode(QAbstractItemView::SingleSelection);
        _list->setMaximumHeight(360);
        _list->setMinimumHeight(std::min(360, 52 * _model->rowCount() + 6));
        _list->setFrameShape(QFrame::NoFrame);
        // The choice is the selected row; a current row alone (the list takes one with the focus) is none.
        connect(_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            const QModelIndexList rows = _list->selectionModel()->selectedRows();
            if (!rows.isEmpty()) this->choose(rows.front().row());
        });
        lines->addWidget(_list);
    }
    column->addWidget(content);
    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(deskText(b.cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("reading-room-walk-in-cancel"));
    _confirm = buttons->addButton(deskText(deskTexts().checkIn), QDialogButtonBox::AcceptRole);
    _confirm->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    _confirm->setObjectName(QStringLiteral("reading-room-walk-in-confirm"));
    _confirm->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (_chosen >= 0) accept();
    });
    column->addStretch(1);
    column->addWidget(buttons);
}

void ReadingRoomWalkInDialog::choose(int row) {
    if (!_model || row < 0 || row >= _model->rowCount()) return;
    _chosen = row;
    if (!_list->selectionModel()->isRowSelected(row, {}))
        _list->selectionModel()->setCurrentIndex(_model->index(row), QItemSelectionModel::ClearAndSelect);
    _confirm->setEnabled(true);
}

std::optional<Json> ReadingRoomWalkInDialog::chosen() const {
    if (!_model || _chosen < 0) return std::nullopt;
    return _model->position(_chosen);
}

}  // namespace shelvora

#include "moc_reading_room_check_in_view.cpp"
