#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/localization/reading_room_desk_texts.h"
#include "core/localization/reading_room_setup_texts.h"
#include "core/services/interfaces/reading_room_service.h"
#include "core/utils/date_formatter.h"
#include "core/localization/reading_room_desk_texts.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/typed_date_notice.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/domain/reading_room_setup_rules.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_desk.h"
#include "features/reading_room/presentation/reading_room_setup_views.h"
#include "features/reading_room/presentation/reading_room_setup_widgets.h"
#include "core/utils/typed_date.h"

namespace shelvora {
namespace {

using namespace reading_room_setup;
using Json = ReadingRoomDesk::Json;
using reading_room_desk::textOf;

// The controls of one section in 3, 2 or 1 columns as the width allows, 12 apart.
class SettingsGrid : public QWidget {
public:
    explicit SettingsGrid(std::vector<QWidget*> controls, QWidget* parent = nullptr)
        : QWidget(parent), _controls(std::move(controls)) {
        _grid = new QGridLayout(this);
        _grid->setContentsMargins(0, 0, 0, 0);
        _grid->setHorizontalSpacing(12);
        _grid->setVerticalSpacing(12);
        for (QWidget* control : _controls) control->setParent(this);
        place(1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int width = event->size().width();
        place(width >= 850 ? 3 : width >= 600 ? 2 : 1);
    }

private:
    void place(int columns) {
        if (_controls.size() == 1) columns = 1;
        if (columns == _columns) return;
        _columns = columns;
        for (QWidget* control : _controls) _grid->removeWidget(control);
        for (int c = 0; c < 3; ++c) _grid->setColumnStretch(c, c < columns ? 1 : 0);
        for (std::size_t i = 0; i < _controls.size(); ++i)
            _grid->addWidget(_controls[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }

    std::vector<QWidget*> _controls;
    QGridLayout* _grid = nullptr;
    int _columns = 0;
};

QWidget* settingsSection(const QString& title, std::vector<QWidget*> controls, bool dark, QWidget* parent) {
    auto* section = new QFrame(parent);
    section->setObjectName(QStringLiteral("reading-room-settings-section"));
    section->setStyleSheet(reading_room_desk::subtleStyle(section->objectName(), dark) +
                           QStringLiteral(" #reading-room-settings-section QLabel, #reading-room-settings-section QCheckBox "
                                          "{ border: none; background: transparent; }"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto* heading = new QLabel(title, section);
    heading->setObjectName(QStringLiteral("reading-room-settings-section-title"));
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    column->addWidget(new SettingsGrid(std::move(controls), section));
    return section;
}

void openClosureDialog(ReadingRoomDesk& page) {
    const ReadingRoomSetupTexts& t = setupTexts();
    if (page.rooms().empty()) return;
    auto* dialog = new ReadingRoomSetupDialog(QStringLiteral("reading-room-closure-dialog"), setupText(t.addClosure), &page);
    std::vector<AppSelectItem<std::string>> items;
    for (const Json& room : page.rooms()) items.push_back({textOf(room, "id"), qs(textOf(room, "name"))});
    auto chosen = std::make_shared<std::string>(items.front().value);
    auto* room = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = setupText(t.room), .labelAbove = true}, std::move(items), *chosen,
        [chosen](std::optional<std::string> value) {
            if (value) *chosen = *value;
        },
        dialog);
    room->setObjectName(QStringLiteral("reading-room-closure-room"));
    dialog->content()->addWidget(room);
    const std::string pattern = page.datePattern();
    auto* date = lineField(QStringLiteral("reading-room-closure-date"), QString(), qs(pattern));
    date->setInputMethodHints(Qt::ImhDate);
    dialog->content()->addWidget(labelledField(setupText(t.closureDate), date, dialog));
    auto* reason = lineField(QStringLiteral("reading-room-closure-reason"), QString());
    dialog->content()->addWidget(labelledField(setupText(t.reasonOptional), reason, dialog));
    dialog->content()->addStretch(1);
    QPointer<ReadingRoomDesk> self(&page);
    dialog->onSave([=] {
        const auto day = typed_date::normalize(date->text().toStdString(), pattern);
        if (!day) {
            SnackBar::showMessage(dialog, typedDateProblemText(setupText(setupTexts().closureDate), date->text().trimmed().toStdString(),
                                                               pattern, setupText(setupTexts().invalidDate).arg(qs(pattern))));
            return false;
        }
        Json values = {{"room_id", *chosen}, {"closed_date", *day}, {"reason", reason->text().trimmed().toStdString()}};
        if (self) {
            const std::string tenant = self->tenantId();
            const std::string library = self->libraryId();
            self->run("saveClosure",
                      [tenant, library, values](ReadingRoomService& service) {
                          if (library.empty()) throw std::runtime_error("No active library.");
                          service.saveClosure(tenant, library, values);
                      },
                      std::string(setupTexts().closureSaved));
        }
        return true;
    });
    dialog->open();
}

// The Settings tab: the five sections over the page's edited settings, and the action bar that the
// page shows at the bottom of its window. Controls write into the page's map as they change, and
// the enable rules and the bar follow without redrawing the fields being typed in.
class SettingsView : public QWidget {
public:
    SettingsView(ReadingRoomDesk& page, bool dark) : _page(&page), _dark(dark) {
        setObjectName(QStringLiteral("reading-room-settings"));
        const ReadingRoomSetupTexts& t = setupTexts();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        if (page.editedSettings().empty()) {
            column->addWidget(reading_room_desk::emptyText(
                reading_room_desk::deskText(reading_room_desk::deskTexts().loadFailed), this));
            return;
        }
        auto* body = new QWidget;
        auto* sections = new QVBoxLayout(body);
        sections->setContentsMargins(0, 0, 0, 0);
        sections->setSpacing(12);
        sections->addWidget(settingsSection(setupText(t.sectionReservation),
                                            {toggle("reservations_enabled", t.reservations), number("slot_minutes", t.slotMinutes),
                                             number("minimum_minutes", t.minimumMinutes), number("maximum_minutes", t.maximumMinutes),
                                             number("advance_booking_days", t.advanceDays),
                                             number("check_in_grace_minutes", t.graceMinutes),
                                             number("maximum_active_reservations", t.maximumActive),
                                             toggle("member_cancellation_allowed", t.memberCancellation),
                                             toggle("auto_no_show", t.autoNoShow)},
                                            dark, body));
        sections->addWidget(settingsSection(setupText(t.sectionPricing),
                                            {toggle("paid_usage_enabled", t.paidUsage),
                                             number("default_hourly_rate", t.defaultHourlyRate, true),
                                             toggle("payment_required_before_confirmation", t.paymentRequired)},
                                            dark, body));
        sections->addWidget(settingsSection(setupText(t.sectionVisitor),
                                            {toggle("associate_visitor_visit", t.associateVisitor),
                                             toggle("create_visitor_visit", t.createVisitorVisit)},
                                            dark, body));
        sections->addWidget(settingsSection(setupText(t.sectionInHouse),
                                            {toggle("in_house_allocation_required", t.inHouseAllocation)}, dark, body));
        // Closures need the settings key; without it the section is left out.
        if (page.may("reading_rooms.settings.manage")) sections->addWidget(closuresSection(body));
        column->addWidget(reading_room_desk::sectionCard(setupText(t.settings), body, dark, this));
        makeActionBar();
        applyRules();
    }

    QWidget* takeActionBar() { return _bar.data(); }

private:
    struct Field {
        std::string key;
        QLineEdit* line = nullptr;
        QCheckBox* box = nullptr;
        bool decimal = false;
    };

    Json& settings() { return _page->editedSettings(); }

    QWidget* number(const std::string& key, std::string_view label, bool decimal = false) {
        const std::string shown = decimal ? rateText(settings().value(key, Json()))
                                          : textOf(settings(), key);
        auto* line = lineField(QStringLiteral("reading-room-setting-") + qs(key), qs(shown));
        line->setInputMethodHints(decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
        _fields.push_back({key, line, nullptr, decimal});
        QObject::connect(line, &QLineEdit::textEdited, this, [this, key, decimal](const QString& text) {
            if (decimal) settings()[key] = rateOf(text.toStdString());
            else settings()[key] = wholeNumberOf(text.toStdString());
            applyRules();
        });
        return labelledField(setupText(label), line, nullptr);
    }

    QWidget* toggle(const std::string& key, std::string_view label) {
        auto* box = switchRow(QStringLiteral("reading-room-setting-") + qs(key), setupText(label), settingOn(settings(), key));
        _fields.push_back({key, nullptr, box, false});
        QObject::connect(box, &QCheckBox::clicked, this, [this, key](bool on) {
            settings()[key] = on;
            applyRules();
        });
        return box;
    }

    QWidget* closuresSection(QWidget* parent) {
        const ReadingRoomSetupTexts& t = setupTexts();
        auto* section = new QFrame(parent);
        section->setObjectName(QStringLiteral("reading-room-closures"));
        section->setStyleSheet(reading_room_desk::subtleStyle(section->objectName(), _dark) +
                               QStringLiteral(" #reading-room-closures QLabel { border: none; background: transparent; }"));
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(14, 12, 14, 14);
        column->setSpacing(8);
        auto* heading = new QLabel(setupText(t.sectionClosures), section);
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        column->addWidget(heading);
        QPointer<ReadingRoomDesk> page(_page);
        for (const Json& closure : _page->closures()) {
            auto* row = new QWidget(section);
            row->setObjectName(QStringLiteral("reading-room-closure-row"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* texts = new QVBoxLayout;
            const std::string name = closureRoomName(closure, _page->rooms());
            auto* title = new QLabel(name.empty() ? setupText(t.closureRoom) : qs(name), row);
            title->setObjectName(QStringLiteral("reading-room-closure-title"));
            QFont bold = title->font();
            bold.setWeight(QFont::DemiBold);
            title->setFont(bold);
            auto* subtitle = new QLabel(qs(closureSubtitle(closure, t.closureClosed)), row);
            subtitle->setObjectName(QStringLiteral("reading-room-closure-subtitle"));
            subtitle->setStyleSheet(QStringLiteral("color: #6B7280;"));
            texts->addWidget(title);
            texts->addWidget(subtitle);
            line->addLayout(texts, 1);
            auto* remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("reading-room-closure-delete"));
            remove->setText(QStringLiteral("🗑"));
            remove->setToolTip(setupText(t.deleteClosure));
            remove->setAccessibleName(setupText(t.deleteClosure));
            remove->setStyleSheet(QStringLiteral("QToolButton { color: #DC2626; border: none; font-size: 16px; }"));
            remove->setEnabled(!_page->isBusy());
            const std::string id = textOf(closure, "id");
            QObject::connect(remove, &QToolButton::clicked, row, [page, id] {
                if (!page) return;
                const std::string tenant = page->tenantId();
                const std::string library = page->libraryId();
                page->run("deleteClosure",
                          [tenant, library, id](ReadingRoomService& service) {
                              if (library.empty()) throw std::runtime_error("No active library.");
                              service.deleteClosure(tenant, library, id);
                          },
                          std::string(setupTexts().closureDeleted));
            });
            line->addWidget(remove);
            column->addWidget(row);
        }
        auto* add = new QPushButton(QStringLiteral("+  ") + setupText(t.addClosure), section);
        add->setObjectName(QStringLiteral("reading-room-add-closure"));
        add->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #14B8A6; color: #0F766E; border-radius: 10px; "
                                          "padding: 6px 14px; font-weight: 600; background: transparent; }"
                                          "QPushButton:disabled { border-color: #D1D5DB; color: #9CA3AF; }"));
        add->setEnabled(!_page->isBusy() && !_page->rooms().empty());
        QObject::connect(add, &QPushButton::clicked, add, [page] {
            if (page) openClosureDialog(*page);
        });
        column->addWidget(add, 0, Qt::AlignLeading);
        return section;
    }

    void makeActionBar() {
        const ReadingRoomSetupTexts& t = setupTexts();
        _bar = new QFrame;
        _bar->setObjectName(QStringLiteral("reading-room-settings-actions"));
        _bar->setStyleSheet(QStringLiteral("#reading-room-settings-actions { border-top: 1px solid %1; background: %2; }")
                                .arg(_dark ? QStringLiteral("#374151") : QStringLiteral("#E5E7EB"),
                                     _dark ? QStringLiteral("#111827") : QStringLiteral("#FFFFFF")));
        auto* row = new QHBoxLayout(_bar);
        row->setContentsMargins(24, 10, 24, 10);
        row->setSpacing(10);
        row->addStretch(1);
        _discard = new QPushButton(setupText(t.discardChanges), _bar);
        _discard->setObjectName(QStringLiteral("reading-room-settings-discard"));
        _discard->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #9CA3AF; border-radius: 10px; padding: 7px 16px; "
                                               "background: transparent; } QPushButton:disabled { color: #9CA3AF; border-color: #E5E7EB; }"));
        _save = new QPushButton(_bar);
        _save->setObjectName(QStringLiteral("reading-room-settings-save"));
        _save->setStyleSheet(QStringLiteral("QPushButton { background: #14B8A6; color: white; border: none; border-radius: 10px; "
                                            "padding: 7px 16px; font-weight: 700; } QPushButton:disabled { background: #9CA3AF; }"));
        const bool busy = _page->isBusy();
        _save->setText((busy ? QString() : QStringLiteral("💾  ")) + setupText(t.saveSettings) + (busy ? QStringLiteral("…") : QString()));
        row->addWidget(_discard);
        if (busy) row->addWidget(new BusySpinner(16, QColor(0x14, 0xB8, 0xA6), _bar));
        row->addWidget(_save);
        QObject::connect(_discard, &QPushButton::clicked, this, [this] { discard(); });
        QObject::connect(_save, &QPushButton::clicked, this, [this] { save(); });
    }

    void applyRules() {
        const SettingsEnabled enabled = settingsEnabled(settings(), _page->may("reading_rooms.pricing.manage"));
        for (const Field& field : _fields) {
            bool on = true;
            if (field.key == "paid_usage_enabled") on = enabled.paidUsage;
            else if (field.key == "default_hourly_rate" || field.key == "payment_required_before_confirmation")
                on = enabled.pricingDetails;
            else if (field.key == "create_visitor_visit") on = enabled.createVisitorVisit;
            else if (field.key != "reservations_enabled" && field.key != "associate_visitor_visit" &&
                     field.key != "in_house_allocation_required")
                on = enabled.reservationRules;
            if (field.line) field.line->setEnabled(on);
            if (field.box) field.box->setEnabled(on);
        }
        const bool dirty = !mapsEqual(settings(), _page->savedSettings());
        if (_discard) _discard->setEnabled(dirty && !_page->isBusy());
        if (_save) _save->setEnabled(dirty && !_page->isBusy());
    }

    void discard() {
        settings() = _page->savedSettings();
        for (const Field& field : _fields) {
            if (field.line) {
                field.line->setText(qs(field.decimal ? rateText(settings().value(field.key, Json()))
                                                     : textOf(settings(), field.key)));
            }
            if (field.box) field.box->setChecked(settingOn(settings(), field.key));
        }
        applyRules();
    }

    void save() {
        const std::string tenant = _page->tenantId();
        const std::string library = _page->libraryId();
        _page->run("saveSettings",
                   [tenant, library, values = settings()](ReadingRoomService& service) {
                       if (library.empty()) throw std::runtime_error("No active library.");
                       service.saveSettings(tenant, library, values);
                   },
                   std::string(setupTexts().settingsSaved));
    }

    ReadingRoomDesk* _page;
    bool _dark;
    std::vector<Field> _fields;
    QPointer<QFrame> _bar;
    QPushButton* _discard = nullptr;
    QPushButton* _save = nullptr;
};

}  // namespace

QWidget* makeReadingRoomSettingsView(ReadingRoomDesk& page, bool dark) { return new SettingsView(page, dark); }

QWidget* makeReadingRoomSetupView(ReadingRoomDesk& page, const std::string& key, bool dark, QWidget* parent) {
    if (key == "rooms") return makeReadingRoomRoomsView(page, dark);
    if (key == "tables_seats") return makeReadingRoomTablesView(page, dark, parent);
    if (key == "settings") return makeReadingRoomSettingsView(page, dark);
    return nullptr;
}

QWidget* readingRoomSettingsActions(QWidget* tab) {
    auto* view = dynamic_cast<SettingsView*>(tab);
    return view ? view->takeActionBar() : nullptr;
}

}  // namespace shelvora
