#include "features/reading_room/presentation/reading_room_reservation_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/bidi_text.h"
#include "core/localization/reading_room_booking_texts.h"
#include "core/localization/reading_room_desk_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/in_place_save.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/flow_layout.h"
#include "features/reading_room/domain/reading_room_booking_rules.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/visitor_manager/presentation/visitor_avatar.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace reading_room_desk;

QLabel* bookingHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QPushButton* bookingChip(const QString& text, bool selected, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    const bool dark = AppTheme::isDarkActive();
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid %1; border-radius: 14px; padding: 5px 12px; background: transparent; color: %2; "
        "font-weight: 500; } QPushButton:checked { background: rgba(20,184,166,0.16); border-color: #14B8A6; color: %3; "
        "font-weight: 600; }")
                              .arg(dark ? QStringLiteral("#475569") : QStringLiteral("#CBD5E1"),
                                   dark ? QStringLiteral("#E5E7EB") : QStringLiteral("#111827"),
                                   dark ? QStringLiteral("#5EEAD4") : QStringLiteral("#0F766E")));
    return button;
}

// A click handler that runs after the click, since it rebuilds the chips that sent it.
template <typename F>
void bookingOnClick(QPushButton* button, QObject* owner, F action) {
    QObject::connect(button, &QPushButton::clicked, owner, [owner, action] { QTimer::singleShot(0, owner, action); });
}

}  // namespace

