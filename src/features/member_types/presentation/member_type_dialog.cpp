#include "features/member_types/presentation/member_type_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "features/member_types/domain/member_type_custom_fields.h"
#include "features/member_types/domain/member_type_field_rules.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/width_watch.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using T = MemberCatalogueTexts;

constexpr const char* kMemberTypeInputTypes[] = {"text",  "number",        "date",         "email",    "phone",
                                                 "image", "single_select", "multi_select", "checkbox", "multiline"};

QString typeDialogText(std::string_view T::*text) { return catalogueText(text); }

// The small move and remove buttons of a field row.
QPushButton* typeDialogIconButton(const QString& text) {
    auto* button = new QPushButton(text);
    AppTheme::setButtonVariant(button, ButtonVariant::Text);
    button->setFixedSize(36, 36);
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton{font-size:18px;font-weight:700;padding:0;}"));
    return button;
}

// The input type of a data field, as a small grey pill.
QLabel* typeDialogInputTypePill(const QString& text) {
    auto* pill = new QLabel(text);
    pill->setStyleSheet(QStringLiteral("QLabel{color:#64748b;background:rgba(100,116,139,0.12);border-radius:10px;"
                                       "padding:2px 10px;font-size:12px;font-weight:600;}"));
    return pill;
}

// A label of the custom field row, as wide in every row so that the inputs line up.
QWidget* typeDialogRowLabel(const QString& text, bool required = false) {
    auto* label = new RequiredFieldLabel(text, required);
    label->setFixedWidth(140);
    return label;
}

