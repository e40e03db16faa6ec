#include <algorithm>

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/accounts_desk_texts.h"
#include "core/services/interfaces/accounts_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/snack_bar.h"
#include "features/accounts_manager/domain/accounts_desk_rules.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialogs.h"
#include "features/accounts_manager/presentation/accounts_manager_page_widgets.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/domain/material_type_merge.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace desk = accounts_desk;
using accounts_dialog_parts::text;
using desk::RecordFieldError;


QString recordDialogTitle(const AccountsDeskTexts& t, const std::string& kind, bool editing) {
    if (kind == "invoice") return text(editing ? t.editInvoice : t.newInvoice);
    if (kind == "donation") return text(t.recordDonation);
    return text(t.recordExpense);
}

QString recordFieldErrorText(const AccountsDeskTexts& t, RecordFieldError field) {
    switch (field) {
        case RecordFieldError::party: return text(t.memberParty);
        case RecordFieldError::description: return text(t.description);
        case RecordFieldError::category: return text(t.category);
        case RecordFieldError::title: return text(t.enterTitle);
        case RecordFieldError::quantity: return text(t.quantity);
        case RecordFieldError::amount: return text(t.amount);
    }
    return {};
}

}  // namespace

AccountRecordDialog::AccountRecordDialog(std::string kind, std::optional<Json> record, AccountsDeskContext context,
                                         QWidget* parent)
    : QDialog(parent), _kind(std::move(kind)), _context(std::move(context)) {
    if (record && _kind == "invoice") {
        _form = desk::RecordForm::forInvoice(*record, _context.currentDay(), _context.organizationCurrency);
    } else {
        _form.kind = _kind;
        _form.recordDate = _context.currentDay();
        const std::string own = record ? desk::textField(*record, "currency_code") : std::string();
        _form.currencyCode = toUpperAscii(own.empty() ? _context.organizationCurrency : own);
    }
    setModal(true);
    setObjectName(QStringLiteral("account-record-dialog"));
    build();
    _initialFingerprint = _form.fingerprint();
    if (_kind == "donation") loadMaterialTypes();
    refresh();
    _party->setFocus();
}

