#include "features/circulation_manager/presentation/renewal_fine_resolution_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/models/model_value_readers.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/required_field_label.h"
#include "core/domain/circulation/circulation_amounts.h"
#include "features/circulation_manager/presentation/circulation_dialog_parts.h"
#include "features/circulation_manager/presentation/circulation_dialog_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Text = CirculationText;

QLabel* renewalMessage(QWidget* parent) { return circulationFieldMessage(parent); }

std::string renewalRowText(const Json& row, std::initializer_list<const char*> keys, const char* fallback) {
    for (const char* key : keys) {
        if (row.contains(key) && !row[key].is_null()) return model_values::textOf(row[key]);
    }
    return fallback;
}

}  // namespace

QString renewalFineActionLabel(const std::string& action) {
    if (action == "collect_fine") return circulationText(Text::collectFine);
    if (action == "waive") return circulationText(Text::waiveWriteOff);
    if (action == "adjust_deposit") return circulationText(Text::adjustItemCostFromDeposit);
    if (action == "settled_externally") return circulationText(Text::settleExternally);
    return circulationText(Text::collectFineAtReturn);
}

RenewalFineResolutionDialog::RenewalFineResolutionDialog(const Json& row, int position, int count, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("renewalFineResolutionDialog"));
    setWindowTitle(circulationText(Text::overdueFine));
    setModal(true);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(circulationText(Text::overdueFine), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    layout->addWidget(title);

    auto* item = new QLabel(QString::fromStdString(renewalRowText(row, {"title", "accessionNumber", "barcode"}, "-")), this);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    layout->addWidget(item);
    const long long fine = row.contains("fineAmountDue") ? circulation_amounts::minorUnitsOr0(row["fineAmountDue"]) : 0;
    const std::string currency = toUpperAscii(renewalRowText(row, {"currencyCode", "fineCurrency"}, "INR"));
    _fineLine = new QLabel(circulationText(Text::fineLine) + QString::fromStdString(currency + " " +
                                                                                     circulation_amounts::formatMinorUnits(fine)),
                           this);
    _fineLine->setObjectName(QStringLiteral("fineLine"));
    _fineLine->setFont(bold);
    _fineLine->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    layout->addWidget(_fineLine);

    std::vector<AppSelectItem<std::string>> actions;
    for (const char* action : {"collect_fine", "waive", "adjust_deposit", "settled_externally", "collect_at_return"}) {
        actions.push_back({action, renewalFineActionLabel(action)});
    }
    _actionSelect = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = circulationText(Text::resolveReturn), .labelAbove = true}, std::move(actions),
        _action, [this](std::optional<std::string> value) {
            if (value) selectAction(*value);
        },
        this);
    layout->addWidget(_actionSelect);
    _paymentSelect = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = circulationText(Text::paymentMethod), .labelAbove = true},
        paymentMethodItems({"cash", "card", "upi", "bank_transfer"}), _paymentMethod, [this](std::optional<std::string> value) {
            if (value) selectPaymentMethod(*value);
        },
        this);
    layout->addWidget(_paymentSelect);

    _referenceBox = new QWidget(this);
    auto* referenceLayout = new QVBoxLayout(_referenceBox);
    referenceLayout->setContentsMargins(0, 0, 0, 0);
    referenceLayout->addWidget(new RequiredFieldLabel(circulationText(Text::reference), true, _referenceBox));
    _reference = new QLineEdit(_referenceBox);
    field_limits::limitField(_reference, "Reference", field_bounds::TextKind::Name);
    connect(_reference, &QLineEdit::textChanged, this, [this] { refresh(); });
    referenceLayout->addWidget(_reference);
    _referenceMessage = renewalMessage(_referenceBox);
    referenceLayout->addWidget(_referenceMessage);
    layout->addWidget(_referenceBox);

    _reasonBox = new QWidget(this);
    auto* reasonLayout = new QVBoxLayout(_reasonBox);
    reasonLayout->setContentsMargins(0, 0, 0, 0);
    reasonLayout->addWidget(new RequiredFieldLabel(circulationText(Text::reasonForWaiver), true, _reasonBox));
    _reason = new QPlainTextEdit(_reasonBox);
    field_limits::limitField(_reason, "Reason", field_bounds::TextKind::Notes);
    _reason->setFixedHeight(_reason->fontMetrics().lineSpacing() * 3 + 16);
    connect(_reason, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    reasonLayout->addWidget(_reason);
    _reasonMessage = renewalMessage(_reasonBox);
    reasonLayout->addWidget(_reasonMessage);
    layout->addWidget(_reasonBox);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(circulationText(Text::cancel), this);
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _confirm = new QPushButton(circulationText(position + 1 < count ? Text::continueAction : Text::renewSelected), this);
    _confirm->setObjectName(QStringLiteral("confirmButton"));
    connect(_confirm, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(cancel);
    buttons->addWidget(_confirm);
    layout->addLayout(buttons);
    refresh();
}

void RenewalFineResolutionDialog::selectAction(const std::string& action) {
    _action = action;
    _actionSelect->setValue(action);
    refresh();
}

void RenewalFineResolutionDialog::selectPaymentMethod(const std::string& method) {
    _paymentMethod = method;
    _paymentSelect->setValue(method);
}

QString RenewalFineResolutionDialog::fieldMessage(const std::string& field) const {
    const QLabel* label = field == "reference" ? _referenceMessage : field == "reason" ? _reasonMessage : nullptr;
    return shownCirculationFieldMessage(label);
}

void RenewalFineResolutionDialog::refresh() {
    _paymentSelect->setVisible(_action == "collect_fine");
    _referenceBox->setVisible(_action == "settled_externally");
    _reasonBox->setVisible(_action == "waive" || _action == "settled_externally");
    const bool referenceMissing = _attempted && _reference->text().trimmed().isEmpty();
    _referenceMessage->setText(circulationText(Text::referenceRequired));
    _referenceMessage->setVisible(referenceMissing);
    _reasonMessage->setText(circulationText(Text::reasonRequired));
    _reasonMessage->setVisible(_attempted && _reason->toPlainText().trimmed().isEmpty());
}

void RenewalFineResolutionDialog::submit() {
    _attempted = true;
    refresh();
    const bool reasonBlank = _reason->toPlainText().trimmed().isEmpty();
    if ((_action == "waive" || _action == "settled_externally") && reasonBlank) return;
    if (_action == "settled_externally" && _reference->text().trimmed().isEmpty()) return;
    Json answer = Json::object();
    answer["action"] = _action;
    if (_action == "collect_fine") answer["paymentMethod"] = _paymentMethod;
    const QString reference = _reference->text().trimmed();
    const QString reason = _reason->toPlainText().trimmed();
    if (!reference.isEmpty()) answer["reference"] = reference.toStdString();
    if (!reason.isEmpty()) answer["reason"] = reason.toStdString();
    _answer = std::move(answer);
    accept();
}

}  // namespace shelvora

#include "moc_renewal_fine_resolution_dialog.cpp"
