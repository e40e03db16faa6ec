#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "core/widgets/bidi_text.h"
#include "core/localization/reading_room_desk_texts.h"
#include "core/localization/reading_room_setup_texts.h"
#include "core/services/interfaces/reading_room_service.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/flow_layout.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/domain/reading_room_setup_rules.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_desk.h"
#include "features/reading_room/presentation/reading_room_setup_views.h"
#include "features/reading_room/presentation/reading_room_setup_widgets.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using namespace reading_room_setup;
using Json = ReadingRoomDesk::Json;
using reading_room_desk::textOf;

QLabel* activeChip(bool active, QWidget* parent) {
    const ReadingRoomSetupTexts& t = setupTexts();
    auto* chip = new QLabel(setupText(active ? t.active : t.inactive), parent);
    chip->setObjectName(QStringLiteral("reading-room-room-status"));
    chip->setStyleSheet(active ? QStringLiteral("QLabel { color: #059669; background: rgba(16,185,129,0.12); border-radius: 10px; "
                                                "padding: 2px 10px; font-weight: bold; font-size: 12px; }")
                               : QStringLiteral("QLabel { color: #6B7280; background: rgba(107,114,128,0.12); border-radius: 10px; "
                                                "padding: 2px 10px; font-weight: bold; font-size: 12px; }"));
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

// One weekday row of the weekly hours: name, "closed all day" box and the two times.
struct WeekdayRow {
    QCheckBox* closed = nullptr;
    QLineEdit* opens = nullptr;
    QLineEdit* closes = nullptr;
};

void openRoomDialog(ReadingRoomDesk& page, const Json& room) {
    const ReadingRoomSetupTexts& t = setupTexts();
    const bool canPrice = page.may("reading_rooms.pricing.manage");
    auto draft = std::make_shared<RoomDraft>(roomDraftOf(room));
    const bool isNew = draft->id.is_null();
    auto* dialog = new ReadingRoomSetupDialog(QStringLiteral("reading-room-room-dialog"),
                                              isNew ? setupText(t.addRoom) : qs(draft->name), &page);
    QVBoxLayout* column = dialog->content();
    auto* name = lineField(QStringLiteral("reading-room-room-name"), qs(draft->name));
    column->addWidget(labelledField(setupText(t.room), name, dialog));
    auto* description = new QPlainTextEdit(qs(draft->description));
    field_limits::limitField(description, "Description", field_bounds::TextKind::Notes);
    description->setObjectName(QStringLiteral("reading-room-room-description"));
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 16);
    auto* aboutBox = new QWidget(dialog);
    auto* aboutColumn = new QVBoxLayout(aboutBox);
    aboutColumn->setContentsMargins(0, 0, 0, 0);
    aboutColumn->setSpacing(4);
    auto* aboutLabel = new QLabel(setupText(t.about), aboutBox);
    aboutLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    aboutColumn->addWidget(aboutLabel);
    aboutColumn->addWidget(description);
    column->addWidget(aboutBox);

    auto* hours = new QWidget(dialog);
    auto* hoursRow = new QHBoxLayout(hours);
    hoursRow->setContentsMargins(0, 0, 0, 0);
    auto* opens = lineField(QStringLiteral("reading-room-room-opens"), qs(draft->opensAt), QStringLiteral("08:00"));
    auto* closes = lineField(QStringLiteral("reading-room-room-closes"), qs(draft->closesAt), QStringLiteral("20:00"));
    hoursRow->addWidget(labelledField(setupText(t.open), opens, hours));
    hoursRow->addWidget(labelledField(setupText(t.closed), closes, hours));
    column->addWidget(hours);

    // The weekly hours, collapsed until opened.
    auto* weeklyToggle = new QToolButton(dialog);
    weeklyToggle->setObjectName(QStringLiteral("reading-room-weekly-toggle"));
    weeklyToggle->setText(setupText(t.weeklyHours));
    weeklyToggle->setCheckable(true);
    weeklyToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    weeklyToggle->setArrowType(Qt::RightArrow);
    weeklyToggle->setStyleSheet(QStringLiteral("QToolButton { border: none; font-weight: 600; padding: 4px 0; }"));
    column->addWidget(weeklyToggle);
    auto* weekly = new QWidget(dialog);
    weekly->setObjectName(QStringLiteral("reading-room-weekly-rows"));
    auto* weeklyColumn = new QVBoxLayout(weekly);
    weeklyColumn->setContentsMargins(0, 0, 0, 0);
    weeklyColumn->setSpacing(6);
    auto rows = std::make_shared<std::array<WeekdayRow, 7>>();
    for (int day = 0; day < 7; ++day) {
        const Json entry = draft->weekly.value(std::to_string(day), Json::object());
        const bool closedDay = entry.is_object() && entry.value("closed", Json(false)) == Json(true);
        const auto shown = [&](const char* field, QLineEdit* fallback) {
            return entry.is_object() && entry.contains(field) && entry[field].is_string() ? qs(entry[field].get<std::string>())
                                                                                          : fallback->text();
        };
        auto* line = new QWidget(weekly);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* dayName = new QLabel(setupText(t.weekdays[static_cast<std::size_t>(day)]), line);
        dayName->setMinimumWidth(96);
        row->addWidget(dayName);
        WeekdayRow& widgets = (*rows)[static_cast<std::size_t>(day)];
        widgets.closed = new QCheckBox(setupText(t.closedAllDay), line);
        widgets.closed->setObjectName(QStringLiteral("reading-room-weekday-closed-%1").arg(day));
        widgets.closed->setChecked(closedDay);
        widgets.opens = lineField(QStringLiteral("reading-room-weekday-opens-%1").arg(day), shown("opensAt", opens));
        widgets.closes = lineField(QStringLiteral("reading-room-weekday-closes-%1").arg(day), shown("closesAt", closes));
        widgets.opens->setAccessibleName(setupText(t.open));
        widgets.closes->setAccessibleName(setupText(t.closed));
        widgets.opens->setMaximumWidth(90);
        widgets.closes->setMaximumWidth(90);
        widgets.opens->setEnabled(!closedDay);
        widgets.closes->setEnabled(!closedDay);
        row->addWidget(widgets.closed, 1);
        row->addWidget(widgets.opens);
        row->addWidget(widgets.closes);
        weeklyColumn->addWidget(line);
        QObject::connect(widgets.opens, &QLineEdit::textEdited, dialog, [draft, day, opens, closes, rows](const QString& text) {
            const WeekdayRow& w = (*rows)[static_cast<std::size_t>(day)];
            draft->weekly = weekdayEdit(draft->weekly, day, w.closed->isChecked(), text.toStdString(), std::nullopt,
                                        opens->text().toStdString(), closes->text().toStdString());
        });
        QObject::connect(widgets.closes, &QLineEdit::textEdited, dialog, [draft, day, opens, closes, rows](const QString& text) {
            const WeekdayRow& w = (*rows)[static_cast<std::size_t>(day)];
            draft->weekly = weekdayEdit(draft->weekly, day, w.closed->isChecked(), std::nullopt, text.toStdString(),
                                        opens->text().toStdString(), closes->text().toStdString());
        });
        QObject::connect(widgets.closed, &QCheckBox::toggled, dialog, [draft, day, opens, closes, rows](bool on) {
            const WeekdayRow& w = (*rows)[static_cast<std::size_t>(day)];
            draft->weekly = weekdayEdit(draft->weekly, day, on, std::nullopt, std::nullopt, opens->text().toStdString(),
                                        closes->text().toStdString());
            w.opens->setEnabled(!on);
            w.closes->setEnabled(!on);
        });
    }
    weekly->setVisible(false);
    QObject::connect(weeklyToggle, &QToolButton::toggled, weekly, [weekly, weeklyToggle](bool open) {
        weekly->setVisible(open);
        weeklyToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    column->addWidget(weekly);

    auto* mode = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = setupText(t.reservation), .labelAbove = true},
        {AppSelectItem<std::string>{"seat", setupText(t.modeSeat)}, AppSelectItem<std::string>{"table", setupText(t.modeTable)}},
        draft->mode, [draft](std::optional<std::string> value) {
            if (value) draft->mode = *value;
        },
        dialog);
    mode->setObjectName(QStringLiteral("reading-room-room-mode"));
    column->addWidget(mode);
    QLineEdit* rate = nullptr;
    if (canPrice) {
        rate = lineField(QStringLiteral("reading-room-room-rate"), qs(draft->rate));
        rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(labelledField(setupText(t.defaultHourlyRate), rate, dialog));
    }
    auto* active = switchRow(QStringLiteral("reading-room-room-active"), setupText(t.active), draft->active);
    auto* reservations =
        switchRow(QStringLiteral("reading-room-room-reservations"), setupText(t.reservations), draft->reservations);
    column->addWidget(active);
    column->addWidget(reservations);
    column->addStretch(1);

    const bool manage = page.may("reading_rooms.rooms.manage");
    if (auto* saveButton = dialog->findChild<QPushButton*>(QStringLiteral("reading-room-dialog-save"))) saveButton->setEnabled(manage);
    QPointer<ReadingRoomDesk> self(&page);
    dialog->onSave([=] {
        draft->name = name->text().toStdString();
        draft->description = description->toPlainText().toStdString();
        draft->opensAt = opens->text().toStdString();
        draft->closesAt = closes->text().toStdString();
        draft->active = active->isChecked();
        draft->reservations = reservations->isChecked();
        if (rate) draft->rate = rate->text().toStdString();
        const auto result = roomResult(*draft, canPrice);
        if (!result) return false;
        if (self) {
            const std::string tenant = self->tenantId();
            const std::string library = self->libraryId();
            self->run("saveRoom", [tenant, library, values = *result](ReadingRoomService& service) {
                if (library.empty()) throw std::runtime_error("No active library.");
                service.saveRoom(tenant, library, values);
            });
        }
        return true;
    });
    dialog->open();
    name->setFocus();
}