ReadingRoomReservationDialog::ReadingRoomReservationDialog(std::vector<Json> rooms, Json settings, QDate today,
                                                           ReservationDialogSources sources, QWidget* parent)
    : QDialog(parent), _rooms(std::move(rooms)), _settings(std::move(settings)), _today(today),
      _sources(std::move(sources)), _date(today) {
    const ReadingRoomBookingTexts& b = bookingTexts();
    setObjectName(QStringLiteral("reading-room-reservation-dialog"));
    setWindowTitle(deskText(b.newReservation));
    setModal(true);
    if (!_rooms.empty()) _roomId = textOf(_rooms.front(), "id");
    _duration = initialDuration(_settings);

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setMinimumWidth(740);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);

    auto* searchRow = new QHBoxLayout;
    _search = new QLineEdit(content);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("reading-room-reservation-member-search"));
    _search->setPlaceholderText(deskText(b.memberSearch));
    _search->setToolTip(deskText(b.memberSearch));
    _search->addAction(QIcon::fromTheme(QStringLiteral("system-search")), QLineEdit::LeadingPosition);
    _search->setMinimumHeight(36);
    connect(_search, &QLineEdit::returnPressed, this, [this] { searchMember(); });
    searchRow->addWidget(_search, 1);
    _searchButton = new QPushButton(deskText(b.search), content);
    _searchButton->setObjectName(QStringLiteral("reading-room-reservation-member-search-button"));
    _searchButton->setAutoDefault(false);
    connect(_searchButton, &QPushButton::clicked, this, [this] { searchMember(); });
    searchRow->addWidget(_searchButton);
    column->addLayout(searchRow);

    _results = new QWidget(content);
    _dynamic = new QVBoxLayout(_results);
    _dynamic->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_results);

    auto* controls = new QWidget(content);
    auto* flow = new FlowLayout(controls, 12, 12);
    std::vector<AppSelectItem<std::string>> roomItems;
    for (const Json& room : _rooms) roomItems.push_back({textOf(room, "id"), deskQText(textOf(room, "name"))});
    AppSelectFieldOptions roomOptions;
    roomOptions.label = deskText(b.room);
    roomOptions.labelAbove = true;
    roomOptions.dense = true;
    _roomField = new AppSelectField<std::string>(std::move(roomOptions), std::move(roomItems), _roomId,
                                                 [this](std::optional<std::string> room) { setRoom(room.value_or("")); }, controls);
    _roomField->setObjectName(QStringLiteral("reading-room-reservation-room"));
    _roomField->setFixedWidth(240);
    flow->addWidget(_roomField);
    _dateButton = new QPushButton(controls);
    _dateButton->setObjectName(QStringLiteral("reading-room-reservation-date"));
    _dateButton->setMinimumHeight(36);
    _dateButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    _dateButton->setAutoDefault(false);
    connect(_dateButton, &QPushButton::clicked, this, [this] { chooseDate(); });
    flow->addWidget(_dateButton);
    std::vector<AppSelectItem<int>> times;
    for (int minutes : durationChoices(_settings)) times.push_back({minutes, QString::number(minutes) + deskText(b.minutes)});
    AppSelectFieldOptions timeOptions;
    timeOptions.label = deskText(b.time);
    timeOptions.labelAbove = true;
    timeOptions.dense = true;
    _timeField = new AppSelectField<int>(std::move(timeOptions), std::move(times), _duration,
                                         [this](std::optional<int> minutes) {
                                             if (minutes) setDuration(*minutes);
                                         },
                                         controls);
    _timeField->setObjectName(QStringLiteral("reading-room-reservation-time"));
    _timeField->setFixedWidth(160);
    flow->addWidget(_timeField);
    _findButton = new QPushButton(deskText(b.findAvailability), controls);
    _findButton->setObjectName(QStringLiteral("reading-room-reservation-find"));
    _findButton->setMinimumHeight(36);
    _findButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    _findButton->setAutoDefault(false);
    connect(_findButton, &QPushButton::clicked, this, [this] { findAvailability(); });
    flow->addWidget(_findButton);
    column->addWidget(controls);

    _chips = new QWidget(content);
    auto* chipColumn = new QVBoxLayout(_chips);
    chipColumn->setContentsMargins(0, 0, 0, 0);
    chipColumn->setSpacing(8);
    column->addWidget(_chips);
    _errorLabel = new QLabel(content);
    _errorLabel->setObjectName(QStringLiteral("reading-room-reservation-error"));
    _errorLabel->setWordWrap(true);
    _errorLabel->setStyleSheet(QStringLiteral("color: #EF4444;"));
    column->addWidget(_errorLabel);
    _saver = new InPlaceSave(this, _errorLabel, {}, deskText(deskTexts().actionFailed));
    _saver->onSavingChanged = [this](bool saving) {
        _busy = saving;
        refresh();
    };
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(deskText(b.cancel), this);
    _cancel->setObjectName(QStringLiteral("reading-room-reservation-cancel"));
    _cancel->setAutoDefault(false);
    _cancel->setFlat(true);
    buttons->addWidget(_cancel);
    _create = new QPushButton(deskText(b.newReservation), this);
    _create->setObjectName(QStringLiteral("reading-room-reservation-create"));
    _create->setAutoDefault(false);
    _create->setMinimumHeight(36);
    _create->setStyleSheet(QStringLiteral("QPushButton { background: #14B8A6; color: white; border: none; border-radius: 8px; "
                                          "padding: 0 16px; font-weight: 600; } QPushButton:disabled { background: #9CA3AF; }"));
    buttons->addWidget(_create);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_create, &QPushButton::clicked, this, [this] { create(); });
    outer->addLayout(buttons);
    resize(780, 620);
    _search->setFocus();
    refresh();
}

QDate ReadingRoomReservationDialog::lastDate() const { return _today.addDays(advanceBookingDays(_settings)); }

void ReadingRoomReservationDialog::searchMember() {
    const std::string query = _search->text().trimmed().toStdString();
    if (query.empty() || _busy) return;
    _busy = true;
    _error.reset();
    _selectedMember.reset();
    _memberImage.reset();
    ++_memberRequest;
    refresh();
    QPointer<ReadingRoomReservationDialog> self(this);
    runInBackground(
        this, [lookup = _sources.lookupMembers, query] { return lookup ? lookup(query) : std::vector<Json>(); },
        [self, query](std::vector<Json> answer) {
            if (!self) return;
            self->_memberResults = objectEntries(Json(answer));
            if (self->_memberResults.empty()) self->_error = deskText(bookingTexts().noMember);
            if (const auto chosen = autoSelectedMember(self->_memberResults, query)) {
                self->_busy = false;
                self->selectMember(self->_memberResults[*chosen]);
                return;
            }
            self->_busy = false;
            self->refresh();
        },
        [self](std::exception_ptr) {
            if (self) self->requestFailed();
        });
}

