#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/accounts_desk_texts.h"
#include "core/services/interfaces/accounts_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/snack_bar.h"
#include "features/accounts_manager/domain/accounts_desk_rules.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialogs.h"
#include "features/accounts_manager/presentation/accounts_manager_page_widgets.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace desk = accounts_desk;
using accounts_dialog_parts::text;


}  // namespace

AccountPaymentDialog::AccountPaymentDialog(Json invoice, AccountsDeskContext context, QWidget* parent)
    : QDialog(parent), _invoice(std::move(invoice)), _context(std::move(context)) {
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    setModal(true);
    setObjectName(QStringLiteral("account-payment-dialog"));
    setWindowTitle(text(t.recordPayment));
    setMinimumWidth(460);
    auto* root = new QVBoxLayout(this);
    root->setSpacing(12);
    auto* heading = new QLabel(text(t.recordPayment), this);
    heading->setStyleSheet(QStringLiteral("font-size:20px;font-weight:800;"));
    root->addWidget(heading);
    std::vector<std::string> parts;
    for (const char* key : {"invoice_number", "party_name"}) {
        const std::string part = desk::textField(_invoice, key);
        if (!part.empty()) parts.push_back(part);
    }
    auto* subject = new QLabel(QString::fromStdString(join(parts, " · ")), this);
    subject->setObjectName(QStringLiteral("account-payment-subject"));
    root->addWidget(subject);

    const std::string own = trim(desk::textField(_invoice, "currency_code"));
    const QString currency = QString::fromStdString(toUpperAscii(own.empty() ? _context.organizationCurrency : own));
    auto* amountRow = new QWidget(this);
    auto* amountLine = new QHBoxLayout(amountRow);
    amountLine->setContentsMargins(0, 0, 0, 0);
    amountLine->setSpacing(0);
    amountLine->addWidget(new AmountCurrencyPrefix(currency, AccountsDeskContext::locale(), amountRow));
    _amount = new QLineEdit(
        QString::fromStdString(desk::amountText(desk::integerField(_invoice, "balance_minor"))), amountRow);
    field_limits::limitField(_amount, "Amount", field_bounds::TextKind::Number);
    _amount->setObjectName(QStringLiteral("account-payment-amount"));
    // The same filter as the record dialog: no amount is rounded without the librarian seeing it.
    _amount->setValidator(accounts_dialog_parts::amountFilter(_amount));
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountLine->addWidget(_amount, 1);
    accounts_dialog_parts::labelledField(root, text(t.amount), true, amountRow);

    _method = new AppSelectField<std::string>(AppSelectFieldOptions{.label = text(t.paymentMethod), .hideLabel = true},
                                                  accounts_dialog_parts::methodItems(t), _methodKey,
                                              [this](std::optional<std::string> value) {
                                                  _methodKey = value && !value->empty() ? *value : "cash";
                                                  _method->setValue(_methodKey);
                                              },
                                              this);
    accounts_dialog_parts::labelledField(root, text(t.paymentMethod), true, _method);

    auto* side = new QHBoxLayout;
    side->setSpacing(12);
    auto* referenceColumn = new QVBoxLayout;
    auto* notesColumn = new QVBoxLayout;
    _reference = new QLineEdit(this);
    field_limits::limitField(_reference, "Reference", field_bounds::TextKind::Name);
    _reference->setObjectName(QStringLiteral("account-payment-reference"));
    _notes = new QLineEdit(this);
    field_limits::limitField(_notes, "Notes", field_bounds::TextKind::Notes);
    _notes->setObjectName(QStringLiteral("account-payment-notes"));
    accounts_dialog_parts::labelledField(referenceColumn, text(t.reference), false, _reference);
    accounts_dialog_parts::labelledField(notesColumn, text(t.notes), false, _notes);
    side->addLayout(referenceColumn, 1);
    side->addLayout(notesColumn, 1);
    root->addLayout(side);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    _cancel = new QPushButton(text(t.cancel), this);
    _cancel->setObjectName(QStringLiteral("account-payment-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &AccountPaymentDialog::reject);
    _save = new QPushButton(text(t.recordPayment), this);
    _save->setObjectName(QStringLiteral("account-payment-save"));
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, &AccountPaymentDialog::save);
    actions->addWidget(_cancel);
    actions->addWidget(_save);
    root->addLayout(actions);
    _amount->setFocus();
    refresh();
}

void AccountPaymentDialog::refresh() {
    _cancel->setEnabled(!_saving);
    _save->setEnabled(!_saving);
    accounts_dialog_parts::setButtonBusy(_save, _saving, text(accountsDeskUiTexts().recordPayment));
}

void AccountPaymentDialog::save() {
    if (_saving) return;
    _saving = true;
    refresh();
    const auto now = _context.now();
    const auto payload = desk::paymentPayload(_invoice, _amount->text().toStdString(), _methodKey,
                                              _reference->text().toStdString(), _notes->text().toStdString(),
                                              _context.libraryId, _context.actorId, _context.currentDay(),
                                              _context.organizationCurrency, desk::idempotencyKey("payment", now));
    auto accounts = _context.accounts;
    const std::string organization = _context.organizationId;
    const std::string invoiceId = desk::textField(_invoice, "id");
    SupportLogger::action(accounts_dialog_parts::kLogSource, "payment", invoiceId);
    runInBackground(
        this,
        [accounts, organization, invoiceId, payload] {
            if (!payload) throw std::runtime_error("The amount does not read as money.");
            if (!accounts) throw std::runtime_error("The accounts service is not available.");
            return accounts->recordPayment(organization, invoiceId, *payload);
        },
        [this](Json) {
            _saving = false;
            accept();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(accounts_dialog_parts::kLogSource, "payment", failureDetail(failure));
            _saving = false;
            refresh();
            SnackBar::showMessage(this, text(accountsDeskUiTexts().saveFailed));
        });
}

void AccountPaymentDialog::reject() {
    if (_saving) return;
    QDialog::reject();
}

}  // namespace shelvora
