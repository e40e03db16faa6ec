#include "features/reading_room/presentation/reading_room_reservations_view.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/bidi_text.h"
#include "core/localization/reading_room_booking_texts.h"
#include "core/localization/reading_room_desk_texts.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/flow_layout.h"
#include "features/reading_room/domain/reading_room_booking_rules.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_desk.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace reading_room_desk;
constexpr int kReservationLongPressMs = 500;


// Runs a row action after the event that chose it has finished: the action rebuilds the page,
// which deletes the row.
std::function<void()> reservationLater(QPointer<ReadingRoomDesk> page, std::function<void(ReadingRoomDesk&)> action) {
    return [page, action = std::move(action)] {
        QTimer::singleShot(0, page, [page, action] {
            if (page) action(*page);
        });
    };
}

// Opens a row's actions at a right-click, or at a press held for half a second.
class ReservationRowGestures : public QObject {
public:
    ReservationRowGestures(QWidget* row, TableActionItems items) : QObject(row), _row(row), _items(std::move(items)) {
        _hold.setSingleShot(true);
        _hold.setInterval(kReservationLongPressMs);
        connect(&_hold, &QTimer::timeout, this, [this] { open(_pressedAt); });
        row->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ContextMenu:
                open(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            case QEvent::MouseButtonPress: {
                auto* press = static_cast<QMouseEvent*>(event);
                if (press->button() == Qt::LeftButton) {
                    _pressedAt = press->globalPosition().toPoint();
                    _hold.start();
                }
                break;
            }
            case QEvent::MouseMove:
                if ((static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - _pressedAt).manhattanLength() > 8)
                    _hold.stop();
                break;
            case QEvent::MouseButtonRelease:
            case QEvent::Leave: _hold.stop(); break;
            default: break;
        }
        return false;
    }

private:
    void open(QPoint at) {
        if (presentTableActions(_items).empty()) return;
        TableActionMenu::showAt(_row, at, _items);
    }

    QWidget* _row;
    TableActionItems _items;
    QTimer _hold;
    QPoint _pressedAt;
};


// Fixed widths from 500 wide, full width below.
class ReservationFilterRow : public QWidget {
public:
    ReservationFilterRow(std::vector<std::pair<QWidget*, int>> controls, QWidget* parent) : QWidget(parent), _controls(std::move(controls)) {
        auto* flow = new FlowLayout(this, 12, 12);
        for (auto& [control, width] : _controls) flow->addWidget(control);
        arrange(1000);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange(event->size().width());
    }

private:
    void arrange(int width) {
        for (auto& [control, fixed] : _controls) control->setFixedWidth(width >= 500 ? fixed : std::max(1, width));
    }
    std::vector<std::pair<QWidget*, int>> _controls;
};

template <typename Items>
AppSelectField<std::string>* reservationFilterField(const QString& label, Items items, const std::optional<std::string>& value,
                                         std::function<void(std::optional<std::string>)> changed, const QString& name,
                                         QWidget* parent) {
    AppSelectFieldOptions options;
    options.label = label;
    options.labelAbove = true;
    options.dense = true;
    auto* field = new AppSelectField<std::string>(
        std::move(options), std::move(items), value.value_or(std::string()),
        [changed = std::move(changed)](std::optional<std::string> chosen) {
            const std::string picked = chosen.value_or("");
            changed(picked.empty() ? std::nullopt : std::optional<std::string>(picked));
        },
        parent);
    field->setObjectName(name);
    return field;
}

