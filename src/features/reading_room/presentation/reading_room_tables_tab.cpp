#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

#include "core/localization/reading_room_setup_texts.h"
#include "core/services/interfaces/reading_room_service.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/flow_layout.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/domain/reading_room_setup_rules.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_desk.h"
#include "features/reading_room/presentation/reading_room_seat_chips_view.h"
#include "features/reading_room/presentation/reading_room_setup_views.h"
#include "features/reading_room/presentation/reading_room_setup_widgets.h"

namespace shelvora {
namespace {

using namespace reading_room_setup;
using Json = ReadingRoomDesk::Json;
using reading_room_desk::readingRoomFlag;
using reading_room_desk::textOf;

// Runs one table or seat save through the page; a save without an active library fails like any.
void saveThrough(ReadingRoomDesk& page, const std::string& action, Json values) {
    const std::string tenant = page.tenantId();
    const std::string library = page.libraryId();
    page.run(action, [action, tenant, library, values = std::move(values)](ReadingRoomService& service) {
        if (library.empty()) throw std::runtime_error("No active library.");
        if (action == "saveTable") service.saveTable(tenant, library, values);
        else service.saveSeat(tenant, library, values);
    });
}

// The rate field (only with the pricing key) and the two switches shared by both dialogs.
struct PositionControls {
    QLineEdit* rate = nullptr;
    QCheckBox* active = nullptr;
    QCheckBox* maintenance = nullptr;
};

PositionControls addPositionControls(ReadingRoomSetupDialog* dialog, const PositionDraft& draft, bool canPrice,
                                     const QString& prefix) {
    const ReadingRoomSetupTexts& t = setupTexts();
    PositionControls controls;
    QVBoxLayout* column = dialog->content();
    if (canPrice) {
        controls.rate = lineField(prefix + QStringLiteral("-rate"), qs(draft.rate));
        controls.rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(labelledField(setupText(t.defaultHourlyRate), controls.rate, dialog));
    }
    controls.active = switchRow(prefix + QStringLiteral("-active"), setupText(t.active), draft.active);
    controls.maintenance = switchRow(prefix + QStringLiteral("-maintenance"), setupText(t.maintenance), draft.maintenance);
    column->addWidget(controls.active);
    column->addWidget(controls.maintenance);
    column->addStretch(1);
    return controls;
}

void readPositionControls(const PositionControls& controls, PositionDraft& draft) {
    if (controls.rate) draft.rate = controls.rate->text().toStdString();
    draft.active = controls.active->isChecked();
    draft.maintenance = controls.maintenance->isChecked();
}

void guardSave(ReadingRoomSetupDialog* dialog, bool allowed) {
    if (auto* save = dialog->findChild<QPushButton*>(QStringLiteral("reading-room-dialog-save"))) save->setEnabled(allowed);
}

void openTableDialog(ReadingRoomDesk& page, const Json& room, const Json& table) {
    const ReadingRoomSetupTexts& t = setupTexts();
    const bool canPrice = page.may("reading_rooms.pricing.manage");
    auto draft = std::make_shared<PositionDraft>(tableDraftOf(table));
    const bool isNew = draft->id.is_null();
    auto* dialog = new ReadingRoomSetupDialog(QStringLiteral("reading-room-table-dialog"),
                                              isNew ? setupText(t.addTable) : qs(draft->identifier), &page);
    QVBoxLayout* column = dialog->content();
    auto* identifier = lineField(QStringLiteral("reading-room-table-identifier"), qs(draft->identifier));
    field_limits::limitField(identifier, "Table identifier", field_bounds::TextKind::Name);
    column->addWidget(labelledField(setupText(t.table), identifier, dialog));
    auto* name = lineField(QStringLiteral("reading-room-table-name"), qs(draft->name));
    field_limits::limitField(name, "Table name", field_bounds::TextKind::Name);
    column->addWidget(labelledField(setupText(t.about), name, dialog));
    auto* mode = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = setupText(t.reservation), .labelAbove = true},
        {AppSelectItem<std::string>{"inherit", setupText(t.modeInherit)}, AppSelectItem<std::string>{"seat", setupText(t.modeSeat)},
         AppSelectItem<std::string>{"table", setupText(t.modeTable)}},
        draft->mode, [draft](std::optional<std::string> value) {
            if (value) draft->mode = *value;
        },
        dialog);
    mode->setObjectName(QStringLiteral("reading-room-table-mode"));
    column->addWidget(mode);
    auto* seats = lineField(QStringLiteral("reading-room-table-seats"), qs(draft->seatCount));
    seats->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(labelledField(setupText(t.seat), seats, dialog));
    // The count's maximum is said in the dialog, which stays open: a count of a million seats would
    // hold the store for a minute.
    auto* seatsError = new QLabel(setupText(t.tooManySeats), dialog);
    seatsError->setObjectName(QStringLiteral("reading-room-table-seats-error"));
    seatsError->setWordWrap(true);
    seatsError->setStyleSheet(QStringLiteral("QLabel { color: #dc2626; }"));
    seatsError->hide();
    column->addWidget(seatsError);
    QObject::connect(seats, &QLineEdit::textEdited, seatsError, [seatsError] { seatsError->hide(); });
    const PositionControls controls = addPositionControls(dialog, *draft, canPrice, QStringLiteral("reading-room-table"));
    guardSave(dialog, page.may("reading_rooms.seats.manage"));
    QPointer<ReadingRoomDesk> self(&page);
    const Json roomId = room.value("id", Json());
    dialog->onSave([=] {
        draft->identifier = identifier->text().toStdString();
        draft->name = name->text().toStdString();
        draft->seatCount = seats->text().toStdString();
        if (seatCountOverMaximum(draft->seatCount)) {
            seatsError->show();
            seats->setFocus();
            return false;
        }
        readPositionControls(controls, *draft);
        auto result = tableResult(*draft, roomId, canPrice);
        if (!result) return false;
        if (self) saveThrough(*self, "saveTable", std::move(*result));
        return true;
    });
    dialog->open();
    identifier->setFocus();
}

