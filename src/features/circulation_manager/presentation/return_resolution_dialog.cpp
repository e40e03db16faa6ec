#include "features/circulation_manager/presentation/return_resolution_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

#include "core/models/model_value_readers.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/required_field_label.h"
#include "core/domain/circulation/circulation_amounts.h"
#include "features/circulation_manager/domain/return_resolution_rules.h"
#include "features/circulation_manager/presentation/circulation_dialog_parts.h"
#include "features/circulation_manager/presentation/circulation_dialog_texts.h"
#include "features/circulation_manager/presentation/replacement_copy_section.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Action = ReturnResolutionAction;
using Text = CirculationText;
namespace amounts = circulation_amounts;

constexpr int kReturnDialogWidth = 560;

QLabel* returnDialogMessage(QWidget* parent) { return circulationFieldMessage(parent, true); }

void showReturnMessage(QLabel* label, const QString& message) { setCirculationFieldMessage(label, message); }

QWidget* fieldBox(QWidget* parent, QVBoxLayout*& layout) {
    auto* box = new QWidget(parent);
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return box;
}

}  // namespace

QString returnResolutionActionLabel(ReturnResolutionAction action) {
    switch (action) {
        case Action::returnItem: return circulationText(Text::returnSelected);
        case Action::collectFine: return circulationText(Text::collectFine);
        case Action::collectItemCost: return circulationText(Text::collectCost);
        case Action::collectRepairCost: return circulationText(Text::collectRepairCost);
        case Action::waive: return circulationText(Text::waiveWriteOff);
        case Action::adjustDeposit: return circulationText(Text::adjustItemCostFromDeposit);
        case Action::adjustRepairCostDeposit: return circulationText(Text::adjustRepairCostFromDeposit);
        case Action::settledExternally: return circulationText(Text::settleExternally);
        case Action::acceptReplacement: return circulationText(Text::acceptReplacementCopy);
    }
    return {};
}

ReturnResolutionDialog::ReturnResolutionDialog(ReturnResolutionDialogInputs inputs,
                                               ReturnResolutionSubmitOperation operation, QWidget* parent)
    : QDialog(parent), _inputs(std::move(inputs)), _submit(std::move(operation)) {
    setObjectName(QStringLiteral("returnResolutionDialog"));
    setWindowTitle(circulationText(Text::resolveReturn));
    setModal(true);

    const long long fine = returnRowFineDueMinor(_inputs.row);
    const long long suggestion =
        _inputs.row.contains("replacementCostSuggestion") ? amounts::minorUnitsOr0(_inputs.row["replacementCostSuggestion"]) : 0;
    switch (_inputs.condition) {
        case ReturnItemCondition::damaged: _action = Action::collectRepairCost; break;
        case ReturnItemCondition::lost: _action = Action::collectItemCost; break;
        case ReturnItemCondition::ok: _action = fine > 0 ? Action::collectFine : Action::returnItem; break;
    }
    const auto permitted = actions();
    if (!permitted.empty() && std::find(permitted.begin(), permitted.end(), _action) == permitted.end()) {
        _action = permitted.front();
    }
    build();
    _amount->setText(QString::fromStdString(
        amounts::formatMinorUnits(_inputs.condition == ReturnItemCondition::ok ? fine : suggestion)));
    refresh();
    if (!_amount->isReadOnly()) _amount->setFocus();
}

ReturnResolutionDialog::~ReturnResolutionDialog() = default;

std::vector<Action> ReturnResolutionDialog::actions() const {
    return permittedReturnResolutionActions(_inputs.mayAddReplacementCopy, _inputs.mayCollect, _inputs.mayOverride,
                                            _inputs.condition);
}

bool ReturnResolutionDialog::needsAmount() const {
    return _action != Action::returnItem && _action != Action::acceptReplacement;
}

bool ReturnResolutionDialog::collectsPayment() const {
    return _action == Action::collectFine || _action == Action::collectItemCost || _action == Action::collectRepairCost;
}

bool ReturnResolutionDialog::adjustsDeposit() const {
    return _action == Action::adjustDeposit || _action == Action::adjustRepairCostDeposit;
}

std::optional<long long> ReturnResolutionDialog::enteredAmountMinor() const {
    return amounts::parseMinorUnits(_amount->text().trimmed().toStdString());
}

long long ReturnResolutionDialog::depositBalanceMinor() const {
    return _inputs.row.contains("securityDepositBalance") ? amounts::minorUnitsOr0(_inputs.row["securityDepositBalance"])
                                                          : 0;
}

QString ReturnResolutionDialog::serverFieldError(const std::string& name) const {
    return _refusedFields.count(normalizedRefusedFieldName(name)) ? _errorText : QString();
}

