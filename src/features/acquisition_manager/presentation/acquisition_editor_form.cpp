// The form of the acquisition editor: the content of each resource and mode, its field kinds and
// the line editors.
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/services/currency_service.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/required_field_label.h"
#include "features/accounts_manager/domain/accounts_desk_rules.h"
#include "features/acquisition_manager/presentation/acquisition_copy.h"
#include "features/acquisition_manager/presentation/acquisition_date_field.h"
#include "features/acquisition_manager/presentation/acquisition_editor.h"
#include "features/acquisition_manager/presentation/acquisition_editor_rules.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace rules = acquisition_editor;

AppLanguage acqFormLanguage() { return LocalizationScope::current().language(); }

QString acqFormText(std::string_view key) { return LocalizationScope::text(acquisitionText(acqFormLanguage(), key)); }

QString acqFormQ(const std::string& text) { return QString::fromStdString(text); }

QLabel* acqFormError(QWidget* box) {
    return box->findChild<QLabel*>(QStringLiteral("acquisition-field-error"), Qt::FindDirectChildrenOnly);
}

// A label over a control, `width` wide; its error line is added when a check first fails and
// goes as soon as the person edits the control.
QWidget* acqFormBox(QWidget* parent, const QString& label, bool required, QWidget* control, int width) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new RequiredFieldLabel(label, required, box));
    control->setParent(box);
    column->addWidget(control);
    box->setFixedWidth(width);
    const auto edited = [box] {
        if (QLabel* error = acqFormError(box)) error->hide();
    };
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        QObject::connect(line, &QLineEdit::textEdited, box, edited);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        QObject::connect(text, &QPlainTextEdit::textChanged, box, edited);
    }
    return box;
}

// Shows a check's message under its field (made on first need: a form of a hundred lines would
// otherwise carry five hundred hidden labels); answers it.
std::optional<QString> acqFormShow(QWidget* box, const std::optional<std::string>& key) {
    const std::optional<QString> message = key ? std::optional<QString>(acqFormText(*key)) : std::nullopt;
    QLabel* error = acqFormError(box);
    if (!error && !message) return message;
    if (!error) {
        error = new QLabel(box);
        error->setObjectName(QStringLiteral("acquisition-field-error"));
        QPalette red = error->palette();
        red.setColor(QPalette::WindowText, QColor(0xd3, 0x2f, 0x2f));
        error->setPalette(red);
        error->setWordWrap(true);
        keepOnReadingSide(error);
        box->layout()->addWidget(error);
    }
    error->setText(message.value_or(QString()));
    error->setVisible(message.has_value());
    return message;
}

QWidget* acqFormGroup(QWidget* parent, FlowLayout** flow) {
    auto* group = new QWidget(parent);
    *flow = new FlowLayout(group, 16, 10);
    (*flow)->setContentsMargins(0, 0, 0, 0);
    return group;
}

QLabel* acqFormSelectable(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    keepOnReadingSide(label);
    return label;
}

// The bound of an acquisition field by what it holds; every other one is a name or a number.
field_bounds::TextKind acqFieldKind(std::string_view key, bool multiLine) {
    if (key == "email") return field_bounds::TextKind::Email;
    if (key == "phone") return field_bounds::TextKind::Phone;
    if (key == "title") return field_bounds::TextKind::Title;
    if (key == "address") return field_bounds::TextKind::PostalAddress;
    return multiLine ? field_bounds::TextKind::Notes : field_bounds::TextKind::Name;
}

}  // namespace

QLabel* AcquisitionEditor::note(QWidget* parent, const char* textKey) {
    auto* label = new QLabel(acqFormText(textKey), parent);
    label->setObjectName(QString::fromLatin1(textKey));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:palette(placeholder-text);"));
    keepOnReadingSide(label);
    return label;
}