void clearLayoutOf(QWidget* host) {
    auto* layout = host->layout();
    while (auto* item = layout->takeAt(0)) {
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

}  // namespace

MemberTypeDialog::MemberTypeDialog(MemberTypeEditorState state, SaveAction save, QWidget* parent)
    : QDialog(parent), _state(std::move(state)), _save(std::move(save)) {
    const AppLanguage language = LocalizationScope::current().language();
    setObjectName(QStringLiteral("member-type-dialog"));
    setWindowTitle(typeDialogText(_state.isNew() ? &T::addType : &T::editType));
    resize(860, 680);
    setMaximumWidth(860);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    if (_state.isNew()) {
        std::vector<AppSelectItem<std::string>> templates;
        for (const auto& item : MemberTypeFieldRules::orderedTemplates(_state.templates())) {
            templates.push_back(
                {item.key, QString::fromStdString(MemberTypeFieldRules::templateLabel(item.key, language))});
        }
        AppSelectFieldOptions options;
        options.label = typeDialogText(&T::typeTemplate);
        _template = new AppSelectField<std::string>(options, std::move(templates), _state.templateKey, {}, this);
        _template->setObjectName(QStringLiteral("member-type-template"));
        _template->setOnChanged([this, language](std::optional<std::string> key) {
            if (!key) return;
            _template->setValue(key);
            _state.selectTemplate(*key, language);
            _name->setText(QString::fromStdString(_state.name));
            _code->setText(QString::fromStdString(_state.code));
            rebuildFields();
        });
    }
    _closeButton = addCatalogueDialogHeader(this, column, windowTitle(), _template, 300);

    auto* tabs = new CatalogueEditorTabs(windowTitle(), this);
    _tabs = tabs;
    auto* general = new QWidget;
    auto* form = new QGridLayout(general);
    form->setContentsMargins(4, 12, 4, 4);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(12);
    _name = new QLineEdit(QString::fromStdString(_state.name));
    _name->setObjectName(QStringLiteral("member-type-name"));
    _code = new QLineEdit(QString::fromStdString(_state.code));
    _code->setObjectName(QStringLiteral("member-type-code"));
    _description = new QLineEdit(QString::fromStdString(_state.description));
    field_limits::limitField(_name, "Member type name", field_bounds::TextKind::Name);
    field_limits::limitField(_code, "Member type code", field_bounds::TextKind::Name);
    field_limits::limitField(_description, "Description", field_bounds::TextKind::Notes);
    _password = new QLineEdit;
    field_limits::limitField(_password, "Password", field_bounds::TextKind::Name);
    _password->setObjectName(QStringLiteral("member-type-password"));
    _password->setEchoMode(QLineEdit::Password);
    _status = new QComboBox;
    _status->addItem(typeDialogText(&T::active), QStringLiteral("active"));
    _status->addItem(typeDialogText(&T::inactive), QStringLiteral("inactive"));
    _status->setCurrentIndex(_state.status == "inactive" ? 1 : 0);
    // The password labels read the same in every language.
    const bool passwordRequired = _state.passwordRequired();
    const std::vector<std::pair<QWidget*, QWidget*>> controls{
        {new RequiredFieldLabel(typeDialogText(&T::typeName), true), _name},
        {new RequiredFieldLabel(typeDialogText(&T::typeCode), true), _code},
        {new RequiredFieldLabel(typeDialogText(&T::status), false), _status},
        {new RequiredFieldLabel(typeDialogText(&T::description), false), _description},
        {new RequiredFieldLabel(passwordRequired ? QStringLiteral("Default Password")
                                                 : QStringLiteral("Default Password (enter to change)"),
                                passwordRequired),
         _password}};
    std::vector<QWidget*> cells;
    for (const auto& [label, input] : controls) {
        auto* cell = new QWidget;
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(label);
        stack->addWidget(input);
        cells.push_back(cell);
    }
    // Two per row from 640 wide, one per row below.
    const auto arrange = [form, cells](int width) {
        const int perRow = width >= 640 ? 2 : 1;
        for (QWidget* cell : cells) form->removeWidget(cell);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            form->addWidget(cells[i], static_cast<int>(i) / perRow, static_cast<int>(i) % perRow);
        }
        form->setRowStretch(static_cast<int>(cells.size()), 1);
    };
    arrange(860);
    WidthWatch::follow(general, arrange);
    tabs->addTab(general, typeDialogText(&T::tabGeneral));

    _dataTab = new QWidget;
    new QVBoxLayout(_dataTab);
    tabs->addTab(_dataTab, typeDialogText(&T::tabDataFields));
    _customTab = new QWidget;
    new QVBoxLayout(_customTab);
    tabs->addTab(_customTab, typeDialogText(&T::tabCustom));
    column->addWidget(tabs, 1);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("member-type-error"));
    _error->setStyleSheet(QStringLiteral("color:#b91c1c;"));
    _error->hide();
    auto* footer = new QHBoxLayout;
    footer->addWidget(_error, 1);
    // The buttons keep to the end of the row while the error line is hidden.
    footer->addStretch(0);
    _cancelButton = new QPushButton(typeDialogText(&T::cancel));
    AppTheme::setButtonVariant(_cancelButton, ButtonVariant::Text);
    _saveButton = new QPushButton(typeDialogText(&T::save));
    _saveButton->setObjectName(QStringLiteral("member-type-save"));
    _saveButton->setDefault(true);
    _saveButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _saveButton->setMinimumWidth(120);
    footer->addWidget(_cancelButton);
    footer->addWidget(_saveButton);
    column->addLayout(footer);

    const auto follow = [this](QLineEdit* edit, std::string MemberTypeEditorState::*member) {
        connect(edit, &QLineEdit::textChanged, this, [this, member](const QString& text) {
            _state.*member = text.toStdString();
            refreshButtons();
        });
    };
    follow(_name, &MemberTypeEditorState::name);
    follow(_code, &MemberTypeEditorState::code);
    follow(_description, &MemberTypeEditorState::description);
    follow(_password, &MemberTypeEditorState::defaultPassword);
    connect(_status, &QComboBox::activated, this, [this](int index) {
        _state.status = _status->itemData(index).toString().toStdString();
        refreshButtons();
    });
    connect(_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    _name->setFocus();
    WidthWatch::follow(_dataTab, [this](int width) {
        const int columns = width >= 520 ? 2 : 1;
        if (columns == _dataColumns) return;
        _dataColumns = columns;
        rebuildFields();
    });
    connect(_saveButton, &QPushButton::clicked, this, &MemberTypeDialog::submit);
    rebuildFields();
}

void MemberTypeDialog::refreshButtons() {
    _saveButton->setEnabled(!_saving && _state.dirty());
    _cancelButton->setEnabled(!_saving);
    _closeButton->setEnabled(!_saving);
    showCatalogueButtonBusy(_saveButton, _saving);
}