void AccountRecordDialog::build() {
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    setWindowTitle(recordDialogTitle(t, _kind, _form.editing.has_value()));
    setMinimumWidth(520);
    resize(560, 680);
    auto* root = new QVBoxLayout(this);
    auto* heading = new QLabel(windowTitle(), this);
    heading->setStyleSheet(QStringLiteral("font-size:20px;font-weight:800;"));
    root->addWidget(heading);
    QVBoxLayout* column = accounts_dialog_parts::scrollingColumn(this, root, 0, 12);
    QWidget* body = column->parentWidget();

    auto lineEdit = [&](const std::string& value, const char* name) {
        auto* field = new QLineEdit(QString::fromStdString(value), body);
        field_limits::limitField(field, field_bounds::TextKind::Name);
        field->setObjectName(QString::fromLatin1(name));
        connect(field, &QLineEdit::textChanged, this, [this] {
            readFields();
            refresh();
        });
        return field;
    };
    _party = lineEdit(_form.party, "account-record-party");
    accounts_dialog_parts::labelledField(column, text(t.memberParty), true, _party, &_errors[RecordFieldError::party]);
    _description = lineEdit(_form.description, "account-record-description");
    accounts_dialog_parts::labelledField(column, text(t.description), true, _description,
                                         &_errors[RecordFieldError::description]);
    _category = lineEdit(_form.category, "account-record-category");
    accounts_dialog_parts::labelledField(column, text(t.category), true, _category, &_errors[RecordFieldError::category]);

    if (_kind == "donation") {
        _donationKind = new AppSelectField<std::string>(
            AppSelectFieldOptions{.label = text(t.donationType), .hideLabel = true}, {{"monetary", text(t.money)}, {"item", text(t.material)}}, _form.donationKind,
            [this](std::optional<std::string> value) {
                _form.donationKind = value && !value->empty() ? *value : std::string("monetary");
                _donationKind->setValue(_form.donationKind);
                _materialTypeError = false;
                refresh();
            },
            body);
        accounts_dialog_parts::labelledField(column, text(t.donationType), true, _donationKind);

        _materialBox = new QWidget(body);
        auto* material = new QVBoxLayout(_materialBox);
        material->setContentsMargins(0, 0, 0, 0);
        _materialType = new AppSelectField<std::string>(
            AppSelectFieldOptions{.label = text(t.materialType), .hideLabel = true}, {}, std::nullopt,
            [this](std::optional<std::string> value) {
                if (!value) return;
                _form.itemType = *value;
                _materialType->setValue(value);
                _materialTypeError = false;
                refresh();
            },
            _materialBox);
        accounts_dialog_parts::labelledField(material, text(t.materialType), true, _materialType);
        auto* progress = new QProgressBar(_materialBox);
        progress->setRange(0, 0);
        progress->setFixedHeight(3);
        progress->setTextVisible(false);
        _materialProgress = progress;
        material->addWidget(progress);
        _materialMessage = new QLabel(_materialBox);
        _materialMessage->setObjectName(QStringLiteral("account-material-type-message"));
        _materialMessage->setWordWrap(true);
        _materialMessage->setStyleSheet(QStringLiteral("color:#d32f2f;font-size:12px;"));
        material->addWidget(_materialMessage);
        column->addWidget(_materialBox);

        _itemBox = new QWidget(body);
        auto* item = new QVBoxLayout(_itemBox);
        item->setContentsMargins(0, 0, 0, 0);
        item->setSpacing(12);
        _title = lineEdit(_form.title, "account-record-title");
        _title->setMaxLength(500);
        accounts_dialog_parts::labelledField(item, text(t.title), true, _title, &_errors[RecordFieldError::title]);
        _quantity = lineEdit(_form.quantity, "account-record-quantity");
        _quantity->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), _quantity));
        _quantity->setInputMethodHints(Qt::ImhDigitsOnly);
        accounts_dialog_parts::labelledField(item, text(t.quantity), true, _quantity,
                                             &_errors[RecordFieldError::quantity]);
        column->addWidget(_itemBox);
    }

    _amount = new QLineEdit(QString::fromStdString(_form.amount), body);
    field_limits::limitField(_amount, "Amount", field_bounds::TextKind::Number);
    _amount->setObjectName(QStringLiteral("account-record-amount"));
    _amount->setValidator(accounts_dialog_parts::amountFilter(_amount));
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(_amount, &QLineEdit::textChanged, this, [this] {
        readFields();
        refresh();
    });
    auto* amountRow = new QWidget(body);
    auto* amountLine = new QHBoxLayout(amountRow);
    amountLine->setContentsMargins(0, 0, 0, 0);
    amountLine->setSpacing(0);
    amountLine->addWidget(new AmountCurrencyPrefix(QString::fromStdString(_form.currencyCode), AccountsDeskContext::locale(),
                                                   amountRow));
    _amount->setParent(amountRow);
    amountLine->addWidget(_amount, 1);
    QWidget* amountBox =
        accounts_dialog_parts::labelledField(column, text(t.amount), true, amountRow, &_errors[RecordFieldError::amount]);
    _amountLabel = amountBox->findChild<RequiredFieldLabel*>();
    if (_form.editing && !_form.editing->linesEditable()) {
        // Several lines (or a charge or discount) stay as stored: the form shows their total.
        _amount->setReadOnly(true);
        _category->setReadOnly(true);
        _linesNote = new QLabel(text(t.linesKept), body);
        _linesNote->setObjectName(QStringLiteral("account-record-lines-kept"));
        _linesNote->setWordWrap(true);
        column->addWidget(_linesNote);
    }

    _dateButton = new QPushButton(body);
    _dateButton->setObjectName(QStringLiteral("account-record-date"));
    accounts_dialog_parts::outlineButton(_dateButton);
    connect(_dateButton, &QPushButton::clicked, this, [this] { pickRecordDate(false); });
    column->addWidget(_dateButton);
    if (_kind == "invoice") {
        _dueButton = new QPushButton(body);
        _dueButton->setObjectName(QStringLiteral("account-record-due-date"));
        accounts_dialog_parts::outlineButton(_dueButton);
        connect(_dueButton, &QPushButton::clicked, this, [this] { pickRecordDate(true); });
        column->addWidget(_dueButton);
    }
    if (_kind == "expense" || _kind == "donation") {
        _method = new AppSelectField<std::string>(AppSelectFieldOptions{.label = text(t.paymentMethod), .hideLabel = true},
                                                  accounts_dialog_parts::methodItems(t),
                                                  _form.method,
                                                  [this](std::optional<std::string> value) {
                                                      _form.method = value && !value->empty() ? *value : "cash";
                                                      _method->setValue(_form.method);
                                                      refresh();
                                                  },
                                                  body);
        _methodBox = accounts_dialog_parts::labelledField(column, text(t.paymentMethod), true, _method);
    }
    _reference = lineEdit(_form.reference, "account-record-reference");
    const QString referenceLabel = _kind == "invoice" ? text(t.paymentId) + QStringLiteral(" / ") + text(t.reference)
                                                      : text(t.reference);
    accounts_dialog_parts::labelledField(column, referenceLabel, false, _reference);
    _notes = new QPlainTextEdit(QString::fromStdString(_form.notes), body);
    field_limits::limitField(_notes, "Notes", field_bounds::TextKind::Notes);
    _notes->setObjectName(QStringLiteral("account-record-notes"));
    _notes->setTabChangesFocus(true);
    const int line = _notes->fontMetrics().lineSpacing();
    _notes->setMinimumHeight(line * 2 + 16);
    _notes->setMaximumHeight(line * 4 + 16);
    connect(_notes, &QPlainTextEdit::textChanged, this, [this] {
        readFields();
        refresh();
    });
    accounts_dialog_parts::labelledField(column, text(t.notes), false, _notes);
    column->addStretch();

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    _cancel = new QPushButton(text(t.cancel), this);
    _cancel->setObjectName(QStringLiteral("account-record-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &AccountRecordDialog::reject);
    _save = new QPushButton(text(t.save), this);
    _save->setObjectName(QStringLiteral("account-record-save"));
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    _save->setMinimumWidth(96);
    connect(_save, &QPushButton::clicked, this, &AccountRecordDialog::save);
    actions->addWidget(_cancel);
    actions->addWidget(_save);
    root->addLayout(actions);
}

void AccountRecordDialog::readFields() {
    _form.party = _party->text().toStdString();
    _form.description = _description->text().toStdString();
    _form.category = _category->text().toStdString();
    _form.amount = _amount->text().toStdString();
    _form.reference = _reference->text().toStdString();
    if (_notes) _form.notes = _notes->toPlainText().toStdString();
    if (_title) _form.title = _title->text().toStdString();
    if (_quantity) _form.quantity = _quantity->text().toStdString();
}

bool AccountRecordDialog::isDirty() const {
    return _form.editing ? _form.fingerprint() != _initialFingerprint : _form.startedCreate();
}

QString AccountRecordDialog::fieldError(RecordFieldError field) const {
    const auto it = _errors.find(field);
    return it != _errors.end() && it->second && !it->second->isHidden() ? it->second->text() : QString();
}

void AccountRecordDialog::refresh() {
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    const bool item = _form.isItemDonation();
    if (_materialBox) {
        _materialBox->setVisible(item);
        _materialType->setEnabled(!_loadingMaterialTypes && !_materialTypes.empty());
        _materialProgress->setVisible(_loadingMaterialTypes);
        QString message;
        if (!_loadingMaterialTypes && _materialTypes.empty()) {
            message = text(t.noMaterialTypes);
        } else if (_materialTypeError) {
            message = text(t.selectMaterialType);
        }
        _materialMessage->setText(message);
        _materialMessage->setVisible(!_loadingMaterialTypes && !message.isEmpty());
        _itemBox->setVisible(item && !_form.itemType.empty());
    }
    if (_methodBox) _methodBox->setVisible(_form.showsMethod());
    if (_amountLabel) _amountLabel->setRequired(!item);
    _dateButton->setText(accounts_dialog_parts::dateButtonText(t.date, _form.recordDate));
    _dateButton->setEnabled(!_saving);
    if (_dueButton) {
        _dueButton->setText(accounts_dialog_parts::dateButtonText(t.dueDate, _form.dueDate));
        _dueButton->setEnabled(!_saving);
    }
    const std::vector<RecordFieldError> errors = _validated ? desk::validateRecord(_form) : std::vector<RecordFieldError>{};
    for (auto& [field, label] : _errors) {
        if (!label) continue;
        const bool shown = std::find(errors.begin(), errors.end(), field) != errors.end();
        label->setText(shown ? recordFieldErrorText(t, field) : QString());
        label->setVisible(shown);
    }
    _cancel->setEnabled(!_saving);
    // Save opens once everything the record needs is entered.
    _save->setEnabled(!_saving && isDirty() && desk::validateRecord(_form).empty());
    accounts_dialog_parts::setButtonBusy(_save, _saving, text(t.save));
}

void AccountRecordDialog::loadMaterialTypes() {
    _loadingMaterialTypes = true;
    auto load = _context.loadMaterialTypes;
    runInBackground(
        this,
        [load] {
            if (!load) return std::vector<CollectionMaterialTypePreset>{};
            const CollectionMaterialTypeLoadResult loaded = load();
            return activeCollectionMaterialTypes(loaded.customTypes, loaded.settings.visibleKeys);
        },
        [this](std::vector<CollectionMaterialTypePreset> types) {
            _materialTypes = std::move(types);
            _loadingMaterialTypes = false;
            std::vector<AppSelectItem<std::string>> items;
            bool chosenKept = false;
            for (const auto& type : _materialTypes) {
                items.push_back({type.key, QString::fromStdString(desk::materialTypeLabel(
                                               type, LocalizationScope::current().language()))});
                chosenKept = chosenKept || type.key == _form.itemType;
            }
            if (!chosenKept) _form.itemType.clear();
            AppSelectFieldOptions options{.label = LocalizationScope::text(accountsDeskUiTexts().materialType),
                                          .hideLabel = true};
            options.searchable = _materialTypes.size() > 8;
            // The search box depends on the list, so the field is made again with it.
            auto* old = _materialType;
            auto* replacement = new AppSelectField<std::string>(options, std::move(items),
                                                                _form.itemType.empty() ? std::nullopt
                                                                                       : std::optional(_form.itemType),
                                                                {}, old->parentWidget());
            replacement->setOnChanged([this, replacement](std::optional<std::string> value) {
                if (!value) return;
                _form.itemType = *value;
                replacement->setValue(value);
                _materialTypeError = false;
                refresh();
            });
            // The layout hands back the old field's item, which is ours to delete.
            delete old->parentWidget()->layout()->replaceWidget(old, replacement);
            old->deleteLater();
            _materialType = replacement;
            SupportLogger::action(accounts_dialog_parts::kLogSource, "load donation material types succeeded",
                                  std::to_string(_materialTypes.size()));
            refresh();
        });
}

void AccountRecordDialog::pickRecordDate(bool due) {
    if (_saving) return;
    const CalendarDate first = due ? _form.recordDate : CalendarDate{2000, 1, 1};
    const CalendarDate initial = due ? _form.dueDate.value_or(_form.recordDate) : _form.recordDate;
    QPointer<AccountRecordDialog> self(this);
    const auto picked = _context.chooseDate(this, initial, first, CalendarDate{2100, 1, 1});
    if (!self || !picked) return;
    if (due) {
        _form.dueDate = *picked;
    } else {
        _form.setRecordDate(*picked);
    }
    refresh();
}

void AccountRecordDialog::save() {
    readFields();
    if (_form.isItemDonation() && _form.itemType.empty()) {
        _materialTypeError = true;
        refresh();
        return;
    }
    _validated = true;
    if (!desk::validateRecord(_form).empty() || _saving) {
        refresh();
        return;
    }
    _saving = true;
    refresh();
    const bool editing = _form.editing.has_value();
    const char* operation = editing ? "update invoice" : "create";
    const auto now = _context.now();
    const std::string key = desk::idempotencyKey(_kind, now);
    auto accounts = _context.accounts;
    const std::string organization = _context.organizationId;
    const std::optional<std::string> library = _context.libraryId;
    const std::string actor = _context.actorId;
    const desk::RecordForm form = _form;
    const std::string kind = _kind;
    SupportLogger::action(accounts_dialog_parts::kLogSource, operation, kind);
    runInBackground(
        this,
        [accounts, organization, library, actor, form, key, kind, editing] {
            if (!library || library->empty()) throw std::runtime_error("No active library is selected.");
            const auto payload = desk::recordPayload(form, *library, actor, key);
            if (!payload) throw std::runtime_error("The amount does not read as money.");
            if (!accounts) throw std::runtime_error("The accounts service is not available.");
            if (editing) return accounts->updateInvoice(organization, form.editing->id, *payload);
            return accounts->createRecord(organization, *parseAccountRecordKind(kind), *payload);
        },
        [this](Json) {
            _saving = false;
            accept();
        },
        [this, operation](std::exception_ptr failure) {
            SupportLogger::error(accounts_dialog_parts::kLogSource, operation, failureDetail(failure));
            _saving = false;
            refresh();
            SnackBar::showMessage(this, text(accountsDeskUiTexts().saveFailed));
        });
}

void AccountRecordDialog::reject() {
    if (_saving) return;
    QDialog::reject();
}

}  // namespace shelvora