QWidget* AcquisitionEditor::textField(QWidget* parent, const std::string& key, const char* labelKey, bool required,
                                      int lines, bool amount) {
    const QString start =
        acqFormQ(amount ? rules::amountFieldText(_values.value(key, Json())) : rules::fieldText(_values, key));
    QWidget* box = nullptr;
    std::function<QString()> read;
    const auto store = [this, key, amount](const QString& text) {
        setValue(key, amount ? rules::amountFieldValue(text.toStdString()) : Json(text.toStdString()));
    };
    if (lines > 1) {
        auto* edit = new QPlainTextEdit(start);
        field_limits::limitField(edit, acqFieldKind(key, true));
        edit->setObjectName(acqFormQ(key));
        edit->setFixedHeight(24 * lines + 12);
        edit->setAccessibleName(acqFormText(labelKey));
        connect(edit, &QPlainTextEdit::textChanged, this, [edit, store] { store(edit->toPlainText()); });
        read = [edit] { return edit->toPlainText(); };
        box = acqFormBox(parent, acqFormText(labelKey), required, edit, 660);
    } else {
        auto* edit = new QLineEdit(start);
        field_limits::limitField(edit, acqFieldKind(key, false));
        edit->setObjectName(acqFormQ(key));
        edit->setAccessibleName(acqFormText(labelKey));
        if (amount) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(edit, &QLineEdit::textEdited, this, store);
        read = [edit] { return edit->text(); };
        box = acqFormBox(parent, acqFormText(labelKey), required, edit, 320);
    }
    _checks.push_back({[read, box, required, amount] {
        const std::string text = read().toStdString();
        if (amount) return acqFormShow(box, rules::checkAmount(text, required));
        return acqFormShow(box, required ? rules::checkRequired(text) : std::nullopt);
    }});
    return box;
}

QWidget* AcquisitionEditor::dateField(QWidget* parent, const std::string& key, const char* labelKey, bool required) {
    AcquisitionDateField::Options options;
    options.key = key;
    options.label = acqFormText(labelKey);
    options.value = rules::fieldText(_values, key);
    options.dateFormat = _services.datePattern;
    options.today = _services.today;
    options.required = required;
    options.enabled = !_saving;
    const QString pattern = acqFormQ(_services.datePattern);
    switch (acqFormLanguage()) {
    case AppLanguage::English: options.hint = QStringLiteral("Use ") + pattern + QStringLiteral("."); break;
    case AppLanguage::Bengali: options.hint = pattern + QStringLiteral(" ব্যবহার করুন।"); break;
    default: options.hint = QStringLiteral("استخدم ") + pattern + QStringLiteral("."); break;
    }
    options.requiredMessage = acqFormText("errors_required");
    options.invalidMessage = acqFormText("errors_invalidDate");
    options.onChanged = [this, key](const std::string& value) { setValue(key, value); };
    auto* field = new AcquisitionDateField(std::move(options), parent);
    field->setFixedWidth(320);
    QPointer<AcquisitionDateField> guard(field);
    _checks.push_back({[guard] { return guard ? guard->validate() : std::nullopt; }});
    return field;
}

QWidget* AcquisitionEditor::checkbox(QWidget* parent, const std::string& key, const char* labelKey) {
    auto* box = new QCheckBox(acqFormText(labelKey), parent);
    box->setObjectName(acqFormQ(key));
    const auto it = _values.find(key);
    box->setChecked(it != _values.end() && it->is_boolean() && it->get<bool>());
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { setValue(key, on); });
    return box;
}

QWidget* AcquisitionEditor::currencyField(QWidget* parent) {
    std::vector<AppSelectItem<std::string>> items;
    for (const CurrencyOption& currency : CurrencyService::currencies()) {
        items.push_back({currency.code, acqFormQ(currency.label()), {}, acqFormQ(currency.searchText())});
    }
    AppSelectFieldOptions options;
    options.label = acqFormText("fields_currency");
    options.required = true;
    options.labelAbove = true;
    options.searchable = true;
    options.searchHint = acqFormText("actions_search");
    auto* select = new AppSelectField<std::string>(
        options, std::move(items), rules::fieldText(_values, "currency_code"),
        [this](std::optional<std::string> code) {
            if (code) setValue("currency_code", *code);
        },
        parent);
    select->setObjectName(QStringLiteral("currency_code"));
    select->setFixedWidth(320);
    return select;
}