QWidget* reservationFilters(ReadingRoomDesk& page, QWidget* parent) {
    const ReadingRoomBookingTexts& b = bookingTexts();
    QPointer<ReadingRoomDesk> self(&page);
    const auto setter = [self](ReadingRoomDesk::Filter filter) {
        return [self, filter](std::optional<std::string> value) {
            if (self) QTimer::singleShot(0, self, [self, filter, value] {
                if (self) self->setFilter(filter, value);
            });
        };
    };
    std::vector<AppSelectItem<std::string>> statuses{{"", deskText(b.allStatuses)}};
    for (const std::string& status : reservationStatuses()) statuses.push_back({status, statusText(status)});
    std::vector<AppSelectItem<std::string>> periods{{"", deskText(b.allPeriods)},
                                                    {"today", deskText(b.today)},
                                                    {"tomorrow", deskText(b.tomorrow)},
                                                    {"upcoming", deskText(deskTexts().expectedArrivals)}};
    std::vector<AppSelectItem<std::string>> rooms{{"", deskText(b.allRooms)}};
    for (const Json& room : page.rooms()) rooms.push_back({textOf(room, "id"), deskQText(textOf(room, "name"))});

    auto* status = reservationFilterField(deskText(b.status), std::move(statuses), page.statusFilter, setter(ReadingRoomDesk::Filter::Status),
                               QStringLiteral("reading-room-status-filter"), parent);
    auto* period = reservationFilterField(deskText(b.period), std::move(periods), page.periodFilter, setter(ReadingRoomDesk::Filter::Period),
                               QStringLiteral("reading-room-period-filter"), parent);
    auto* room = reservationFilterField(deskText(b.room), std::move(rooms), page.roomFilter, setter(ReadingRoomDesk::Filter::Room),
                             QStringLiteral("reading-room-room-filter"), parent);

    auto* search = new QLineEdit(parent);
    field_limits::limitSearchField(search);
    search->setObjectName(QStringLiteral("reading-room-reservation-search-field"));
    search->setPlaceholderText(deskText(b.memberSearch));
    search->setToolTip(deskText(b.memberSearch));
    search->setText(deskQText(page.memberSearch));
    search->addAction(QIcon::fromTheme(QStringLiteral("system-search")), QLineEdit::LeadingPosition);
    search->setMinimumHeight(44);
    QObject::connect(search, &QLineEdit::textEdited, search, [self](const QString& text) {
        if (self) self->editMemberSearch(text.toStdString());
    });
    QObject::connect(search, &QLineEdit::returnPressed, search, [self] {
        if (self) QTimer::singleShot(0, self, [self] {
            if (self) self->submitMemberSearch();
        });
    });
    auto* searchBox = new QWidget(parent);
    auto* searchColumn = new QVBoxLayout(searchBox);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(4);
    auto* searchLabel = new QLabel(deskText(b.memberSearch), searchBox);
    QFont labelFont = searchLabel->font();
    labelFont.setWeight(QFont::DemiBold);
    searchLabel->setFont(labelFont);
    searchColumn->addWidget(searchLabel);
    auto* searchLine = new QHBoxLayout;
    searchLine->setSpacing(4);
    searchColumn->addLayout(searchLine);
    searchLine->addWidget(search, 1);
    auto* go = new QToolButton(searchBox);
    go->setObjectName(QStringLiteral("reading-room-reservation-search"));
    go->setToolTip(deskText(b.search));
    go->setFixedSize(40, 44);
    if (page.searchingMembers()) {
        go->setEnabled(false);
        auto* ring = new BusySpinner(18, QColor(0x14, 0xB8, 0xA6), go);
        ring->move(11, 13);
    } else {
        go->setText(QStringLiteral("⌕"));
        QObject::connect(go, &QToolButton::clicked, go, [self] {
            if (self) QTimer::singleShot(0, self, [self] {
                if (self) self->submitMemberSearch();
            });
        });
    }
    searchLine->addWidget(go);
    return new ReservationFilterRow({{status, 220}, {period, 200}, {room, 240}, {searchBox, 280}}, parent);
}

QWidget* reservationPager(ReadingRoomDesk& page, QWidget* parent) {
    QPointer<ReadingRoomDesk> self(&page);
    DataPaginationOptions options;
    options.pageSizeOptions = {10, 25, 50, 100};
    options.onPageChanged = [self](int shown) {
        if (self) QTimer::singleShot(0, self, [self, shown] {
            if (self) self->showPage(shown);
        });
    };
    options.onPerPageChanged = [self](int size) {
        if (self) QTimer::singleShot(0, self, [self, size] {
            if (self) self->setPageSize(size);
        });
    };
    const int size = std::max(1, page.pageSize);
    DataPaginationState state{page.offset() / size, reservationPageCount(page.total(), size), size, page.total(),
                              page.isLoading()};
    auto* pagination = new DataPagination(state, std::move(options), parent);
    pagination->setObjectName(QStringLiteral("reading-room-reservations-pager"));
    return pagination;
}

QWidget* reservationDetailRow(const QString& label, const QString& value, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    auto* name = deskPlainLabel(label, line);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setFixedWidth(128);
    name->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    row->addWidget(name, 0, Qt::AlignTop);
    auto* text = deskPlainLabel(value, line);
    text->setObjectName(QStringLiteral("reading-room-detail-value"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1, Qt::AlignTop);
    return line;
}

}  // namespace