void ReadingRoomReservationDialog::requestFailed() {
    _error = deskText(deskTexts().actionFailed);
    _busy = false;
    refresh();
}

void ReadingRoomReservationDialog::selectMember(const Json& entry) {
    const std::uint64_t number = ++_memberRequest;
    _selectedMember = entry;
    _memberImage = entryImageOf(entry);
    refresh();
    const std::string id = memberIdOf(entry);
    if (!id.empty()) loadSelectedMemberImage(id, number);
}

void ReadingRoomReservationDialog::loadSelectedMemberImage(const std::string& memberId, std::uint64_t number) {
    QPointer<ReadingRoomReservationDialog> self(this);
    runInBackground(
        this,
        [load = _sources.loadMemberImage, memberId] { return load ? load(memberId) : std::optional<std::string>(); },
        [self, number](std::optional<std::string> image) {
            if (!self || self->_memberRequest != number) return;
            if (image && !trimmedText(*image).empty()) {
                self->_memberImage = image;
                self->refresh();
            }
        },
        [](std::exception_ptr failure) {
            try {
                SupportLogger::error("ReadingRoomPage", "loadReservationMemberPhoto", failureDetail(failure));
            } catch (...) {
            }
        });
}

void ReadingRoomReservationDialog::findAvailability() {
    if (_busy) return;
    _busy = true;
    _error.reset();
    clearChoice(false);
    refresh();
    QPointer<ReadingRoomReservationDialog> self(this);
    const std::string date = _date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    runInBackground(
        this,
        [load = _sources.loadAvailability, room = _roomId, date, minutes = _duration] {
            return load ? load(room, date, minutes) : Json::object();
        },
        [self](Json answer) {
            if (!self) return;
            self->_freeSlots = bookableSlots(answer);
            if (const auto problem = availabilityProblem(answer, self->_freeSlots)) {
                const ReadingRoomBookingTexts& b = bookingTexts();
                self->_error = problem->closed ? deskText(b.closed) + QStringLiteral(": ") + deskQText(problem->reason)
                                               : deskText(b.noPositions);
            }
            self->_busy = false;
            self->refresh();
        },
        [self](std::exception_ptr) {
            if (self) self->requestFailed();
        });
}

void ReadingRoomReservationDialog::chooseSlot(std::size_t index) {
    if (index >= _freeSlots.size()) return;
    _selectedSlot = index;
    _selectedTableId.reset();
    _selectedPosition.reset();
    refresh();
}

void ReadingRoomReservationDialog::chooseTable(const std::string& tableId) {
    if (!_selectedSlot) return;
    for (const TableGroup& group : tableGroups(_freeSlots[*_selectedSlot])) {
        if (group.tableId != tableId) continue;
        _selectedTableId = tableId;
        _selectedPosition = group.wholeTable;
        refresh();
        return;
    }
}

void ReadingRoomReservationDialog::chooseSeat(const std::string& positionKey) {
    if (!_selectedSlot || !_selectedTableId) return;
    for (const TableGroup& group : tableGroups(_freeSlots[*_selectedSlot])) {
        if (group.tableId != *_selectedTableId) continue;
        for (const Json& seat : group.seats) {
            if (readingRoomPositionKey(&seat) != positionKey) continue;
            _selectedPosition = seat;
            refresh();
            return;
        }
    }
}

void ReadingRoomReservationDialog::setRoom(const std::string& roomId) {
    if (!roomId.empty()) _roomId = roomId;
    _roomField->setValue(_roomId);
    clearChoice(true);
    refresh();
}