QWidget* AcquisitionEditor::relationField(QWidget* parent, const std::string& key, const char* labelKey,
                                          const std::string& resource, bool required) {
    auto* box = new QFrame(parent);
    box->setObjectName(acqFormQ(key));
    box->setFrameShape(QFrame::StyledPanel);
    box->setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid palette(mid);border-radius:10px;}").arg(acqFormQ(key)));
    box->setFixedWidth(320);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 6, 6);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(new RequiredFieldLabel(acqFormText(labelKey), required, box));
    std::string shown = rules::fieldText(_values, key + "_label");
    if (shown.empty() && _item) {
        const char* companion = key == "vendor_id" ? "vendor_name" : key == "budget_id" ? "budget_name"
                                : key == "order_id" ? "order_number" : nullptr;
        if (companion) shown = rules::fieldText(_item->values(), companion);
    }
    auto* value = new QLabel(acqFormQ(shown), box);
    value->setObjectName(QStringLiteral("acquisition-relation-text"));
    value->setStyleSheet(QStringLiteral("font-weight:600;"));
    keepOnReadingSide(value);
    texts->addWidget(value);
    row->addLayout(texts, 1);
    auto* pick = new QToolButton(box);
    pick->setObjectName(QStringLiteral("acquisition-relation-choose"));
    pick->setIcon(ControlIcons::icon(ControlIcons::search(18, palette().color(QPalette::Text))));
    pick->setToolTip(acqFormText("actions_choose"));
    pick->setAccessibleName(acqFormText("actions_choose") + QStringLiteral(": ") + acqFormText(labelKey));
    row->addWidget(pick);
    connect(pick, &QToolButton::clicked, this, [this, key, resource] { choose(key, resource); });
    const auto current = _values.find(key);
    if (!required && current != _values.end() && !current->is_null() && !rules::fieldText(_values, key).empty()) {
        auto* clear = new QToolButton(box);
        clear->setObjectName(QStringLiteral("acquisition-relation-clear"));
        clear->setIcon(ControlIcons::icon(ControlIcons::close(16, palette().color(QPalette::Text))));
        clear->setToolTip(acqFormText("actions_clear"));
        clear->setAccessibleName(acqFormText("actions_clear") + QStringLiteral(": ") + acqFormText(labelKey));
        row->addWidget(clear);
        connect(clear, &QToolButton::clicked, this, [this, key] {
            _values[key + "_label"] = nullptr;
            setValue(key, nullptr);
            render();
        });
    }
    return box;
}

void AcquisitionEditor::buildContent(QVBoxLayout* column) {
    QWidget* form = column->parentWidget();
    if (_mode == "view" && _resource == "settings") return buildSettingsView(column);
    if (_mode == "view") return buildSummary(column);
    if (_resource == "settings") return buildSettingsForm(column);
    if (_mode == "handoff") return buildHandoff(column);
    buildFieldGroup(column);
    if (rules::isEditingMode(_mode) && _resource == "requests") buildRequestLines(column);
    if (_mode == "receive") buildReceiptLines(column);
    if (_resource == "bills" || _mode == "receive") column->addWidget(note(form, "prompts_noPayment"));
}

void AcquisitionEditor::buildSettingsView(QVBoxLayout* column) {
    QWidget* form = column->parentWidget();
    auto* allow = new QCheckBox(acqFormText("settings_allowSelf"), form);
    allow->setObjectName(QStringLiteral("allow_self_approval"));
    const Json& values = _item ? _item->values() : _values;
    allow->setChecked(values.value("allow_self_approval", Json(false)) == Json(true));
    allow->setEnabled(false);
    column->addWidget(allow);
    column->addWidget(acqFormSelectable(form, acqFormText("settings_" + rules::fieldText(values, "budget_policy"))));
    column->addWidget(note(form, "settings_help"));
}

void AcquisitionEditor::buildSettingsForm(QVBoxLayout* column) {
    QWidget* form = column->parentWidget();
    column->addWidget(checkbox(form, "allow_self_approval", "settings_allowSelf"));
    AppSelectFieldOptions options;
    options.label = acqFormText("settings_budgetPolicy");
    options.labelAbove = true;
    std::vector<AppSelectItem<std::string>> items{{"hard", acqFormText("settings_hard")},
                                                  {"advisory", acqFormText("settings_advisory")}};
    auto* policy = new AppSelectField<std::string>(
        options, std::move(items), rules::fieldText(_values, "budget_policy"),
        [this](std::optional<std::string> value) {
            if (value) setValue("budget_policy", *value);
        },
        form);
    policy->setObjectName(QStringLiteral("budget_policy"));
    policy->setFixedWidth(320);
    column->addWidget(policy);
    column->addWidget(note(form, "settings_help"));
}

void AcquisitionEditor::buildSummary(QVBoxLayout* column) {
    QWidget* form = column->parentWidget();
    if (!_item) return;
    for (const std::string& entry : rules::summaryEntries(acqFormLanguage(), *_item, _services.datePattern)) {
        column->addWidget(acqFormSelectable(form, acqFormQ(entry)));
    }
}