QWidget* roomCard(ReadingRoomDesk& page, const Json& room, bool dark, QWidget* parent) {
    const ReadingRoomSetupTexts& t = setupTexts();
    QPointer<ReadingRoomDesk> self(&page);
    QWidget* card = tappableCard(QStringLiteral("reading-room-room-card"), dark, [self, room] {
        if (self) openRoomDialog(*self, room);
    }, parent);
    card->setFixedWidth(300);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* name = new QLabel(qs(textOf(room, "name")), card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    top->addWidget(name, 1);
    top->addWidget(activeChip(reading_room_desk::readingRoomFlag(room.value("is_active", Json()), true), card));
    column->addLayout(top);
    auto* description = new QLabel(card);
    description->setObjectName(QStringLiteral("reading-room-room-about"));
    description->setWordWrap(true);
    const QString about = qs(textOf(room, "description"));
    description->setText(description->fontMetrics().elidedText(about, Qt::ElideRight, 272 * 2 - 24));
    description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
    description->setStyleSheet(QStringLiteral("color: #6B7280;"));
    column->addWidget(description);
    auto* hours = new QLabel(leftToRightRun(qs(textOf(room, "opens_at")) + QStringLiteral(" – ") + qs(textOf(room, "closes_at"))), card);
    hours->setObjectName(QStringLiteral("reading-room-room-hours"));
    column->addWidget(hours);
    auto* tables = new QLabel(QString::number(roomTableCount(room)) + QStringLiteral(" ") + setupText(t.tableWord).toLower(), card);
    tables->setObjectName(QStringLiteral("reading-room-room-tables"));
    column->addWidget(tables);
    return card;
}

}  // namespace