void ReadingRoomReservationDialog::setDuration(int minutes) {
    _duration = minutes;
    _timeField->setValue(_duration);
    clearChoice(true);
    refresh();
}

void ReadingRoomReservationDialog::setDate(QDate date) {
    if (!date.isValid()) return;
    _date = date;
    clearChoice(true);
    refresh();
}

void ReadingRoomReservationDialog::chooseDate() {
    const ReadingRoomBookingTexts& b = bookingTexts();
    QDialog picker(this);
    picker.setObjectName(QStringLiteral("reading-room-reservation-date-picker"));
    picker.setWindowTitle(deskText(b.chooseDate));
    auto* column = new QVBoxLayout(&picker);
    auto* calendar = new QCalendarWidget(&picker);
    calendar->setObjectName(QStringLiteral("reading-room-reservation-calendar"));
    calendar->setDateRange(_today, lastDate());
    calendar->setSelectedDate(_date);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(&picker);
    buttons->addButton(deskText(b.cancel), QDialogButtonBox::RejectRole);
    buttons->addButton(deskText(b.ok), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
    connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
    column->addWidget(buttons);
    QPointer<ReadingRoomReservationDialog> self(this);
    if (picker.exec() == QDialog::Accepted && self) setDate(calendar->selectedDate());
}

void ReadingRoomReservationDialog::clearChoice(bool withSlots) {
    if (withSlots) _freeSlots.clear();
    _selectedSlot.reset();
    _selectedPosition.reset();
    _selectedTableId.reset();
}

void ReadingRoomReservationDialog::create() {
    if (_busy || !_selectedMember || !_selectedSlot || !_selectedPosition) return;
    _payload = reservationPayload(*_selectedMember, _roomId, *_selectedPosition, _freeSlots[*_selectedSlot]);
    if (!_save) return accept();
    _error.reset();
    QPointer<ReadingRoomReservationDialog> self(this);
    _saver->run([self](InPlaceSave::Reply reply) {
        self->_save(self->_payload, [self, reply](InPlaceSave::Answer answer) {
            // The refusal stays the dialog's error until the next choice.
            if (self && answer) {
                const QString text = QString::fromStdString(*answer).trimmed();
                self->_error = text.isEmpty() ? deskText(deskTexts().actionFailed) : text;
            }
            reply(answer);
        });
    });
}

bool ReadingRoomReservationDialog::isSaving() const { return _saver && _saver->isSaving(); }

QWidget* ReadingRoomReservationDialog::memberCard(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("reading-room-reservation-member"));
    card->setStyleSheet(QStringLiteral("#reading-room-reservation-member { background: rgba(20,184,166,0.08); border-radius: 12px; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    Json picture = Json::object();
    if (_memberImage) picture["profile_image_url"] = trimmedText(*_memberImage);
    row->addWidget(new VisitorAvatar(picture, 40, card));
    auto* text = new QVBoxLayout;
    text->addWidget(bookingHeading(deskQText(bookingMemberNameOf(*_selectedMember)), card));
    auto* shown = new QLabel(deskQText(shownMemberIdOf(*_selectedMember)), card);
    shown->setStyleSheet(QStringLiteral("color: #6B7280;"));
    text->addWidget(shown);
    row->addLayout(text, 1);
    return card;
}

QWidget* ReadingRoomReservationDialog::choices(QWidget* parent) {
    const ReadingRoomBookingTexts& b = bookingTexts();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (_freeSlots.empty()) return box;
    column->addWidget(bookingHeading(deskText(b.chooseTime), box));
    auto* slotRow = new QWidget(box);
    auto* slotFlow = new FlowLayout(slotRow, 8, 8);
    for (std::size_t i = 0; i < _freeSlots.size(); ++i) {
        const Json& slot = _freeSlots[i];
        const QString label = rangeRun(deskQText(textOf(slot, "localStart")), deskQText(textOf(slot, "localEnd"))) +
                              QStringLiteral(" · ") + deskQText(textOf(slot, "available"));
        auto* button = bookingChip(label, _selectedSlot == i, QStringLiteral("reading-room-reservation-slot-%1").arg(i), slotRow);
        bookingOnClick(button, this, [this, i] { chooseSlot(i); });
        slotFlow->addWidget(button);
    }
    column->addWidget(slotRow);
    if (!_selectedSlot) return box;
    column->addWidget(bookingHeading(deskText(b.chooseTableOrSeat), box));
    auto* tableRow = new QWidget(box);
    auto* tableFlow = new FlowLayout(tableRow, 8, 8);
    const std::vector<TableGroup> groups = tableGroups(_freeSlots[*_selectedSlot]);
    const TableGroup* chosen = nullptr;
    for (const TableGroup& group : groups) {
        const bool selected = _selectedTableId == group.tableId;
        if (selected) chosen = &group;
        auto* button = bookingChip(group.label.empty() ? deskText(b.table) : deskQText(group.label), selected,
                            QStringLiteral("reading-room-reservation-table-") + deskQText(group.tableId), tableRow);
        bookingOnClick(button, this, [this, id = group.tableId] { chooseTable(id); });
        tableFlow->addWidget(button);
    }
    column->addWidget(tableRow);
    if (chosen && !chosen->seats.empty()) {
        column->addWidget(bookingHeading(deskText(b.seat), box));
        auto* seatRow = new QWidget(box);
        auto* seatFlow = new FlowLayout(seatRow, 8, 8);
        const std::string selectedKey = _selectedPosition ? readingRoomPositionKey(&*_selectedPosition) : std::string();
        for (const Json& seat : chosen->seats) {
            const std::string key = readingRoomPositionKey(&seat);
            QString label = textOf(seat, "seat").empty() ? deskText(b.seat) : deskQText(textOf(seat, "seat"));
            if (const auto price = seatPrice(seat)) label += QStringLiteral(" · ") + deskQText(*price);
            auto* button = bookingChip(label, key == selectedKey, QStringLiteral("reading-room-reservation-seat-") + deskQText(key), seatRow);
            bookingOnClick(button, this, [this, key] { chooseSeat(key); });
            seatFlow->addWidget(button);
        }
        column->addWidget(seatRow);
    }
    return box;
}

void ReadingRoomReservationDialog::refresh() {
    deskClearLayout(_dynamic);
    if (_memberResults.size() > 1 && !_selectedMember) {
        auto* list = new QListWidget(_results);
        list->setObjectName(QStringLiteral("reading-room-reservation-members"));
        list->setMaximumHeight(170);
        for (const Json& entry : _memberResults) {
            auto* item = new QListWidgetItem(deskQText(bookingMemberNameOf(entry)) + QStringLiteral("\n") + deskQText(shownMemberIdOf(entry)), list);
            item->setSizeHint(QSize(0, 44));
        }
        connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
            const int row = list->row(item);
            QTimer::singleShot(0, this, [this, row] {
                if (row >= 0 && row < static_cast<int>(_memberResults.size())) selectMember(_memberResults[static_cast<std::size_t>(row)]);
            });
        });
        _dynamic->addWidget(list);
    }
    if (_selectedMember) _dynamic->addWidget(memberCard(_results));
    _results->setVisible(_dynamic->count() > 0);

    auto* chipColumn = static_cast<QVBoxLayout*>(_chips->layout());
    deskClearLayout(chipColumn);
    chipColumn->addWidget(choices(_chips));

    _dateButton->setText(_date.toString(QStringLiteral("yyyy-MM-dd")));
    _searchButton->setEnabled(!_busy);
    _findButton->setEnabled(!_busy);
    _cancel->setEnabled(!_busy);
    _create->setEnabled(!_busy && _selectedMember && _selectedSlot && _selectedPosition);
    _errorLabel->setText(_error.value_or(QString()));
    _errorLabel->setVisible(_error.has_value());
}

}  // namespace shelvora

#include "moc_reading_room_reservation_dialog.cpp"