void AcquisitionEditor::buildFieldGroup(QVBoxLayout* column) {
    QWidget* form = column->parentWidget();
    FlowLayout* flow = nullptr;
    QWidget* group = acqFormGroup(form, &flow);
    const auto add = [flow](QWidget* widget) { flow->addWidget(widget); };
    if (rules::isEditingMode(_mode)) {
        if (_resource == "vendors") {
            add(textField(group, "name", "fields_name", true));
            add(textField(group, "email", "fields_email", false));
            add(textField(group, "phone", "fields_phone", false));
            add(textField(group, "address", "fields_address", false, 2));
        } else if (_resource == "requests") {
            add(textField(group, "title", "fields_title", true));
            add(dateField(group, "document_date", "fields_date", true));
            add(currencyField(group));
        } else if (_resource == "budgets") {
            add(textField(group, "name", "fields_name", true));
            add(currencyField(group));
            add(dateField(group, "period_start", "fields_periodStart", true));
            add(dateField(group, "period_end", "fields_periodEnd", true));
            add(textField(group, "allocated_minor", "fields_allocated", true, 1, true));
        } else if (_resource == "bills") {
            add(relationField(group, "order_id", "fields_order", "orders"));
            add(textField(group, "number", "fields_number", true));
            add(dateField(group, "document_date", "fields_date", true));
            add(dateField(group, "due_date", "fields_dueDate", false));
            add(textField(group, "amount_minor", "fields_amount", true, 1, true));
        }
        if (_resource == "vendors" || _resource == "budgets") add(checkbox(group, "active", "fields_active"));
        if (_resource != "budgets") add(textField(group, "notes", "fields_notes", false, 3));
    } else if (_mode == "order") {
        add(relationField(group, "vendor_id", "fields_vendor", "vendors"));
        add(relationField(group, "budget_id", "fields_budget", "budgets", false));
        add(dateField(group, "document_date", "fields_date", true));
        add(textField(group, "notes", "fields_notes", false, 3));
    } else if (_mode == "link-expense") {
        column->addWidget(note(form, "prompts_expenseLink"));
        add(relationField(group, "expense_id", "fields_expense", "expenses"));
    } else if (_mode == "receive") {
        add(dateField(group, "received_date", "fields_date", true));
        add(textField(group, "reference", "fields_reference", false));
        add(textField(group, "notes", "fields_notes", false, 3));
    } else {
        column->addWidget(note(form, _mode == "cancel" ? "prompts_cancelConfirm" : "prompts_confirm"));
        if (_mode == "cancel" || _mode == "reject" || _mode == "complete") {
            add(textField(group, "reason", "fields_reason", true, 3));
        }
    }
    if (flow->count() > 0) {
        column->addWidget(group);
    } else {
        delete group;
    }
}

void AcquisitionEditor::buildRequestLines(QVBoxLayout* column) {
    QWidget* form = column->parentWidget();
    column->addWidget(new RequiredFieldLabel(acqFormText("prompts_lines"), true, form));
    _lineTypes = lineTypeItems();
    auto* lines = new QWidget(form);
    lines->setObjectName(QStringLiteral("acquisition-request-lines"));
    lines->setStyleSheet(QStringLiteral("QFrame#acquisition-line{border:1px solid palette(mid);border-radius:14px;}"));
    _lineColumn = new QVBoxLayout(lines);
    _lineColumn->setContentsMargins(0, 0, 0, 0);
    _lineColumn->setSpacing(10);
    for (std::size_t index = 0; index < _values["lines"].size(); ++index) {
        _lineColumn->addWidget(requestLineCard(lines, index));
    }
    column->addWidget(lines);
    _addLine = new QPushButton(QStringLiteral("+  ") + acqFormText("actions_addLine"), form);
    _addLine->setObjectName(QStringLiteral("acquisition-add-line"));
    connect(_addLine, &QPushButton::clicked, this, &AcquisitionEditor::addLine);
    column->addWidget(_addLine, 0, Qt::AlignLeading);
    refreshLineButtons();
}

std::vector<AppSelectItem<std::string>> AcquisitionEditor::lineTypeItems() const {
    std::vector<AppSelectItem<std::string>> items;
    for (const CollectionMaterialTypePreset& type : _materialTypes) {
        items.push_back({type.key, acqFormQ(accounts_desk::materialTypeLabel(type, acqFormLanguage()))});
    }
    return items;
}