void MemberTypeDialog::rebuildFields() {
    clearLayoutOf(_dataTab);
    // Two toggles per row while the panel is 520 wide or more, one per row below.
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    const int perRow = _dataColumns;
    int position = 0;
    for (const auto& field : _state.dataFields()) {
        grid->addWidget(dataFieldRow(field), position / perRow, position % perRow);
        ++position;
    }
    for (int column = 0; column < perRow; ++column) grid->setColumnStretch(column, 1);
    _dataTab->layout()->addWidget(panel);
    static_cast<QVBoxLayout*>(_dataTab->layout())->addStretch(1);

    clearLayoutOf(_customTab);
    auto* add = new QPushButton(QStringLiteral("+ ") + typeDialogText(&T::addCustomField));
    add->setObjectName(QStringLiteral("member-type-add-custom"));
    connect(add, &QPushButton::clicked, this, [this] {
        _state.addCustomField(catalogueTexts().customFieldPrefix);
        rebuildFields();
    });
    // The button stands centred above the rows.
    static_cast<QVBoxLayout*>(_customTab->layout())->addWidget(add, 0, Qt::AlignHCenter);
    const auto custom = _state.customFields();
    for (std::size_t i = 0; i < custom.size(); ++i) {
        _customTab->layout()->addWidget(customFieldRow(custom[i], i == 0, i + 1 == custom.size()));
    }
    static_cast<QVBoxLayout*>(_customTab->layout())->addStretch(1);
    refreshButtons();
}

QWidget* MemberTypeDialog::dataFieldRow(const MemberTypeField& field) {
    const AppLanguage language = LocalizationScope::current().language();
    const std::string key = field.fieldKey;
    auto* row = new QFrame;
    row->setObjectName(QString::fromStdString("field-" + key));
    row->setStyleSheet(QStringLiteral("#%1{border:1px solid rgba(100,116,139,0.22);border-radius:12px;}")
                           .arg(row->objectName()));
    // Header line: the on/off mark with the label, and the move buttons; then the pills; then the
    // default value when the field has one.
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(12, 6, 6, 8);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    auto* on = new QCheckBox(QString::fromStdString(MemberTypeFieldRules::fieldLabel(field, language)));
    on->setObjectName(QStringLiteral("field-on"));
    on->setChecked(field.enabled);
    on->setEnabled(!field.locked);
    connect(on, &QCheckBox::toggled, this, [this, key](bool checked) {
        _state.toggleField(key, checked);
        rebuildFields();
    });
    head->addWidget(on, 1);
    for (const int step : {-1, 1}) {
        auto* move = typeDialogIconButton(step < 0 ? QStringLiteral("↑") : QStringLiteral("↓"));
        move->setToolTip(typeDialogText(step < 0 ? &T::moveUp : &T::moveDown));
        move->setEnabled(_state.canMove(key, step));
        connect(move, &QPushButton::clicked, this, [this, key, step] {
            _state.moveField(key, step);
            rebuildFields();
        });
        head->addWidget(move);
    }
    column->addLayout(head);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(typeDialogInputTypePill(
        QString::fromStdString(MemberTypeFieldRules::inputTypeLabel(field.inputType, language))));
    auto* required = makeCatalogueChip(typeDialogText(&T::required), field.required);
    required->setObjectName(QString::fromStdString("required-" + key));
    required->setEnabled(field.enabled && MemberTypeFieldRules::canToggleRequired(field));
    connect(required, &QPushButton::toggled, this, [this, key](bool checked) {
        _state.setRequired(key, checked);
        refreshButtons();
    });
    line->addWidget(required);
    if (MemberTypeFieldRules::canToggleUnique(field)) {
        auto* unique = makeCatalogueChip(typeDialogText(&T::unique), MemberTypeCustomFields::isUnique(field));
        unique->setObjectName(QString::fromStdString("unique-" + key));
        // The member id and the e-mail are always unique: shown fixed.
        unique->setEnabled(field.enabled && !MemberTypeEditorState::uniqueIsFixed(field));
        connect(unique, &QPushButton::toggled, this, [this, key](bool checked) {
            _state.setValidation(key, Json{{"unique", checked}});
            refreshButtons();
        });
        line->addWidget(unique);
    }
    line->addStretch(1);
    column->addLayout(line);
    if (field.enabled && MemberTypeCustomFields::showsDefaultValueControl(field)) {
        auto* value = new QLineEdit(QString::fromStdString(MemberTypeCustomFields::defaultValueText(field)));
        field_limits::limitField(value, "Default value", field_bounds::TextKind::Notes);
        value->setPlaceholderText(typeDialogText(&T::defaultValue));
        const bool multi = field.inputType == "multi_select";
        connect(value, &QLineEdit::textChanged, this, [this, key, multi](const QString& text) {
            // The same reading as the custom field row's default value: options for multi-select,
            // the trimmed text otherwise.
            const Json next = multi ? Json(MemberTypeCustomFields::parseSelectionOptions(text.toStdString()))
                                    : Json(text.trimmed().toStdString());
            _state.setValidation(key, Json{{"default_value", next}});
            refreshButtons();
        });
        column->addWidget(value);
    }
    return row;
}

