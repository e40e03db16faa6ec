#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/accounts_desk_texts.h"
#include "core/services/interfaces/accounts_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/required_field_label.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialogs.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using accounts_dialog_parts::text;


struct AccountReasonTexts {
    std::string_view title, explanation, reason, confirm, busy, failure;
    const char* logText;
};

AccountReasonTexts accountReasonTexts(AccountReasonDialog::Mode mode) {
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    if (mode == AccountReasonDialog::Mode::cancelRecord) {
        return {t.cancelRecord, t.cancelExplanation, t.cancellationReason, t.confirmCancellation,
                t.cancelling,   t.cancelFailed,      "cancel record"};
    }
    return {t.reversePayment, t.reverseExplanation, t.reversalReason, t.confirmReversal,
            t.reversing,      t.reverseFailed,      "reverse payment"};
}

}  // namespace

AccountReasonDialog::AccountReasonDialog(Mode mode, std::string kind, std::string id, AccountsDeskContext context,
                                         QWidget* parent)
    : QDialog(parent), _mode(mode), _kind(std::move(kind)), _id(std::move(id)), _context(std::move(context)) {
    const AccountReasonTexts t = accountReasonTexts(_mode);
    setModal(true);
    setObjectName(_mode == Mode::cancelRecord ? QStringLiteral("account-cancel-dialog")
                                              : QStringLiteral("account-reverse-dialog"));
    setWindowTitle(text(t.title));
    setFixedWidth(480);
    auto* root = new QVBoxLayout(this);
    root->setSpacing(0);
    auto* heading = new QLabel(text(t.title), this);
    heading->setStyleSheet(QStringLiteral("font-size:20px;font-weight:800;"));
    root->addWidget(heading);
    root->addSpacing(12);
    auto* explanation = new QLabel(text(t.explanation), this);
    explanation->setWordWrap(true);
    root->addWidget(explanation);
    root->addSpacing(16);
    root->addWidget(new RequiredFieldLabel(text(t.reason), true, this));
    root->addSpacing(6);
    _reason = new QPlainTextEdit(this);
    field_limits::limitField(_reason, "Reason", field_bounds::TextKind::Notes);
    _reason->setObjectName(QStringLiteral("account-reason-field"));
    _reason->setTabChangesFocus(true);
    const int line = _reason->fontMetrics().lineSpacing();
    _reason->setMinimumHeight(line * 3 + 16);
    _reason->setMaximumHeight(line * 5 + 16);
    connect(_reason, &QPlainTextEdit::textChanged, this, &AccountReasonDialog::refresh);
    root->addWidget(_reason);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("account-reason-error"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color:#d32f2f;font-weight:700;margin-top:10px;"));
    _error->hide();
    root->addWidget(_error);
    root->addSpacing(16);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    _cancel = new QPushButton(text(accountsDeskUiTexts().cancel), this);
    _cancel->setObjectName(QStringLiteral("account-reason-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &AccountReasonDialog::reject);
    _confirm = new QPushButton(text(t.confirm), this);
    _confirm->setObjectName(QStringLiteral("account-reason-confirm"));
    AppTheme::setButtonVariant(_confirm, ButtonVariant::Error);
    connect(_confirm, &QPushButton::clicked, this, &AccountReasonDialog::submit);
    actions->addWidget(_cancel);
    actions->addWidget(_confirm);
    root->addLayout(actions);
    _reason->setFocus();
    refresh();
}

void AccountReasonDialog::refresh() {
    const AccountReasonTexts t = accountReasonTexts(_mode);
    const bool enough = trim(_reason->toPlainText().toStdString()).size() >= 3;
    _reason->setEnabled(!_submitting);
    _cancel->setEnabled(!_submitting);
    _confirm->setEnabled(!_submitting && enough);
    accounts_dialog_parts::setButtonBusy(_confirm, _submitting, text(t.confirm), text(t.busy));
}

void AccountReasonDialog::submit() {
    const std::string reason = trim(_reason->toPlainText().toStdString());
    if (_submitting || reason.size() < 3) return;
    _submitting = true;
    _error->hide();
    refresh();
    const AccountReasonTexts t = accountReasonTexts(_mode);
    auto accounts = _context.accounts;
    const std::string organization = _context.organizationId;
    const std::string actor = _context.actorId;
    const std::string kind = _kind;
    const std::string id = _id;
    const Mode mode = _mode;
    const char* logText = t.logText;
    SupportLogger::action(accounts_dialog_parts::kLogSource, logText, id);
    runInBackground(
        this,
        [accounts, organization, actor, kind, id, reason, mode] {
            if (!accounts) throw std::runtime_error("The accounts service is not available.");
            if (mode == Mode::reversePayment) return accounts->reversePayment(organization, id, reason, actor);
            const auto recordKind = parseAccountRecordKind(kind);
            if (!recordKind) throw std::runtime_error("Unknown account record kind.");
            return accounts->cancelRecord(organization, *recordKind, id, reason, actor);
        },
        [this](Json) {
            _submitting = false;
            accept();
        },
        [this, logText, failure = QString(text(t.failure))](std::exception_ptr error) {
            SupportLogger::error(accounts_dialog_parts::kLogSource, logText, failureDetail(error));
            _submitting = false;
            _error->setText(failure);
            _error->show();
            refresh();
        });
}

void AccountReasonDialog::reject() {
    if (_submitting) return;
    QDialog::reject();
}

}  // namespace shelvora