void AcquisitionEditor::refreshLineButtons() {
    if (!_lineColumn) return;
    const std::size_t count = _values["lines"].size();
    _addLine->setEnabled(count < rules::kRequestLineLimit);
    for (auto* remove : _lineColumn->parentWidget()->findChildren<QToolButton*>(QStringLiteral("acquisition-remove-line"))) {
        remove->setEnabled(count >= 2);
    }
}

QWidget* AcquisitionEditor::requestLineCard(QWidget* parent, std::size_t index) {
    const Json& line = _values["lines"][index];
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("acquisition-line"));
    auto* flow = new FlowLayout(card, 12, 8);
    flow->setContentsMargins(12, 10, 12, 10);
    const QString prefix = QStringLiteral("lines.%1.").arg(index);
    const auto lineText = [&, this](const std::string& key, const char* labelKey, int width, bool required,
                                    std::function<Json(const std::string&)> store,
                                    std::function<std::optional<std::string>(const std::string&)> check,
                                    const QString& start) {
        auto* edit = new QLineEdit(start);
        field_limits::limitField(edit, acqFieldKind(key, false));
        edit->setObjectName(prefix + acqFormQ(key));
        edit->setAccessibleName(acqFormText(labelKey));
        connect(edit, &QLineEdit::textEdited, this, [this, index, key, store](const QString& text) {
            setLineValue(index, key, store(text.toStdString()));
        });
        QWidget* box = acqFormBox(card, acqFormText(labelKey), required, edit, width);
        flow->addWidget(box);
        if (check) {
            _checks.push_back({[edit, box, check] { return acqFormShow(box, check(edit->text().toStdString())); }});
        }
    };
    const auto keep = [](const std::string& text) { return Json(text); };
    lineText("title", "fields_title", 300, true, keep, rules::checkRequired, acqFormQ(rules::fieldText(line, "title")));
    lineText("isbn", "fields_isbn", 140, false, keep, nullptr, acqFormQ(rules::fieldText(line, "isbn")));

    AppSelectFieldOptions options;
    options.label = acqFormText("fields_materialType");
    options.required = true;
    options.labelAbove = true;
    options.searchable = _lineTypes.size() > 8;
    auto* type = new AppSelectField<std::string>(
        options, _lineTypes, rules::fieldText(line, "material_type_key"),
        [this, index](std::optional<std::string> key) {
            if (key) setLineValue(index, "material_type_key", *key);
        },
        card);
    type->setObjectName(prefix + QStringLiteral("material_type_key"));
    type->setFixedWidth(140);
    flow->addWidget(type);

    lineText("quantity", "fields_quantity", 140, true, rules::quantityFieldValue, rules::checkLineQuantity,
             acqFormQ(rules::fieldText(line, "quantity")));
    const Json price = line.value("unit_amount_minor", Json(0));
    lineText("unit_amount_minor", "fields_unitAmount", 140, true, rules::amountFieldValue,
             [](const std::string& text) { return rules::checkAmount(text, true); },
             acqFormQ(rules::amountFieldText(price.is_null() ? Json(0) : price)));

    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("acquisition-remove-line"));
    remove->setProperty("lineKey", prefix + QStringLiteral("remove"));
    remove->setIcon(ControlIcons::icon(ControlIcons::close(16, palette().color(QPalette::Text))));
    remove->setToolTip(acqFormText("actions_removeLine"));
    remove->setAccessibleName(acqFormText("actions_removeLine"));
    connect(remove, &QToolButton::clicked, this, [this, index] { removeLine(index); });
    flow->addWidget(remove);
    return card;
}