QWidget* makeReadingRoomRoomsView(ReadingRoomDesk& page, bool dark) {
    const ReadingRoomSetupTexts& t = setupTexts();
    auto* add = new QPushButton(QStringLiteral("+  ") + setupText(t.addRoom));
    add->setObjectName(QStringLiteral("reading-room-add-room"));
    add->setStyleSheet(QStringLiteral("QPushButton { background: #14B8A6; color: white; border: none; border-radius: 10px; "
                                      "padding: 7px 14px; font-weight: 700; } QPushButton:disabled { background: #9CA3AF; }"));
    add->setEnabled(!page.isBusy() && page.may("reading_rooms.rooms.manage"));
    QPointer<ReadingRoomDesk> self(&page);
    QObject::connect(add, &QPushButton::clicked, add, [self] {
        if (self) openRoomDialog(*self, Json());
    });
    auto* body = new QWidget;
    if (page.rooms().empty()) {
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(reading_room_desk::emptyText(setupText(t.noRooms), body));
    } else {
        auto* flow = new FlowLayout(body, 12, 12);
        for (const Json& room : page.rooms()) {
            QWidget* card = roomCard(page, room, dark, body);
            flow->addWidget(card);
            flow->setAlignment(card, Qt::AlignTop);
        }
    }
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(reading_room_desk::sectionCard(reading_room_desk::deskText(reading_room_desk::deskTexts().tabRooms), body,
                                                     dark, view, add));
    column->addStretch(1);
    return view;
}

}  // namespace shelvora
