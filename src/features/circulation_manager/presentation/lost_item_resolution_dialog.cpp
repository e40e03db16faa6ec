#include "features/circulation_manager/presentation/lost_item_resolution_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/required_field_label.h"
#include "core/domain/circulation/circulation_amounts.h"
#include "features/circulation_manager/domain/lost_item_rules.h"
#include "features/circulation_manager/presentation/circulation_dialog_parts.h"
#include "features/circulation_manager/presentation/circulation_dialog_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Text = CirculationText;
namespace amounts = circulation_amounts;

constexpr int kMaxReferenceLength = 160;
constexpr int kMaxReasonLength = 1000;

QLabel* lostMessageLabel(QWidget* parent) { return circulationFieldMessage(parent); }

void setLostMessage(QLabel* label, const QString& text) { setCirculationFieldMessage(label, text); }

std::optional<long long> lostAmount(const QLineEdit* field) {
    return lost_item_rules::lostAmountMinor(field->text().toStdString());
}

QLineEdit* amountEdit(QWidget* parent, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    field_limits::limitField(edit, "Amount", field_bounds::TextKind::Number);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& typed) {
        const QString kept = QString::fromStdString(amounts::keepAmountPrefix(typed.toStdString()));
        if (kept != typed) edit->setText(kept);
    });
    return edit;
}

}  // namespace