void ReturnResolutionDialog::build() {
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(circulationText(Text::resolveReturn), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    outer->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _form = new QWidget(scroll);
    _form->setFixedWidth(kReturnDialogWidth);
    // The form's full width is shown; only the height scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(kReturnDialogWidth + scroll->verticalScrollBar()->sizeHint().width());
    auto* form = new QVBoxLayout(_form);
    form->setSpacing(12);
    scroll->setWidget(_form);
    outer->addWidget(scroll, 1);

    const QString itemTitle = _inputs.row.contains("title") && !_inputs.row["title"].is_null()
                                  ? QString::fromStdString(model_values::textOf(_inputs.row["title"]))
                                  : QStringLiteral("-");
    std::string identifier = model_values::readText(_inputs.row, "accessionNumber");
    if (identifier.empty()) identifier = model_values::readText(_inputs.row, "barcode");
    const QString shownIdentifier = identifier.empty() ? QStringLiteral("-") : QString::fromStdString(identifier);
    auto* itemLine = new QLabel(itemTitle + QStringLiteral(" \u00B7 ") + shownIdentifier, _form);
    itemLine->setObjectName(QStringLiteral("itemLine"));
    QFont bold = itemLine->font();
    bold.setBold(true);
    itemLine->setFont(bold);
    form->addWidget(itemLine);

    std::vector<AppSelectItem<int>> actionItems;
    for (const Action action : actions()) actionItems.push_back({static_cast<int>(action), returnResolutionActionLabel(action)});
    _actionSelect = new AppSelectField<int>(
        AppSelectFieldOptions{.label = circulationText(Text::resolveReturn), .required = true, .labelAbove = true},
        std::move(actionItems), static_cast<int>(_action), nullptr, _form);
    _actionSelect->setObjectName(QStringLiteral("actionSelect"));
    _actionSelect->setOnChanged([this](std::optional<int> value) {
        if (value) selectAction(static_cast<Action>(*value));
    });
    form->addWidget(_actionSelect);
    _actionMessage = returnDialogMessage(_form);
    form->addWidget(_actionMessage);

    QVBoxLayout* box = nullptr;
    _damageBox = fieldBox(_form, box);
    auto* damage = new AppSelectField<int>(
        AppSelectFieldOptions{.label = circulationText(Text::copyStatusAfterReturn), .required = true, .labelAbove = true},
        {{static_cast<int>(DamagedCopyOutcome::underRepair), circulationText(Text::underRepair)},
         {static_cast<int>(DamagedCopyOutcome::available), circulationText(Text::available)}},
        static_cast<int>(_damageOutcome), nullptr, _damageBox);
    damage->setObjectName(QStringLiteral("damageSelect"));
    damage->setOnChanged([this, damage](std::optional<int> value) {
        if (!value) return;
        _damageOutcome = static_cast<DamagedCopyOutcome>(*value);
        damage->setValue(value);
    });
    box->addWidget(damage);
    form->addWidget(_damageBox);

    _amountBox = fieldBox(_form, box);
    box->addWidget(new RequiredFieldLabel(circulationText(Text::amount), true, _amountBox));
    _amount = new QLineEdit(_amountBox);
    field_limits::limitField(_amount, "Amount", field_bounds::TextKind::Number);
    _amount->setObjectName(QStringLiteral("amountField"));
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _amount->setReadOnly(_inputs.condition == ReturnItemCondition::ok);
    connect(_amount, &QLineEdit::textChanged, this, [this](const QString& typed) {
        const QString kept = QString::fromStdString(amounts::keepAmountPrefix(typed.toStdString()));
        if (kept != typed) {
            _amount->setText(kept);
            return;
        }
        refresh();
    });
    box->addWidget(_amount);
    _amountMessage = returnDialogMessage(_amountBox);
    box->addWidget(_amountMessage);
    form->addWidget(_amountBox);

    _depositLine = new QLabel(_form);
    _depositLine->setObjectName(QStringLiteral("depositLine"));
    form->addWidget(_depositLine);

    _paymentBox = fieldBox(_form, box);
    _paymentSelect = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = circulationText(Text::paymentMethod), .required = true, .labelAbove = true},
        paymentMethodItems({"cash", "card", "bank_transfer", "cheque", "upi", "other"}), _paymentMethod, nullptr,
        _paymentBox);
    _paymentSelect->setObjectName(QStringLiteral("paymentSelect"));
    _paymentSelect->setOnChanged([this](std::optional<std::string> value) {
        if (value) selectPaymentMethod(*value);
    });
    box->addWidget(_paymentSelect);
    _paymentMessage = returnDialogMessage(_paymentBox);
    box->addWidget(_paymentMessage);
    form->addWidget(_paymentBox);

    _referenceBox = fieldBox(_form, box);
    auto* note = new QLabel(circulationText(Text::externalSettlementNote), _referenceBox);
    note->setWordWrap(true);
    box->addWidget(note);
    box->addWidget(new RequiredFieldLabel(circulationText(Text::reference), true, _referenceBox));
    _reference = new QLineEdit(_referenceBox);
    field_limits::limitField(_reference, "Reference", field_bounds::TextKind::Name);
    _reference->setObjectName(QStringLiteral("referenceField"));
    connect(_reference, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(_reference, &QLineEdit::returnPressed, this, [this] { _reason->setFocus(); });
    box->addWidget(_reference);
    _referenceMessage = returnDialogMessage(_referenceBox);
    box->addWidget(_referenceMessage);
    form->addWidget(_referenceBox);

    _replacementBox = fieldBox(_form, box);
    auto* heading = new QLabel(circulationText(Text::replacementCopyDetails), _replacementBox);
    heading->setFont(bold);
    box->addWidget(heading);
    _replacement = new ReplacementCopySection(_inputs.row, _inputs.datePattern, [this](const QString& error) {
        _errorText = error;
        refresh();
    }, _replacementBox);
    box->addWidget(_replacement);
    form->addWidget(_replacementBox);

    _errorLabel = new QLabel(_form);
    _errorLabel->setObjectName(QStringLiteral("errorText"));
    _errorLabel->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    _errorLabel->setWordWrap(true);
    form->addWidget(_errorLabel);

    _reasonLabel = new RequiredFieldLabel(circulationText(Text::reasonNote), false, _form);
    form->addWidget(_reasonLabel);
    _reason = new QPlainTextEdit(_form);
    field_limits::limitField(_reason, "Reason", field_bounds::TextKind::Notes);
    _reason->setObjectName(QStringLiteral("reasonField"));
    _reason->setTabChangesFocus(true);
    _reason->setFixedHeight(_reason->fontMetrics().lineSpacing() * 3 + 16);
    _reason->installEventFilter(this);
    connect(_reason, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    form->addWidget(_reason);
    _reasonMessage = returnDialogMessage(_form);
    form->addWidget(_reasonMessage);
    form->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new QPushButton(circulationText(Text::cancel), this);
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (!_busy) reject();
    });
    _primary = new QPushButton(this);
    _primary->setObjectName(QStringLiteral("primaryButton"));
    _primary->setAutoDefault(false);
    _primary->setDefault(false);
    connect(_primary, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(_cancel);
    buttons->addWidget(_primary);
    outer->addLayout(buttons);
}