QWidget* MemberTypeDialog::customFieldRow(const MemberTypeField& field, bool first, bool last) {
    const std::string key = field.fieldKey;
    auto* row = new QFrame;
    row->setObjectName(QString::fromStdString("custom-" + key));
    AppTheme::setCard(row);
    auto* form = new QFormLayout(row);
    form->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    auto* label = new QLineEdit(QString::fromStdString(field.label));
    field_limits::limitField(label, "Field label", field_bounds::TextKind::Name);
    label->setObjectName(QStringLiteral("custom-field-label"));
    const AppLanguage language = LocalizationScope::current().language();
    std::vector<AppSelectItem<std::string>> inputTypes;
    for (const char* inputType : kMemberTypeInputTypes) {
        inputTypes.push_back({inputType, QString::fromStdString(MemberTypeFieldRules::inputTypeLabel(inputType, language))});
    }
    AppSelectFieldOptions typeOptions;
    typeOptions.label = typeDialogText(&T::fieldType);
    typeOptions.hideLabel = true;
    const std::string shownType = field.inputType == "dropdown" ? "single_select" : field.inputType;
    auto* type = new AppSelectField<std::string>(typeOptions, std::move(inputTypes), shownType, {});
    type->setObjectName(QStringLiteral("custom-field-type"));
    type->setFixedWidth(220);
    header->addWidget(label, 1);
    header->addWidget(type);
    for (const int step : {-1, 1}) {
        auto* move = typeDialogIconButton(step < 0 ? QStringLiteral("↑") : QStringLiteral("↓"));
        move->setToolTip(typeDialogText(step < 0 ? &T::moveUp : &T::moveDown));
        move->setEnabled(step < 0 ? !first : !last);
        connect(move, &QPushButton::clicked, this, [this, key, step] {
            _state.moveField(key, step);
            rebuildFields();
        });
        header->addWidget(move);
    }
    auto* remove = typeDialogIconButton(QString());
    remove->setObjectName(QStringLiteral("custom-field-remove"));
    remove->setIcon(ControlIcons::icon(ControlIcons::close(16, QColor(0xEF, 0x44, 0x44))));
    connect(remove, &QPushButton::clicked, this, [this, key] {
        _state.removeField(key);
        rebuildFields();
    });
    header->addWidget(remove);
    form->addRow(typeDialogRowLabel(typeDialogText(&T::fieldLabel), true), header);

    const auto current = [this, key]() -> MemberTypeField {
        for (const auto& f : _state.fields()) {
            if (f.fieldKey == key) return f;
        }
        return {};
    };
    connect(label, &QLineEdit::textChanged, this, [this, current](const QString& text) {
        MemberTypeField next = current();
        next.label = text.toStdString();
        _state.replaceField(next);
        refreshButtons();
    });
    type->setOnChanged([this, current](std::optional<std::string> chosen) {
        // Clearing the choice changes nothing.
        if (!chosen) return;
        MemberTypeField next = current();
        next.inputType = *chosen;
        _state.replaceField(next);
        // Rebuilt after this handler returns, since the select belongs to the row.
        QTimer::singleShot(0, this, [this] { rebuildFields(); });
    });

    auto* flags = new QHBoxLayout;
    auto* required = makeCatalogueChip(typeDialogText(&T::required), field.required);
    connect(required, &QPushButton::toggled, this, [this, current](bool checked) {
        MemberTypeField next = current();
        next.required = checked;
        _state.replaceField(next);
        refreshButtons();
    });
    auto* unique = makeCatalogueChip(typeDialogText(&T::unique), MemberTypeCustomFields::isUnique(field));
    connect(unique, &QPushButton::toggled, this, [this, key](bool checked) {
        _state.setValidation(key, Json{{"unique", checked}});
        refreshButtons();
    });
    flags->addWidget(required);
    flags->addWidget(unique);
    flags->addStretch(1);
    form->addRow(typeDialogRowLabel(QString()), flags);

    auto* help = new QLineEdit(QString::fromStdString(MemberTypeCustomFields::helpText(field)));
    field_limits::limitField(help, "Help text", field_bounds::TextKind::Notes);
    help->setPlaceholderText(typeDialogText(&T::helpHint));
    connect(help, &QLineEdit::textChanged, this, [this, key](const QString& text) {
        _state.setValidation(key, Json{{"help_text", text.trimmed().toStdString()}});
        refreshButtons();
    });
    form->addRow(typeDialogRowLabel(typeDialogText(&T::helpText)), help);

    if (MemberTypeCustomFields::isSelectionInputType(field.inputType)) {
        auto* options = new QLineEdit(QString::fromStdString(MemberTypeCustomFields::formatOptions(field.options)));
        field_limits::limitField(options, "Options", field_bounds::TextKind::Notes);
        options->setPlaceholderText(QStringLiteral("\"Option A\", \"Option B\""));
        options->setToolTip(typeDialogText(&T::optionsNote));
        auto* note = new QLabel(typeDialogText(&T::optionsNote));
        note->setWordWrap(true);
        note->setAlignment(readingSideAlignment());
        note->setStyleSheet(QStringLiteral("color:#64748b;font-size:12px;"));
        connect(options, &QLineEdit::textChanged, this, [this, current](const QString& text) {
            MemberTypeField next = current();
            next.options = MemberTypeCustomFields::parseSelectionOptions(text.toStdString());
            _state.replaceField(next);
            refreshButtons();
        });
        auto* optionsBox = new QWidget;
        auto* optionsColumn = new QVBoxLayout(optionsBox);
        optionsColumn->setContentsMargins(0, 0, 0, 0);
        optionsColumn->setSpacing(2);
        optionsColumn->addWidget(options);
        optionsColumn->addWidget(note);
        form->addRow(typeDialogRowLabel(typeDialogText(&T::selectionOptions)), optionsBox);
    }
    if (MemberTypeCustomFields::showsDefaultValueControl(field)) {
        if (field.inputType == "checkbox") {
            const Json* stored = MemberTypeCustomFields::defaultValue(field);
            auto* checked = makeCatalogueChip(typeDialogText(&T::checkedByDefault),
                                              stored && stored->is_boolean() && stored->get<bool>());
            checked->setObjectName(QStringLiteral("custom-field-checked-default"));
            connect(checked, &QPushButton::toggled, this, [this, key](bool on) {
                _state.setValidation(key, Json{{"default_value", on}});
                refreshButtons();
            });
            form->addRow(checked);
        } else {
            auto* value = new QLineEdit(QString::fromStdString(MemberTypeCustomFields::defaultValueText(field)));
            field_limits::limitField(value, "Default value", field_bounds::TextKind::Notes);
            const bool multi = field.inputType == "multi_select";
            if (multi) value->setPlaceholderText(QStringLiteral("\"Option A\", \"Option B\""));
            connect(value, &QLineEdit::textChanged, this, [this, key, multi](const QString& text) {
                const std::string typed = text.toStdString();
                const Json next = multi ? Json(MemberTypeCustomFields::parseSelectionOptions(typed))
                                        : Json(text.trimmed().toStdString());
                _state.setValidation(key, Json{{"default_value", next}});
                refreshButtons();
            });
            form->addRow(typeDialogRowLabel(typeDialogText(&T::defaultValue)), value);
        }
    }
    return row;
}

void MemberTypeDialog::submit() {
    if (_saving) return;
    switch (_state.check()) {
        case MemberTypeSubmitError::NameRequired:
            _error->setText(typeDialogText(&T::typeNameRequired));
            _error->show();
            return;
        case MemberTypeSubmitError::PasswordRequired:
            _error->setText(typeDialogText(&T::typePasswordRequired));
            _error->show();
            return;
        case MemberTypeSubmitError::None: break;
    }
    _saving = true;
    _error->hide();
    refreshButtons();
    _save(_state.build());
}

void MemberTypeDialog::saveFinished(const std::optional<MemberType>& saved, const QString& error) {
    if (saved && error.isEmpty()) {
        _saved = saved;
        accept();
        return;
    }
    _saving = false;
    _error->setText(error.isEmpty() ? typeDialogText(&T::typeSaveFailed) : error);
    _error->show();
    refreshButtons();
}

}  // namespace shelvora

#include "moc_member_type_dialog.cpp"