LostItemResolutionDialog::LostItemResolutionDialog(LostItemResolutionInputs inputs, LostItemSubmitOperation operation,
                                                   QWidget* parent)
    : QDialog(parent), _inputs(std::move(inputs)), _submit(std::move(operation)) {
    setObjectName(QStringLiteral("lostItemResolutionDialog"));
    setModal(true);
    const Text titleText = _inputs.resolution == "collected"            ? Text::collectCost
                           : _inputs.resolution == "settled_externally" ? Text::settleExternally
                                                                        : Text::waiveWriteOff;
    setWindowTitle(circulationText(titleText));
    _initialReplacement = _inputs.suggestedReplacementMinor
                              ? QString::fromStdString(amounts::formatMinorUnitsShort(*_inputs.suggestedReplacementMinor))
                              : QString();
    _initialFine = QString::fromStdString(amounts::formatMinorUnitsShort(_inputs.overdueFineMinor));

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(circulationText(titleText), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    layout->addWidget(title);
    auto* note = new QLabel(circulationText(Text::lostItemNote), this);
    note->setWordWrap(true);
    AppTheme::setTextRole(note, TextRole::LabelSmall);
    layout->addWidget(note);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* itemLine = new QLabel(circulationText(Text::item) + QStringLiteral(": ") + QString::fromStdString(_inputs.itemLabel), frame);
    QFont bold = itemLine->font();
    bold.setBold(true);
    itemLine->setFont(bold);
    frameLayout->addWidget(itemLine);
    frameLayout->addWidget(new QLabel(circulationText(Text::member) + QStringLiteral(": ") +
                                          QString::fromStdString(_inputs.memberLabel),
                                      frame));
    layout->addWidget(frame);

    const QString currency = QStringLiteral(" (") + QString::fromStdString(_inputs.currencyCode) + QStringLiteral(")");
    auto* amountsRow = new QHBoxLayout();
    auto* replacementColumn = new QVBoxLayout();
    replacementColumn->addWidget(new RequiredFieldLabel(circulationText(Text::replacementCost) + currency, true, this));
    _replacement = amountEdit(this, _initialReplacement);
    _replacement->setObjectName(QStringLiteral("replacementField"));
    replacementColumn->addWidget(_replacement);
    _replacementMessage = lostMessageLabel(this);
    replacementColumn->addWidget(_replacementMessage);
    auto* fineColumn = new QVBoxLayout();
    fineColumn->addWidget(new RequiredFieldLabel(circulationText(Text::overdueFine) + currency, true, this));
    _fine = amountEdit(this, _initialFine);
    _fine->setObjectName(QStringLiteral("fineField"));
    fineColumn->addWidget(_fine);
    _fineMessage = lostMessageLabel(this);
    fineColumn->addWidget(_fineMessage);
    amountsRow->addLayout(replacementColumn);
    amountsRow->addLayout(fineColumn);
    layout->addLayout(amountsRow);
    _amountsMessage = lostMessageLabel(this);
    layout->addWidget(_amountsMessage);
    _totalLine = new QLabel(this);
    _totalLine->setObjectName(QStringLiteral("totalLine"));
    _totalLine->setFont(bold);
    layout->addWidget(_totalLine);

    _paymentSelect = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = circulationText(Text::paymentMethod), .labelAbove = true},
        paymentMethodItems({"cash", "bank_transfer", "cheque", "upi", "card", "other"}), std::nullopt, [this](std::optional<std::string> value) {
            if (value) selectPaymentMethod(*value);
        },
        this);
    _paymentSelect->setVisible(_inputs.resolution == "collected");
    layout->addWidget(_paymentSelect);
    _paymentMessage = lostMessageLabel(this);
    layout->addWidget(_paymentMessage);

    auto* referenceLabel = new RequiredFieldLabel(circulationText(Text::reference), true, this);
    _reference = new QLineEdit(this);
    _reference->setObjectName(QStringLiteral("referenceField"));
    _reference->setMaxLength(kMaxReferenceLength);
    _referenceMessage = lostMessageLabel(this);
    const bool settled = _inputs.resolution == "settled_externally";
    referenceLabel->setVisible(settled);
    _reference->setVisible(settled);
    layout->addWidget(referenceLabel);
    layout->addWidget(_reference);
    layout->addWidget(_referenceMessage);

    layout->addWidget(new RequiredFieldLabel(circulationText(Text::reasonNote), _inputs.resolution != "collected", this));
    _reason = new QPlainTextEdit(this);
    field_limits::limitField(_reason, "Reason", field_bounds::TextKind::Notes);
    _reason->setObjectName(QStringLiteral("reasonField"));
    _reason->setFixedHeight(_reason->fontMetrics().lineSpacing() * 3 + 16);
    _reason->installEventFilter(this);
    layout->addWidget(_reason);
    _reasonMessage = lostMessageLabel(this);
    layout->addWidget(_reasonMessage);
    _errorLabel = new QLabel(this);
    _errorLabel->setObjectName(QStringLiteral("errorText"));
    _errorLabel->setFont(bold);
    _errorLabel->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    layout->addWidget(_errorLabel);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancelButton = new QPushButton(circulationText(Text::cancel), this);
    AppTheme::setButtonVariant(_cancelButton, ButtonVariant::Text);
    connect(_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    _submitButton = new QPushButton(this);
    _submitButton->setObjectName(QStringLiteral("submitButton"));
    _submitButton->setAutoDefault(false);
    connect(_submitButton, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(_cancelButton);
    buttons->addWidget(_submitButton);
    layout->addLayout(buttons);

    for (QLineEdit* edit : {_replacement, _fine, _reference}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { refresh(); });
    }
    connect(_reason, &QPlainTextEdit::textChanged, this, [this] {
        if (_reason->toPlainText().size() > kMaxReasonLength) {
            _reason->setPlainText(_reason->toPlainText().left(kMaxReasonLength));
        }
        refresh();
    });
    _replacement->setFocus();
    refresh();
}