bool ReturnResolutionDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the reason field is its done action: it submits (Shift+Enter starts a new line).
    if (watched == _reason && isCirculationSubmitKey(event)) {
        submit();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ReturnResolutionDialog::selectAction(Action action) {
    _action = action;
    _actionSelect->setValue(static_cast<int>(action));
    refresh();
}

void ReturnResolutionDialog::selectPaymentMethod(const std::string& method) {
    _paymentMethod = method;
    _paymentSelect->setValue(method);
}

void ReturnResolutionDialog::selectDamageOutcome(DamagedCopyOutcome outcome) { _damageOutcome = outcome; }

QString ReturnResolutionDialog::fieldMessage(const std::string& field) const {
    const QLabel* label = field == "amount"          ? _amountMessage
                          : field == "reference"     ? _referenceMessage
                          : field == "reason"        ? _reasonMessage
                          : field == "paymentMethod" ? _paymentMessage
                          : field == "action"        ? _actionMessage
                                                     : nullptr;
    return shownCirculationFieldMessage(label);
}

void ReturnResolutionDialog::refresh() {
    const bool amount = needsAmount();
    _damageBox->setVisible(_inputs.condition == ReturnItemCondition::damaged);
    _amountBox->setVisible(amount);
    _depositLine->setVisible(adjustsDeposit());
    _depositLine->setText(circulationText(Text::securityDepositBalance) +
                          QString::fromStdString(amounts::formatMinorUnits(depositBalanceMinor())));
    _paymentBox->setVisible(collectsPayment());
    _referenceBox->setVisible(_action == Action::settledExternally);
    _replacementBox->setVisible(_action == Action::acceptReplacement);

    showReturnMessage(_actionMessage, serverFieldError("action"));
    const auto entered = enteredAmountMinor();
    QString amountMessage;
    if (_attempted && (!entered || *entered <= 0)) {
        amountMessage = circulationText(Text::enterPositiveAmount);
    } else if (adjustsDeposit() && entered && *entered > depositBalanceMinor()) {
        amountMessage = circulationText(Text::depositInsufficient);
    } else {
        amountMessage = serverFieldError("amount");
    }
    showReturnMessage(_amountMessage, amountMessage);
    showReturnMessage(_paymentMessage, serverFieldError("paymentMethod"));
    showReturnMessage(_referenceMessage, _attempted && _reference->text().trimmed().isEmpty()
                                             ? circulationText(Text::referenceRequired)
                                             : serverFieldError("reference"));
    const bool reasonRequired = _action == Action::waive || _action == Action::settledExternally;
    _reasonLabel->setRequired(reasonRequired);
    showReturnMessage(_reasonMessage, _attempted && reasonRequired && _reason->toPlainText().trimmed().isEmpty()
                                          ? circulationText(Text::reasonRequired)
                                          : serverFieldError("reason"));
    _replacement->showMessages(_attempted, _refusedFields, _errorText);

    _errorLabel->setText(_errorText);
    _errorLabel->setVisible(!_errorText.isEmpty());
    _primary->setText(circulationText(_exactRetry ? Text::retry : Text::continueAction));
    _primary->setEnabled(!_busy);
    _cancel->setEnabled(!_busy);
    _form->setAttribute(Qt::WA_TransparentForMouseEvents, _exactRetry);
}

void ReturnResolutionDialog::submit() {
    if (_busy) return;
    _attempted = true;
    _errorText.clear();
    _refusedFields.clear();
    refresh();

    const auto entered = enteredAmountMinor();
    if (needsAmount() && (!entered || *entered <= 0)) return;
    if (adjustsDeposit() && *entered > depositBalanceMinor()) return;
    const bool referenceBlank = _reference->text().trimmed().isEmpty();
    const bool reasonBlank = _reason->toPlainText().trimmed().isEmpty();
    if (_action == Action::settledExternally && (referenceBlank || reasonBlank)) return;
    if (_action == Action::waive && reasonBlank) return;
    if (_action == Action::acceptReplacement && !_replacement->requiredFieldsComplete()) return;

    auto request = std::make_shared<ReturnResolutionRequest>();
    request->transactionId = _inputs.transactionId;
    request->condition = _inputs.condition;
    request->action = _action;
    if (needsAmount()) request->amount = amounts::majorUnitsJson(*entered);
    if (collectsPayment()) request->paymentMethod = _paymentMethod;
    request->reference = _reference->text().trimmed().toStdString();
    request->reason = _reason->toPlainText().trimmed().toStdString();
    if (_inputs.condition == ReturnItemCondition::damaged) request->damageOutcome = _damageOutcome;
    if (_action == Action::acceptReplacement) request->replacementCopy = _replacement->payload();
    request->idempotencyKey = _inputs.retryKey;
    request->metadata = _inputs.metadata;

    _busy = true;
    refresh();
    auto operation = _submit;
    runInBackground(
        this, [operation, request] { operation(*request); },
        [this, request] {
            _busy = false;
            _result = *request;
            accept();
        },
        [this, request](std::exception_ptr error) { failed(error, *request); });
}

void ReturnResolutionDialog::failed(std::exception_ptr error, const ReturnResolutionRequest& attempted) {
    SupportLogger::error("ReturnResolutionDialog", "submit", failureLogText(error));
    _busy = false;
    try {
        std::rethrow_exception(error);
    } catch (const ReturnResolutionServiceException& refusal) {
        _exactRetry = refusal.requiresExactRetry();
        for (const auto& [field, messages] : refusal.fieldErrors()) {
            const auto dot = field.rfind('.');
            _refusedFields.insert(normalizedRefusedFieldName(dot == std::string::npos ? field : field.substr(dot + 1)));
        }
        if (refusal.refreshedContext() && refusal.refreshedContext()->is_object()) {
            for (const auto& [key, value] : refusal.refreshedContext()->items()) _inputs.row[key] = value;
            _replacement->setRow(_inputs.row);
            if (_inputs.condition == ReturnItemCondition::ok && refusal.refreshedContext()->contains("fineAmountDue")) {
                const auto fine = amounts::minorUnitsOf((*refusal.refreshedContext())["fineAmountDue"]);
                if (fine) _amount->setText(QString::fromStdString(amounts::formatMinorUnits(*fine)));
            }
        }
    } catch (...) {
    }
    if (attempted.replacementCopy) _replacement->adoptResourceKeys(*attempted.replacementCopy);
    _errorText = circulationText(Text::unableToResolveReturn);
    refresh();
}

}  // namespace shelvora

#include "moc_return_resolution_dialog.cpp"
