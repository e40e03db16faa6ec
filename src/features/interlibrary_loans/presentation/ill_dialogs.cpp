#include "features/interlibrary_loans/presentation/ill_dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "core/config/app_config.h"
#include "core/localization/ill_page_texts.h"
#include "core/localization/stored_value_names.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/money_amount.h"
#include "core/utils/clock.h"
#include "core/utils/zone_day.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/text_box_height.h"
#include "core/widgets/async_task.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/window_overlay_dialog.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "features/interlibrary_loans/domain/ill_page_rules.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/typed_date_notice.h"
#include "core/utils/typed_date.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

const IllPageTexts& illDialogTexts() { return illPageTexts(LocalizationScope::current().language()); }
QString illDialogText(std::string_view text) { return LocalizationScope::text(text); }
QString illDialogQ(const std::string& text) { return QString::fromStdString(text); }

std::string illValueText(const Json& data, const char* key) {
    if (!data.is_object()) return "";
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string illIsoOf(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// The label of a field, translated where the system translates it and English otherwise.
QString illFieldLabel(const std::string& key) {
    const IllPageTexts& t = illDialogTexts();
    static const std::map<std::string, std::string_view IllPageTexts::*> translated{
        {"request_number", &IllPageTexts::record}, {"request_id", &IllPageTexts::record},
        {"partner_name", &IllPageTexts::partner},  {"partner_id", &IllPageTexts::partner},
        {"status", &IllPageTexts::status},         {"currency_code", &IllPageTexts::currency},
        {"copy_id", &IllPageTexts::copy},          {"member_id", &IllPageTexts::member},
        {"paid_date", &IllPageTexts::paymentDate}, {"method", &IllPageTexts::paymentMethod},
        {"payment_reference", &IllPageTexts::reference}, {"item_title", &IllPageTexts::requestedItem},
        {"item_identifier", &IllPageTexts::itemIdentifier}, {"quantity", &IllPageTexts::quantity},
        {"priority", &IllPageTexts::priority},     {"notes", &IllPageTexts::notes},
        {"lending_conditions", &IllPageTexts::notes}};
    if (const auto it = translated.find(key); it != translated.end()) return illDialogText(t.*(it->second));
    return illDialogQ(ill_page::fieldLabel(key));
}

// A stored word of the detail view as the page's own table shows it: the status by its label, the
// priority by its name in the screen's language; other values as stored.
QString illDetailValueText(const std::string& key, const Json& value) {
    if (!value.is_string()) return illDialogQ(value.dump());
    const std::string stored = value.get<std::string>();
    if (key == "status") return illDialogQ(ill_page::statusLabel(stored));
    if (key == "priority") {
        return illDialogQ(storedValueName(StoredVocabulary::Priority, stored, LocalizationScope::current().language()));
    }
    return illDialogQ(stored);
}

QLabel* illErrorLine(QWidget* parent) {
    auto* error = new QLabel(parent);
    error->setStyleSheet(QStringLiteral("color: #DC2626;"));
    error->setWordWrap(true);
    keepOnReadingSide(error);
    error->hide();
    return error;
}

// Label, control and error line in one column of the given width.
QWidget* illLabelled(QWidget* parent, const QString& label, bool asterisk, QWidget* control, QLabel* error, int width) {
    auto* box = new QWidget(parent);
    box->setFixedWidth(width);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(asterisk ? label + QStringLiteral(" <span style=\"color:#DC2626\">*</span>") : label, box);
    caption->setTextFormat(Qt::RichText);
    keepOnReadingSide(caption);
    column->addWidget(caption);
    control->setParent(box);
    column->addWidget(control);
    column->addWidget(error);
    error->setParent(box);
    return box;
}

// A choice box under its caption: the caption is read to screen readers, and the box stands as
// tall as the typed boxes beside it with its value in the middle.
AppSelectFieldOptions illChoiceOptions(const QString& label, const QWidget* form) {
    AppSelectFieldOptions options;
    options.label = label;
    options.hideLabel = true;
    options.height = textBoxHeight(form);
    return options;
}

// A field's own sentence: required and left blank, or a date that does not read.
void illShowError(QLabel* error, const QString& problem) {
    error->setText(problem);
    error->setVisible(!problem.isEmpty());
}

QString illRequiredText() { return illDialogText(illDialogTexts().required); }
QString illDateProblemText(const std::string& key, const IllDateField& field) {
    return typedDateProblemText(illFieldLabel(key), field.box()->text().trimmed().toStdString(), field.pattern(),
                                illDialogText(illDialogTexts().invalidDate).arg(illDialogQ(field.pattern())));
}

// The line under the fields that shows a refused save.
QLabel* illRefusalLine(QWidget* parent) {
    QLabel* refusal = illErrorLine(parent);
    refusal->setObjectName(QStringLiteral("ill-dialog-refusal"));
    return refusal;
}

// Confirms collected values: with a save the dialog sends them and stays open until they are
// stored; without one it closes with them.
void illConfirm(QDialog* dialog, InPlaceSave* saver, const IllSave& save, const Json& values) {
    if (!save) {
        dialog->accept();
        return;
    }
    saver->run([save, values](InPlaceSave::Reply reply) { save(values, std::move(reply)); });
}

// A field's message goes as soon as the person changes the field.
void illClearOnEdit(QLineEdit* box, QLabel* error) {
    QObject::connect(box, &QLineEdit::textEdited, error, [error] { illShowError(error, QString()); });
}

QDialogButtonBox* illButtons(QDialog* dialog, const QString& confirm) {
    auto* buttons = new QDialogButtonBox(dialog);
    auto* cancel = buttons->addButton(illDialogText(illDialogTexts().cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ill-dialog-cancel"));
    auto* ok = buttons->addButton(confirm, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ill-dialog-confirm"));
    AppTheme::setButtonVariant(ok, ButtonVariant::Primary);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

// The organization's day, where the date fields start.
std::string illToday(AppConfig& config) {
    return calendarDayText(calendarDayInZone(config.timezone(), systemClockInstance().now()));
}

}  // namespace

// --- IllDateField -------------------------------------------------------------------------------

IllDateField::IllDateField(const std::string& pattern, const std::string& value, const std::string& today,
                           QWidget* parent)
    : QWidget(parent), _pattern(pattern), _today(today) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _box = new QLineEdit(this);
    field_limits::limitField(_box, "Date", field_bounds::TextKind::Number);
    keepOnReadingSide(_box);
    _box->setPlaceholderText(illDialogQ(pattern));
    row->addWidget(_box, 1);
    auto* pick = new QToolButton(this);
    pick->setText(QStringLiteral("📅"));
    pick->setToolTip(illDialogText(illDialogTexts().pickDate));
    row->addWidget(pick);
    setValue(value);
    connect(pick, &QToolButton::clicked, this, [this] {
        const auto current = DateFormatter::parseDateOnly(this->value().value_or(""), "Y-m-d");
        const auto organizationToday = DateFormatter::parseDateOnly(_today, "Y-m-d");
        const CalendarDate initial = current              ? *current
                                     : organizationToday ? *organizationToday
                                                         : DateFormatter::today("");
        if (auto picked = accounts_dialog_parts::calendarDialog(this, initial, {1900, 1, 1}, {2100, 1, 1})) {
            setValue(illIsoOf(*picked));
        }
    });
}

std::optional<std::string> IllDateField::value() const {
    const std::string text = _box->text().trimmed().toStdString();
    if (text.empty()) return std::string();
    return typed_date::normalize(text, _pattern);
}

void IllDateField::setValue(const std::string& isoDate) {
    _box->setText(isoDate.empty() ? QString() : illDialogQ(DateFormatter::formatDateOnly(isoDate, _pattern)));
}

// --- IllActionDialog ----------------------------------------------------------------------------

IllActionDialog::IllActionDialog(const std::string& resource, const std::string& action, const std::string& label,
                                 const std::string& datePattern, const std::string& today, QWidget* parent)
    : QDialog(parent), _resource(resource), _action(action) {
    setObjectName(QStringLiteral("ill-action-dialog"));
    setWindowTitle(illDialogQ(label));
    setModal(true);
    const IllPageTexts& t = illDialogTexts();
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(illDialogQ(label), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    keepOnReadingSide(title);
    column->addWidget(title);
    auto* form = new QWidget(this);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    for (const std::string& key : ill_page::actionFields(action)) {
        Field field;
        field.key = key;
        field.error = illErrorLine(form);
        QWidget* control = nullptr;
        bool asterisk = false;
        if (key == "method") {
            std::vector<AppSelectItem<std::string>> methods{{"cash", illDialogText(t.methods[0])},
                                                            {"bank_transfer", illDialogText(t.methods[1])},
                                                            {"cheque", illDialogText(t.methods[2])},
                                                            {"upi", QStringLiteral("UPI")},
                                                            {"card", illDialogText(t.methods[3])},
                                                            {"other", illDialogText(t.methods[4])}};
            auto* choice = new AppSelectField<std::string>(illChoiceOptions(illFieldLabel(key), form), methods,
                                                           std::string("cash"), {}, form);
            choice->setOnChanged([choice](std::optional<std::string> value) { choice->setValue(value.value_or("cash")); });
            field.choice = choice;
            control = choice;
            asterisk = true;
        } else if (ill_page::isDateField(key)) {
            const bool startsToday = key == "paid_date" || key == "shipment_date" || key == "actual_arrival_date";
            field.date = new IllDateField(datePattern, startsToday ? today : "", today, form);
            field.date->setObjectName(illDialogQ("ill-action-date-" + key));
            control = field.date;
            asterisk = key == "due_date" || key == "paid_date";
            field.required = asterisk;
        } else {
            field.text = new QLineEdit(form);
            field_limits::limitField(field.text, field_bounds::TextKind::Notes);
            keepOnReadingSide(field.text);
            field.text->setObjectName(illDialogQ("ill-action-" + key));
            control = field.text;
            asterisk = key == "payment_reference";
            field.required = key == "reason" || key == "payment_reference" || (key == "notes" && action == "add-note");
        }
        fields->addWidget(illLabelled(form, illFieldLabel(key), asterisk, control, field.error, 440));
        _fields.push_back(field);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    scroll->setFixedWidth(460);
    scroll->setVisible(!_fields.empty());
    if (_fields.empty()) {
        auto* question = new QLabel(illDialogText(t.confirm).arg(illDialogQ(label)), this);
        question->setWordWrap(true);
        keepOnReadingSide(question);
        column->addWidget(question);
    }
    column->addWidget(scroll, 1);
    auto* refusal = illRefusalLine(this);
    column->addWidget(refusal);
    auto* buttons = illButtons(this, illDialogQ(label));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { confirm(); });
    column->addWidget(buttons);
    std::vector<QWidget*> locked{buttons};
    for (const Field& field : _fields) {
        if (field.text) illClearOnEdit(field.text, field.error);
        if (field.date) illClearOnEdit(field.date->box(), field.error);
    }
    _saver = new InPlaceSave(this, refusal, locked, illDialogText(t.actionFailed));
    if (!_fields.empty()) {
        QWidget* first = _fields.front().text ? static_cast<QWidget*>(_fields.front().text)
                                              : _fields.front().date ? _fields.front().date->box() : nullptr;
        if (first) first->setFocus();
    }
}

void IllActionDialog::setSave(IllSave save) { _save = std::move(save); }

void IllActionDialog::confirm() {
    if (_saver->isSaving() || !collect()) return;
    illConfirm(this, _saver, _save, *_result);
}

QWidget* IllActionDialog::field(const std::string& key) const {
    for (const Field& field : _fields) {
        if (field.key != key) continue;
        if (field.text) return field.text;
        if (field.date) return field.date;
        return field.choice;
    }
    return nullptr;
}

std::optional<Json> IllActionDialog::collect() {
    Json values = Json::object();
    bool ok = true;
    for (Field& field : _fields) {
        std::string value;
        bool failed = false;
        QString problem;
        if (field.choice) {
            value = field.choice->value().value_or("cash");
        } else if (field.date) {
            const auto date = field.date->value();
            failed = !date || (field.required && date->empty());
            value = date.value_or("");
            if (failed) problem = date ? illRequiredText() : illDateProblemText(field.key, *field.date);
        } else {
            value = field.text->text().trimmed().toStdString();
            failed = field.required && value.empty();
            if (failed) problem = illRequiredText();
        }
        illShowError(field.error, problem);
        ok = ok && !failed;
        // A renewal approval grants the date picked here.
        const std::string key = field.key == "due_date" && _resource == "renewals" ? "approved_due_date" : field.key;
        values[key] = value;
    }
    if (!ok) return std::nullopt;
    _result = values;
    return values;
}

std::optional<Json> IllActionDialog::ask(QWidget* parent, const std::string& resource, const std::string& action,
                                         const std::string& label, AppConfig& config, IllSave save) {
    IllActionDialog dialog(resource, action, label, config.dateTimeFormat(), illToday(config), parent);
    dialog.setSave(std::move(save));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.result();
}

// --- IllCreateDialog ----------------------------------------------------------------------------

IllCreateDialog::IllCreateDialog(const std::string& resource, const std::vector<IllItem>& partners,
                                 const std::vector<IllItem>& requests, const std::optional<Json>& initial,
                                 const std::string& datePattern, const std::string& currency, Lookup lookup,
                                 QWidget* parent, const std::string& today)
    : QDialog(parent), _resource(resource), _initial(initial), _lookup(std::move(lookup)) {
    setObjectName(QStringLiteral("ill-create-dialog"));
    setModal(true);
    const IllPageTexts& t = illDialogTexts();
    setWindowTitle(illDialogText(t.add));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(illDialogText(t.add), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    keepOnReadingSide(title);
    column->addWidget(title);
    auto* form = new QWidget(this);
    auto* flow = new FlowLayout(form, 12, 12);
    for (const ill_page::CreateField& spec : ill_page::createFields(resource)) {
        Field field;
        field.key = spec.key;
        field.required = spec.required;
        field.error = illErrorLine(form);
        std::string start = spec.start == "{currency}" ? currency : spec.start;
        if (initial && initial->contains(spec.key) && !(*initial)[spec.key].is_null()) start = illValueText(*initial, spec.key.c_str());
        QWidget* control = nullptr;
        bool asterisk = spec.required;
        if (spec.key == "partner_id" || spec.key == "request_id") {
            std::vector<AppSelectItem<std::string>> items;
            if (spec.key == "partner_id") {
                for (const IllItem& partner : partners) {
                    items.push_back({partner.id(), illDialogQ(illValueText(partner.data(), "name") + " (" +
                                                              illValueText(partner.data(), "code") + ")")});
                }
            } else {
                for (const IllItem& request : requests) {
                    items.push_back({request.id(), illDialogQ(illValueText(request.data(), "request_number") + " — " +
                                                              illValueText(request.data(), "item_title"))});
                }
            }
            AppSelectFieldOptions options = illChoiceOptions(illFieldLabel(spec.key), form);
            options.searchable = true;
            auto* choice = new AppSelectField<std::string>(
                options, items, start.empty() ? std::nullopt : std::optional<std::string>(start), {}, form);
            choice->setObjectName(illDialogQ("ill-create-" + spec.key));
            choice->setOnChanged([choice](std::optional<std::string> value) { choice->setValue(value); });
            field.choice = choice;
            control = choice;
        } else if (spec.key == "priority") {
            // The store keeps the priority as a key; the librarian picks it by its name.
            const AppLanguage language = LocalizationScope::current().language();
            std::vector<std::string> keys{"low", "normal", "high", "urgent"};
            if (!start.empty() && std::find(keys.begin(), keys.end(), start) == keys.end()) keys.push_back(start);
            std::vector<AppSelectItem<std::string>> items;
            for (const std::string& key : keys) {
                items.push_back({key, illDialogQ(storedValueName(StoredVocabulary::Priority, key, language))});
            }
            auto* choice = new AppSelectField<std::string>(illChoiceOptions(illFieldLabel(spec.key), form), items,
                                                           std::optional<std::string>(start.empty() ? "normal" : start),
                                                           {}, form);
            choice->setObjectName(illDialogQ("ill-create-" + spec.key));
            choice->setOnChanged([choice](std::optional<std::string> value) { choice->setValue(value); });
            field.choice = choice;
            control = choice;
        } else if (spec.key == "copy_id" || spec.key == "member_id") {
            field.lookup = true;
            field.text = new QLineEdit(form);
            field_limits::limitField(field.text, field_bounds::TextKind::Name);
            keepOnReadingSide(field.text);
            field.text->setObjectName(illDialogQ("ill-create-" + spec.key));
            control = nullptr;
        } else if (ill_page::isDateField(spec.key)) {
            field.date = new IllDateField(datePattern, start, today, form);
            field.date->setObjectName(illDialogQ("ill-create-" + spec.key));
            control = field.date;
        } else {
            // A fee is typed as money and kept in minor units.
            if (spec.key == "amount_minor" && !start.empty()) {
                if (const auto minor = ill_page::wholeNumber(start)) start = moneyMinorText(*minor);
            }
            field.text = new QLineEdit(illDialogQ(start), form);
            field_limits::limitField(field.text, field_bounds::TextKind::Notes);
            keepOnReadingSide(field.text);
            field.text->setObjectName(illDialogQ("ill-create-" + spec.key));
            if (spec.key == "amount_minor") field.text->setPlaceholderText(QStringLiteral("0.00"));
            control = field.text;
        }
        _fields.push_back(field);
        Field& placed = _fields.back();
        if (placed.lookup) {
            flow->addWidget(lookupField(placed, spec.key == "member_id", form));
        } else {
            flow->addWidget(illLabelled(form, illFieldLabel(spec.key), asterisk, control, placed.error, 280));
        }
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    scroll->setFixedWidth(620);
    scroll->setMinimumHeight(std::min(520, 90 * static_cast<int>((_fields.size() + 1) / 2) + 20));
    column->addWidget(scroll, 1);
    auto* refusal = illRefusalLine(this);
    column->addWidget(refusal);
    auto* buttons = illButtons(this, illDialogText(t.save));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { confirm(); });
    column->addWidget(buttons);
    for (const Field& field : _fields) {
        if (field.text) illClearOnEdit(field.text, field.error);
        if (field.date) illClearOnEdit(field.date->box(), field.error);
        if (field.choice) {
            QLabel* error = field.error;
            AppSelectField<std::string>* choice = field.choice;
            choice->setOnChanged([choice, error](std::optional<std::string> value) {
                choice->setValue(value);
                if (value && !value->empty()) illShowError(error, QString());
            });
        }
    }
    _saver = new InPlaceSave(this, refusal, {buttons}, illDialogText(t.actionFailed));
}

void IllCreateDialog::setSave(IllSave save) { _save = std::move(save); }

void IllCreateDialog::confirm() {
    if (_saver->isSaving() || !collect()) return;
    illConfirm(this, _saver, _save, *_result);
}

IllCreateDialog::Field* IllCreateDialog::find(const std::string& key) {
    for (Field& field : _fields) {
        if (field.key == key) return &field;
    }
    return nullptr;
}

QLineEdit* IllCreateDialog::textField(const std::string& key) const {
    for (const Field& field : _fields) {
        if (field.key == key) return field.text ? field.text : field.date ? field.date->box() : nullptr;
    }
    return nullptr;
}

AppSelectField<std::string>* IllCreateDialog::choiceField(const std::string& key) const {
    for (const Field& field : _fields) {
        if (field.key == key) return field.choice;
    }
    return nullptr;
}

QWidget* IllCreateDialog::lookupField(Field& field, bool members, QWidget* parent) {
    const IllPageTexts& t = illDialogTexts();
    auto* box = new QWidget(parent);
    box->setFixedWidth(280);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString label = illDialogText(members ? t.member : t.copy);
    auto* caption = new QLabel(field.required ? label + QStringLiteral(" <span style=\"color:#DC2626\">*</span>") : label, box);
    caption->setTextFormat(Qt::RichText);
    keepOnReadingSide(caption);
    column->addWidget(caption);
    auto* row = new QHBoxLayout();
    field.text->setParent(box);
    row->addWidget(field.text, 1);
    auto* search = new QToolButton(box);
    search->setObjectName(illDialogQ("ill-create-" + field.key + "-search"));
    search->setText(QStringLiteral("🔍"));
    search->setToolTip(illDialogText(t.searchAction));
    row->addWidget(search);
    column->addLayout(row);
    auto* results = new QListWidget(box);
    results->setObjectName(illDialogQ("ill-create-" + field.key + "-results"));
    results->setMaximumHeight(150);
    results->hide();
    column->addWidget(results);
    field.error->setParent(box);
    column->addWidget(field.error);
    auto shared = std::make_shared<std::vector<Json>>();
    QPointer<QListWidget> list(results);
    QPointer<QToolButton> button(search);
    QLineEdit* text = field.text;
    auto run = [this, members, text, list, button, shared] {
        const std::string query = text->text().trimmed().toStdString();
        if (query.empty() || !_lookup) return;
        button->setEnabled(false);
        Lookup lookup = _lookup;
        runInBackground(
            this, [lookup, members, query] { return lookup(members, query); },
            [list, button, shared, members](std::vector<Json> found) {
                if (button) button->setEnabled(true);
                if (!list) return;
                *shared = std::move(found);
                list->clear();
                for (const Json& result : *shared) list->addItem(illDialogQ(ill_page::lookupTitle(members, result)));
                list->setVisible(!shared->empty());
            },
            [button](std::exception_ptr) {
                if (button) button->setEnabled(true);
            });
    };
    connect(search, &QToolButton::clicked, this, run);
    connect(field.text, &QLineEdit::returnPressed, this, run);
    connect(results, &QListWidget::itemClicked, this, [this, members, list, shared](QListWidgetItem* item) {
        const int row = list->row(item);
        if (row < 0 || row >= static_cast<int>(shared->size())) return;
        chooseLookup(members, (*shared)[static_cast<std::size_t>(row)]);
        list->clear();
        list->hide();
    });
    return box;
}

void IllCreateDialog::chooseLookup(bool members, const Json& result) {
    Field* field = find(members ? "member_id" : "copy_id");
    if (!field) return;
    field->text->setText(illDialogQ(ill_page::lookupTitle(members, result)));
    if (members) {
        field->chosen = illValueText(result, "memberId");
        return;
    }
    field->chosen = illValueText(result, "copyId");
    if (Field* title = find("item_title")) title->text->setText(illDialogQ(illValueText(result, "title")));
    if (Field* identifier = find("item_identifier")) {
        std::string value = illValueText(result, "accessionNumber");
        if (value.empty()) value = illValueText(result, "barcode");
        identifier->text->setText(illDialogQ(value));
    }
    const std::string catalog = illValueText(result, "catalogId");
    _catalogId = catalog.empty() ? std::nullopt : std::optional<std::string>(catalog);
}

std::optional<Json> IllCreateDialog::collect() {
    Json values = Json::object();
    bool ok = true;
    for (Field& field : _fields) {
        Json value;
        bool failed = false;
        QString problem;
        if (field.choice || field.lookup) {
            const std::string chosen = field.choice ? field.choice->value().value_or("") : field.chosen;
            value = chosen;
            failed = field.required && chosen.empty();
            if (failed) problem = illRequiredText();
        } else if (field.date) {
            const auto date = field.date->value();
            failed = !date || (field.required && date->empty());
            value = date.value_or("");
            if (failed) problem = date ? illRequiredText() : illDateProblemText(field.key, *field.date);
        } else {
            const std::string text = field.text->text().trimmed().toStdString();
            failed = field.required && text.empty();
            if (failed) problem = illRequiredText();
            if (field.key == "amount_minor") {
                const auto minor = parseMoneyMinor(text);
                value = minor ? Json(*minor) : Json();
                if (!failed && !text.empty() && !minor) {
                    failed = true;
                    problem = illDialogText(illDialogTexts().feeInvalid);
                }
            } else if (field.key == "quantity") {
                value = ill_page::wholeNumber(text) ? Json(*ill_page::wholeNumber(text)) : Json();
            } else {
                value = text;
            }
        }
        illShowError(field.error, problem);
        ok = ok && !failed;
        values[field.key] = value;
    }
    if (!ok) return std::nullopt;
    if (_resource == "partners") values["active"] = _initial && _initial->contains("active") ? (*_initial)["active"] : Json(true);
    if (_catalogId) values["catalog_id"] = *_catalogId;
    _result = values;
    return values;
}

std::optional<Json> IllCreateDialog::ask(QWidget* parent, const std::string& resource, const std::vector<IllItem>& partners,
                                         const std::vector<IllItem>& requests, const std::optional<Json>& initial,
                                         AppConfig& config, IllSave save) {
    AppConfig* app = &config;
    Lookup lookup = [app](bool members, const std::string& query) -> std::vector<Json> {
        auto* services = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
        auto circulation = services ? services->circulation() : nullptr;
        if (!circulation) return {};
        const std::string tenant =
            app->mode() == AppMode::Cloud ? app->tenantId().value_or("") : std::string("local-organization");
        const std::string library = app->activeLibraryId().value_or("");
        return members ? circulation->lookupMembers(tenant, query, library) : circulation->lookupCopies(tenant, query, library);
    };
    IllCreateDialog dialog(resource, partners, requests, initial, config.dateTimeFormat(), config.currencyCode(),
                           std::move(lookup), parent, illToday(config));
    dialog.setSave(std::move(save));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.result();
}

QString illActionText(const std::string& action) {
    const IllPageTexts& t = illDialogTexts();
    if (action == "cancel") return illDialogText(t.cancel);
    if (action == "add-note") return illDialogText(t.addNote);
    if (action == "save") return illDialogText(t.save);
    return illDialogQ(ill_page::actionLabel(action));
}

// --- IllDetailDialog ----------------------------------------------------------------------------

IllDetailDialog::IllDetailDialog(const Json& record, QWidget* parent) : WindowOverlayDialog(parent, 24) {
    setObjectName(QStringLiteral("ill-detail-dialog"));
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("ill-detail-frame"));
    AppTheme::setCard(frame);
    const IllPageTexts& t = illDialogTexts();
    std::string heading = illValueText(record, "request_number");
    if (heading.empty()) heading = illValueText(record, "name");
    setWindowTitle(heading.empty() ? illDialogText(t.record) : illDialogQ(heading));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(24, 20, 24, 20);
    auto* title = new QLabel(windowTitle(), frame);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    keepOnReadingSide(title);
    column->addWidget(title);
    auto* content = new QWidget(frame);
    auto* body = new QVBoxLayout(content);
    auto* cards = new QWidget(content);
    auto* flow = new FlowLayout(cards, 12, 12);
    if (record.is_object()) {
        for (const auto& [key, value] : record.items()) {
            if (ill_page::isHiddenDetailField(key, value)) continue;
            const QString label = illFieldLabel(key);
            const QString shown = illDetailValueText(key, value);
            _shown.emplace_back(label, shown);
            auto* card = new QFrame(cards);
            card->setObjectName(QStringLiteral("ill-detail-card"));
            card->setFixedWidth(320);
            card->setStyleSheet(QStringLiteral("#ill-detail-card { border: 1px solid rgba(100,116,139,0.3); border-radius: 10px; }"));
            auto* lines = new QVBoxLayout(card);
            auto* caption = new QLabel(label, card);
            AppTheme::setTextRole(caption, TextRole::LabelSmall);
            auto* text = new QLabel(shown, card);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            keepOnReadingSide(caption);
            keepOnReadingSide(text);
            lines->addWidget(caption);
            lines->addWidget(text);
            flow->addWidget(card);
        }
    }
    body->addWidget(cards);
    const auto history = record.is_object() ? record.find("history") : record.end();
    if (history != record.end() && history->is_array() && !history->empty()) {
        _history = true;
        body->addSpacing(20);
        auto* caption = new QLabel(illDialogText(t.history), content);
        AppTheme::setTextRole(caption, TextRole::TitleMedium);
        keepOnReadingSide(caption);
        body->addWidget(caption);
        for (const Json& entry : *history) {
            QString second = illDialogQ(illValueText(entry, "created_at"));
            const std::string notes = illValueText(entry, "notes");
            if (!notes.empty()) second += QStringLiteral("\n") + illDialogQ(notes);
            auto* row = new QLabel(QStringLiteral("<b>%1</b><br>%2")
                                       .arg(illActionText(illValueText(entry, "action")).toHtmlEscaped(),
                                            second.toHtmlEscaped().replace(QStringLiteral("\n"), QStringLiteral("<br>"))),
                                   content);
            row->setTextFormat(Qt::RichText);
            keepOnReadingSide(row);
            body->addWidget(row);
        }
    }
    body->addStretch(1);
    auto* scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setFixedWidth(700);
    scroll->setMinimumHeight(360);
    column->addWidget(scroll, 1);
    auto* close = new QPushButton(illDialogText(t.cancel), frame);
    close->setObjectName(QStringLiteral("ill-detail-close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignTrailing);
    const QSize space = room();
    frame->resize(std::min(frame->sizeHint().width(), space.width()), std::min(frame->sizeHint().height(), space.height()));
    setCard(frame);
}

void IllDetailDialog::present(QWidget* parent, const std::string&, const Json& detail) {
    IllDetailDialog dialog(detail, parent);
    dialog.exec();
}

}  // namespace shelvora

#include "moc_ill_dialogs.cpp"