bool LostItemResolutionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _reason && isCirculationSubmitKey(event)) {
        submit();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<long long> LostItemResolutionDialog::totalMinor() const {
    return lostAmount(_replacement).value_or(0) + lostAmount(_fine).value_or(0);
}

bool LostItemResolutionDialog::isValid() const {
    lost_item_rules::LostItemEntry entry;
    entry.resolution = _inputs.resolution;
    entry.replacementText = _replacement->text().toStdString();
    entry.fineText = _fine->text().toStdString();
    entry.paymentMethod = _paymentMethod;
    entry.reference = _reference->text().toStdString();
    entry.reason = _reason->toPlainText().toStdString();
    return lost_item_rules::lostEntryValid(entry);
}

bool LostItemResolutionDialog::isDirty() const {
    return _replacement->text() != _initialReplacement || _fine->text() != _initialFine ||
           !_reference->text().trimmed().isEmpty() || !_reason->toPlainText().trimmed().isEmpty() ||
           _paymentMethod.has_value();
}

QString LostItemResolutionDialog::errorText() const { return _error; }

QString LostItemResolutionDialog::amountsMessage() const {
    return shownCirculationFieldMessage(_amountsMessage);
}

void LostItemResolutionDialog::selectPaymentMethod(const std::string& method) {
    _paymentMethod = method;
    _paymentSelect->setValue(method);
    refresh();
}

void LostItemResolutionDialog::refresh() {
    const QString positive = circulationText(Text::enterPositiveAmount);
    for (auto [field, label] : {std::pair{_replacement, _replacementMessage}, std::pair{_fine, _fineMessage}}) {
        setLostMessage(label, _attempted && lost_item_rules::lostAmountFieldRefused(field->text().toStdString())
                                  ? positive
                                  : QString());
    }
    setLostMessage(_amountsMessage,
                   _attempted && _inputs.resolution != "waived" && totalMinor().value_or(0) <= 0 ? positive : QString());
    _totalLine->setText(circulationText(Text::total) + QStringLiteral(": ") +
                        QString::fromStdString(_inputs.currencyCode + " " +
                                               amounts::formatMinorUnits(totalMinor().value_or(0))));
    setLostMessage(_paymentMessage, _attempted && _inputs.resolution == "collected" && !_paymentMethod
                                        ? circulationText(Text::selectPaymentMethod)
                                        : QString());
    setLostMessage(_referenceMessage, _attempted && _inputs.resolution == "settled_externally" &&
                                              _reference->text().trimmed().isEmpty()
                                          ? circulationText(Text::referenceRequired)
                                          : QString());
    setLostMessage(_reasonMessage, _attempted && _inputs.resolution != "collected" &&
                                           _reason->toPlainText().trimmed().isEmpty()
                                       ? circulationText(Text::reasonRequired)
                                       : QString());
    setLostMessage(_errorLabel, _error);
    _submitButton->setText(circulationText(_busy ? Text::resolving : Text::resolveLostItem));
    _submitButton->setEnabled(isValid() && !_busy);
    _cancelButton->setEnabled(!_busy);
}

Json LostItemResolutionDialog::enteredValues() const {
    Json values = Json::object();
    values["replacementCostMinor"] = lostAmount(_replacement).value_or(0);
    values["overdueFineMinor"] = lostAmount(_fine).value_or(0);
    if (_paymentMethod) values["paymentMethod"] = *_paymentMethod;
    const QString reference = _reference->text().trimmed();
    const QString reason = _reason->toPlainText().trimmed();
    if (!reference.isEmpty()) values["reference"] = reference.toStdString();
    if (!reason.isEmpty()) values["reason"] = reason.toStdString();
    return values;
}

void LostItemResolutionDialog::submit() {
    _attempted = true;
    refresh();
    if (!isValid() || _busy) return;
    const Json values = enteredValues();
    _busy = true;
    _error.clear();
    refresh();
    auto operation = _submit;
    runInBackground(
        this, [operation, values] { operation(values); }, [this] { accept(); },
        [this](std::exception_ptr) {
            _busy = false;
            _error = circulationText(Text::unableToResolveLostItem);
            refresh();
        });
}

void LostItemResolutionDialog::cancel() {
    if (_busy) return;
    if (isDirty()) {
        const bool discard = confirmDiscard ? confirmDiscard() : [this] {
            QMessageBox box(QMessageBox::Question, circulationText(Text::discardTitle), circulationText(Text::discardBody),
                            QMessageBox::NoButton, this);
            box.addButton(circulationText(Text::cancel), QMessageBox::RejectRole);
            QPushButton* discardButton = box.addButton(circulationText(Text::discardChanges), QMessageBox::AcceptRole);
            box.exec();
            return box.clickedButton() == discardButton;
        }();
        if (!discard) return;
    }
    QDialog::reject();
}

void LostItemResolutionDialog::reject() { cancel(); }

}  // namespace shelvora

#include "moc_lost_item_resolution_dialog.cpp"