QString reservationTileStyle(bool dark) {
    return subtleStyle(QStringLiteral("reading-room-reservation"), dark) +
           QStringLiteral(" #reading-room-reservation QLabel { border: none; background: transparent; }"
                          " QLabel#reading-room-reservation-place { color: #6B7280; }");
}

QWidget* makeReservationTile(const Json& row, const std::string& timezone, bool dark, std::optional<TableActionItems> actions,
                             QWidget* parent) {
    // Styled by the list's one sheet (`reservationTileStyle`): a page holds up to 100 rows.
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("reading-room-reservation"));
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(12, 8, 8, 8);
    line->setSpacing(12);
    auto* start = new QLabel(dateTimeText(row.value("starts_at", Json()), timezone), tile);
    start->setObjectName(QStringLiteral("reading-room-reservation-start"));
    // 92 wide, more where the month's name is longer.
    start->setMinimumWidth(92);
    line->addWidget(start);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* member = new QLabel(deskQText(textOf(row, "member_name")), tile);
    QFont bold = member->font();
    bold.setBold(true);
    member->setFont(bold);
    deskStartAlign(member);
    text->addWidget(member);
    auto* where = new QLabel(tile);
    where->setObjectName(QStringLiteral("reading-room-reservation-place"));
    const QString place = deskPlaceText(row);
    where->setToolTip(place);
    deskStartAlign(where);
    where->setText(place);
    where->setMinimumWidth(40);
    where->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(where);
    line->addLayout(text, 1);
    line->addWidget(statusChip(textOf(row, "status"), tile));
    if (actions) {
        TableActionMenuOptions options;
        options.label = deskText(bookingTexts().actions);
        auto* menu = new TableActionMenu(*actions, options, tile);
        menu->setObjectName(QStringLiteral("reading-room-reservation-actions-") + deskQText(textOf(row, "id")));
        line->addWidget(menu);
        new ReservationRowGestures(tile, std::move(*actions));
    }
    return tile;
}

TableActionItems reservationActionItems(ReadingRoomDesk& page, const Json& row) {
    const ReadingRoomBookingTexts& b = bookingTexts();
    QPointer<ReadingRoomDesk> self(&page);
    const std::string id = textOf(row, "id");
    TableActionItems items;
    items.push_back(TableActionItem{deskText(b.viewDetails), QIcon(),
                                    reservationLater(self, [row](ReadingRoomDesk& p) { p.showReservationDetails(row); })});
    const ReservationRowActions offered = reservationRowActions(row);
    if (offered.checkIn) {
        TableActionItem checkIn{deskText(deskTexts().checkIn), QIcon(), reservationLater(self, [id](ReadingRoomDesk& p) { p.checkIn(id); })};
        checkIn.enabled = offered.checkInEnabled;
        items.push_back(std::move(checkIn));
    }
    if (offered.cancel) {
        TableActionItem cancel{deskText(b.cancelReservation), QIcon(),
                               reservationLater(self, [id](ReadingRoomDesk& p) { p.cancelReservation(id); })};
        cancel.destructive = true;
        items.push_back(std::move(cancel));
    }
    return items;
}

QWidget* makeReservationsView(ReadingRoomDesk& page, bool dark, QWidget* parent) {
    const ReadingRoomBookingTexts& b = bookingTexts();
    const std::string timezone = page.timezoneName();
    auto* create = new QPushButton(QStringLiteral("+  ") + deskText(b.newReservation));
    create->setObjectName(QStringLiteral("reading-room-new-reservation"));
    create->setFixedHeight(32);
    create->setCursor(Qt::PointingHandCursor);
    create->setStyleSheet(QStringLiteral("QPushButton { background: #14B8A6; color: white; border: none; border-radius: 8px; "
                                         "padding: 0 14px; font-weight: 600; } QPushButton:disabled { background: #9CA3AF; }"));
    create->setEnabled(!page.isBusy() && !page.rooms().empty());
    QPointer<ReadingRoomDesk> self(&page);
    QObject::connect(create, &QPushButton::clicked, create, [self] {
        if (self) QTimer::singleShot(0, self, [self] {
            if (self) self->showReservationDialog();
        });
    });
    auto* view = new QWidget(parent);
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    // The card is in place before the rows are made, so that each row is styled once.
    auto* body = new QWidget;
    body->setStyleSheet(reservationTileStyle(dark));
    outer->addWidget(sectionCard(deskText(deskTexts().tabReservations), body, dark, view, create));
    outer->addStretch(1);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(reservationFilters(page, body));
    if (page.reservations().empty()) {
        column->addWidget(emptyText(deskText(b.noReservations), body));
    } else {
        for (const Json& row : page.reservations())
            column->addWidget(makeReservationTile(row, timezone, dark, reservationActionItems(page, row), body));
    }
    column->addWidget(reservationPager(page, body));
    return view;
}