void openSeatDialog(ReadingRoomDesk& page, const Json& table, const Json& seat) {
    const ReadingRoomSetupTexts& t = setupTexts();
    const bool canPrice = page.may("reading_rooms.pricing.manage");
    auto draft = std::make_shared<PositionDraft>(seatDraftOf(seat));
    const bool isNew = draft->id.is_null();
    auto* dialog = new ReadingRoomSetupDialog(QStringLiteral("reading-room-seat-dialog"),
                                              isNew ? setupText(t.addSeat) : qs(draft->identifier), &page);
    auto* identifier = lineField(QStringLiteral("reading-room-seat-identifier"), qs(draft->identifier));
    field_limits::limitField(identifier, "Seat identifier", field_bounds::TextKind::Name);
    dialog->content()->addWidget(labelledField(setupText(t.seat), identifier, dialog));
    const PositionControls controls = addPositionControls(dialog, *draft, canPrice, QStringLiteral("reading-room-seat"));
    guardSave(dialog, page.may("reading_rooms.seats.manage"));
    QPointer<ReadingRoomDesk> self(&page);
    const Json tableId = table.value("id", Json());
    dialog->onSave([=] {
        draft->identifier = identifier->text().toStdString();
        readPositionControls(controls, *draft);
        auto result = seatResult(*draft, tableId, canPrice);
        if (!result) return false;
        if (self) saveThrough(*self, "saveSeat", std::move(*result));
        return true;
    });
    dialog->open();
    identifier->setFocus();
}

// A record's id alone: what the dialogs need to find it again, so that no chip or card keeps a copy
// of its whole room.
Json idOnly(const Json& record) { return Json{{"id", record.value("id", Json())}}; }

QString tealText(bool dark) { return dark ? QStringLiteral("#5EEAD4") : QStringLiteral("#0F766E"); }

QString mutedText(bool dark) { return dark ? QStringLiteral("#9CA3AF") : QStringLiteral("#6B7280"); }

// The table cards and the "Add table" buttons, styled once for the whole tab rather than widget by
// widget (a tab can hold hundreds of tables).
QString tablesTabStyle(bool dark) {
    return reading_room_desk::subtleStyle(QStringLiteral("reading-room-table-card"), dark) +
           QStringLiteral("QPushButton#reading-room-add-table { background: rgba(20,184,166,0.14); color: %1; border: none; "
                          "border-radius: 10px; padding: 7px 14px; font-weight: 700; }"
                          "QPushButton#reading-room-add-table:disabled { color: #9CA3AF; background: rgba(156,163,175,0.15); }")
        .arg(tealText(dark));
}