void AcquisitionEditor::buildReceiptLines(QVBoxLayout* column) {
    QWidget* form = column->parentWidget();
    Json& lines = _values["lines"];
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const Json& line = lines[index];
        auto* card = new QFrame(form);
        card->setObjectName(QStringLiteral("acquisition-receipt-line-%1").arg(index));
        auto* flow = new FlowLayout(card, 12, 8);
        flow->setContentsMargins(0, 4, 0, 4);
        auto* caption = new QLabel(acqFormQ(rules::fieldText(line, "title")) + QStringLiteral("\n") +
                                       acqFormText("fields_outstanding") + QStringLiteral(": ") +
                                       QString::number(rules::outstandingQuantity(line)),
                                   card);
        caption->setObjectName(QStringLiteral("acquisition-outstanding"));
        caption->setFixedWidth(300);
        caption->setWordWrap(true);
        keepOnReadingSide(caption);
        flow->addWidget(caption);
        for (const auto& [key, labelKey] : {std::pair{"accepted_quantity", "fields_accepted"},
                                            std::pair{"rejected_quantity", "fields_rejected"}}) {
            const std::string valueKey = key;
            auto* edit = new QLineEdit(QString::number(line.value(valueKey, Json(0)).is_number()
                                                           ? line.value(valueKey, Json(0)).get<long long>()
                                                           : 0));
            field_limits::limitField(edit, field_bounds::TextKind::Number);
            edit->setObjectName(QStringLiteral("lines.%1.").arg(index) + acqFormQ(valueKey));
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
            edit->setAccessibleName(acqFormText(labelKey));
            connect(edit, &QLineEdit::textEdited, this, [this, index, valueKey](const QString& text) {
                setLineValue(index, valueKey, rules::quantityFieldValue(text.toStdString()));
            });
            QWidget* box = acqFormBox(card, acqFormText(labelKey), false, edit, 140);
            flow->addWidget(box);
            _checks.push_back({[edit, box] {
                return acqFormShow(box, rules::checkReceiptQuantity(edit->text().toStdString()));
            }});
        }
        column->addWidget(card);
    }
}

void AcquisitionEditor::buildHandoff(QVBoxLayout* column) {
    QWidget* form = column->parentWidget();
    column->addWidget(note(form, "prompts_remaining"));
    const std::vector<Json> offered = rules::handoffLines(_values["lines"]);
    std::vector<AppSelectItem<std::string>> items;
    for (const Json& line : offered) {
        items.push_back({rules::fieldText(line, "id"), acqFormQ(rules::fieldText(line, "title")) + QStringLiteral(" (") +
                                                           QString::number(rules::handoffRemaining(line)) +
                                                           QStringLiteral(")")});
    }
    FlowLayout* flow = nullptr;
    QWidget* group = acqFormGroup(form, &flow);
    AppSelectFieldOptions options;
    options.label = acqFormText("fields_title");
    options.required = true;
    options.labelAbove = true;
    const std::string selected = rules::fieldText(_values, "receipt_line_id");
    auto* line = new AppSelectField<std::string>(
        options, std::move(items), selected.empty() ? std::nullopt : std::optional<std::string>(selected),
        [this](std::optional<std::string> id) {
            if (id) chooseReceiptLine(*id);
        },
        group);
    line->setObjectName(QStringLiteral("receipt_line_id"));
    line->setFixedWidth(320);
    line->setEnabled(!offered.empty());
    flow->addWidget(line);
    flow->addWidget(textField(group, "quantity", "fields_quantity", true));
    column->addWidget(group);
    if (offered.empty()) column->addWidget(note(form, "prompts_unavailable"));

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    const auto can = [this](const char* key) { return _services.can && _services.can(key); };
    if (can("collections.create")) {
        auto* create = new QPushButton(acqFormText("prompts_createCatalog"), form);
        create->setObjectName(QStringLiteral("acquisition-create-catalog"));
        create->setEnabled(!offered.empty());
        connect(create, &QPushButton::clicked, this, [this] { prepareCatalog(false); });
        buttons->addWidget(create);
    }
    if (can("collections.update")) {
        auto* existing = new QPushButton(acqFormText("prompts_selectExisting"), form);
        existing->setObjectName(QStringLiteral("acquisition-existing-catalog"));
        existing->setEnabled(!offered.empty());
        connect(existing, &QPushButton::clicked, this, [this] { prepareCatalog(true); });
        buttons->addWidget(existing);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    if (_handoffRow) {
        const QString choice = acqFormText(_chosenCatalogId ? "prompts_selectExisting" : "prompts_createCatalog");
        auto* summary = acqFormSelectable(form, acqFormQ(_handoffRow->title) + QStringLiteral(" · ") +
                                                    QString::number(_handoffRow->copyRows.size()) +
                                                    QStringLiteral(" · ") + choice);
        summary->setObjectName(QStringLiteral("acquisition-handoff-summary"));
        column->addWidget(summary);
    }
}

}  // namespace shelvora