QDialog* makeReservationDetailsDialog(const Json& row, const std::string& timezone, QWidget* parent) {
    const ReadingRoomBookingTexts& b = bookingTexts();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("reading-room-reservation-details-dialog"));
    dialog->setWindowTitle(deskText(b.detailsTitle));
    auto* outer = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setFixedWidth(560);
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    QString member = deskQText(textOf(row, "member_name"));
    const std::string visible = textOf(row, "member_visible_id");
    if (row.contains("member_visible_id") && !row["member_visible_id"].is_null())
        member += QStringLiteral(" · ") + deskQText(visible);
    lines->addWidget(reservationDetailRow(deskText(b.member), member, content));
    lines->addWidget(reservationDetailRow(deskText(b.room), deskQText(textOf(row, "room_name")), content));
    if (!textOf(row, "table_identifier").empty())
        lines->addWidget(reservationDetailRow(deskText(b.table), deskQText(textOf(row, "table_identifier")), content));
    if (!textOf(row, "seat_identifier").empty())
        lines->addWidget(reservationDetailRow(deskText(b.seat), deskQText(textOf(row, "seat_identifier")), content));
    lines->addWidget(reservationDetailRow(deskText(b.time),
                               leftToRightRun(dateTimeText(row.value("starts_at", Json()), timezone) + QStringLiteral(" – ") +
                                              dateTimeText(row.value("ends_at", Json()), timezone)),
                               content));
    lines->addWidget(reservationDetailRow(deskText(b.status), statusText(textOf(row, "status")), content));
    const auto history = reservationHistory(row);
    if (!history.empty()) {
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(28);
        lines->addWidget(divider);
        for (const HistoryEntry& entry : history) {
            std::string_view label = b.reserved;
            if (entry.label == HistoryLabel::CheckIn) label = deskTexts().checkIn;
            if (entry.label == HistoryLabel::CheckOut) label = deskTexts().checkOut;
            if (entry.label == HistoryLabel::Cancelled) label = b.cancelReservation;
            lines->addWidget(reservationDetailRow(deskText(label), dateTimeText(entry.value, timezone), content));
        }
    }
    lines->addStretch(1);
    scroll->setWidget(content);
    scroll->setMinimumWidth(580);
    outer->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* close = buttons->addButton(deskText(deskTexts().close), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("reading-room-details-close"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    outer->addWidget(buttons);
    return dialog;
}

ReservationCancelDialog::ReservationCancelDialog(QWidget* parent) : QDialog(parent) {
    const ReadingRoomBookingTexts& b = bookingTexts();
    setObjectName(QStringLiteral("reading-room-cancel-dialog"));
    setWindowTitle(deskText(b.cancelReservation));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(deskText(b.reason), this));
    _reason = new QLineEdit(this);
    field_limits::limitField(_reason, "Reason", field_bounds::TextKind::Notes);
    _reason->setObjectName(QStringLiteral("reading-room-cancel-reason"));
    _reason->setMinimumWidth(360);
    column->addWidget(_reason);
    auto* buttons = new QDialogButtonBox(this);
    auto* back = buttons->addButton(deskText(b.cancel), QDialogButtonBox::RejectRole);
    back->setObjectName(QStringLiteral("reading-room-cancel-back"));
    _confirm = buttons->addButton(deskText(b.cancelReservation), QDialogButtonBox::AcceptRole);
    _confirm->setObjectName(QStringLiteral("reading-room-cancel-confirm"));
    _confirm->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A reason shorter than three characters closes the dialog as if cancelled.
    connect(_confirm, &QPushButton::clicked, this, [this] {
        if (QString::fromStdString(reason()).size() >= 3) accept();
        else reject();
    });
    _reason->setFocus();
}

std::string ReservationCancelDialog::reason() const { return _reason->text().trimmed().toStdString(); }

}  // namespace shelvora

#include "moc_reading_room_reservations_view.cpp"