QWidget* tableCard(ReadingRoomDesk& page, const Json& room, const Json& table, bool dark, QWidget* parent) {
    const ReadingRoomSetupTexts& t = setupTexts();
    QPointer<ReadingRoomDesk> self(&page);
    QWidget* card = tappableCard(QStringLiteral("reading-room-table-card"), dark, [self, room = idOnly(room), table] {
        if (self) openTableDialog(*self, room, table);
    }, parent, false);
    card->setFixedWidth(260);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    // One view paints the table's heading, chips and "+ Add seat" (a library can hold thousands of
    // seats in hundreds of tables).
    const auto seats = reading_room_desk::objectEntries(table.value("seats", Json()));
    SeatChipsView::Heading heading{.identifier = qs(textOf(table, "identifier")),
                                   .about = qs(textOf(table, "name")),
                                   .seatCount = QString::number(seats.size()) + setupText(t.seatsSuffix),
                                   .maintenance = readingRoomFlag(table.value("maintenance", Json()), false)};
    card->setAccessibleName(heading.identifier);
    card->setAccessibleDescription(heading.about.isEmpty() ? heading.seatCount : heading.about + QStringLiteral(", ") + heading.seatCount);
    std::vector<SeatChipsView::Chip> chips;
    chips.reserve(seats.size());
    for (const Json& seat : seats)
        chips.push_back({qs(textOf(seat, "identifier")), readingRoomFlag(seat.value("maintenance", Json()), false)});
    auto* chipsView = new SeatChipsView(std::move(heading), std::move(chips), QStringLiteral("+ ") + setupText(t.addSeat),
                                        {QColor(tealText(dark)), QColor(mutedText(dark))}, card);
    QObject::connect(chipsView, &SeatChipsView::chipPressed, chipsView, [self, table = idOnly(table), seats](int index) {
        if (self && index >= 0 && index < static_cast<int>(seats.size()))
            openSeatDialog(*self, table, seats[static_cast<std::size_t>(index)]);
    });
    QObject::connect(chipsView, &SeatChipsView::addSeatPressed, chipsView, [self, table = idOnly(table)] {
        if (self) openSeatDialog(*self, table, Json());
    });
    column->addWidget(chipsView);
    return card;
}

}  // namespace

QWidget* makeReadingRoomTablesView(ReadingRoomDesk& page, bool dark, QWidget* parent) {
    const ReadingRoomSetupTexts& t = setupTexts();
    if (page.rooms().empty()) return reading_room_desk::emptyText(setupText(t.noRooms), parent);
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("reading-room-tables-view"));
    view->setStyleSheet(tablesTabStyle(dark));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    QPointer<ReadingRoomDesk> self(&page);
    for (const Json& room : page.rooms()) {
        auto* add = new QPushButton(QStringLiteral("+  ") + setupText(t.addTable));
        add->setObjectName(QStringLiteral("reading-room-add-table"));
        add->setEnabled(!page.isBusy() && page.may("reading_rooms.seats.manage"));
        QObject::connect(add, &QPushButton::clicked, add, [self, room = idOnly(room)] {
            if (self) openTableDialog(*self, room, Json());
        });
        // The card is placed before its tables are made, so that they are styled once where they
        // stay instead of again with every move into a styled parent.
        auto* body = new QWidget;
        QWidget* card = reading_room_desk::sectionCard(qs(textOf(room, "name")), body, dark, view, add);
        card->setObjectName(QStringLiteral("reading-room-tables-room"));
        card->setStyleSheet(reading_room_desk::cardStyle(card->objectName(), dark));
        column->addWidget(card);
        auto* flow = new FlowLayout(body, 12, 12);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const Json& table : reading_room_desk::objectEntries(room.value("tables", Json()))) {
            QWidget* tableBox = tableCard(page, room, table, dark, body);
            flow->addWidget(tableBox);
            flow->setAlignment(tableBox, Qt::AlignTop);
        }
    }
    column->addStretch(1);
    return view;
}

}  // namespace shelvora
