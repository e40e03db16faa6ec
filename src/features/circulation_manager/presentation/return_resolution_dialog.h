#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/return_resolution.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace shelvora {

template <typename T>
class AppSelectField;
class ReplacementCopySection;

struct ReturnResolutionDialogInputs {
    nlohmann::ordered_json row;  // the queued return row; refreshed loan data is merged into it
    std::string transactionId;
    ReturnItemCondition condition = ReturnItemCondition::ok;
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
    std::string retryKey;
    bool mayCollect = false;
    bool mayOverride = false;
    bool mayAddReplacementCopy = false;
    std::string datePattern = "d/m/Y";
};

// Validates, prepares and resolves one request; runs on a worker. Throws the refusal. May give
// the request's replacement copy fresh resource keys for the next attempt.
using ReturnResolutionSubmitOperation = std::function<void(ReturnResolutionRequest& request)>;

// How one return is settled: the action, amount, payment, reference, reason, the damaged copy's
// status and a replacement copy. Stays open on a refusal (marking the refused fields); after an
// uncertain outcome it locks the form and offers only the exact "Retry". A click outside does not
// close it.
class ReturnResolutionDialog : public QDialog {
    Q_OBJECT
public:
    ReturnResolutionDialog(ReturnResolutionDialogInputs inputs, ReturnResolutionSubmitOperation submit,
                           QWidget* parent = nullptr);
    ~ReturnResolutionDialog() override;

    // The request the operation accepted; nothing after Cancel.
    const std::optional<ReturnResolutionRequest>& result() const { return _result; }
    const nlohmann::ordered_json& row() const { return _inputs.row; }

    void submit();
    void selectAction(ReturnResolutionAction action);
    ReturnResolutionAction action() const { return _action; }
    std::vector<ReturnResolutionAction> actions() const;

    // For tests and the page.
    QLineEdit* amountField() const { return _amount; }
    QLineEdit* referenceField() const { return _reference; }
    QPlainTextEdit* reasonField() const { return _reason; }
    QPushButton* primaryButton() const { return _primary; }
    QPushButton* cancelButton() const { return _cancel; }
    ReplacementCopySection* replacementSection() const { return _replacement; }
    bool isLocked() const { return _exactRetry; }
    bool isBusy() const { return _busy; }
    QString errorText() const { return _errorText; }
    // The message under a field ("amount", "reference", "reason", "paymentMethod", "action").
    QString fieldMessage(const std::string& field) const;
    void selectPaymentMethod(const std::string& method);
    void selectDamageOutcome(DamagedCopyOutcome outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    bool needsAmount() const;
    bool collectsPayment() const;
    bool adjustsDeposit() const;
    std::optional<long long> enteredAmountMinor() const;
    long long depositBalanceMinor() const;
    QString serverFieldError(const std::string& name) const;
    void failed(std::exception_ptr error, const ReturnResolutionRequest& attempted);

    ReturnResolutionDialogInputs _inputs;
    ReturnResolutionSubmitOperation _submit;
    ReturnResolutionAction _action = ReturnResolutionAction::returnItem;
    DamagedCopyOutcome _damageOutcome = DamagedCopyOutcome::underRepair;
    std::string _paymentMethod = "cash";
    bool _attempted = false;
    bool _busy = false;
    bool _exactRetry = false;
    QString _errorText;
    std::set<std::string> _refusedFields;
    std::optional<ReturnResolutionRequest> _result;

    QWidget* _form = nullptr;
    AppSelectField<int>* _actionSelect = nullptr;
    QLabel* _actionMessage = nullptr;
    QWidget* _damageBox = nullptr;
    QWidget* _amountBox = nullptr;
    QLineEdit* _amount = nullptr;
    QLabel* _amountMessage = nullptr;
    QLabel* _depositLine = nullptr;
    QWidget* _paymentBox = nullptr;
    AppSelectField<std::string>* _paymentSelect = nullptr;
    QLabel* _paymentMessage = nullptr;
    QWidget* _referenceBox = nullptr;
    QLineEdit* _reference = nullptr;
    QLabel* _referenceMessage = nullptr;
    QWidget* _replacementBox = nullptr;
    ReplacementCopySection* _replacement = nullptr;
    QLabel* _errorLabel = nullptr;
    QPlainTextEdit* _reason = nullptr;
    QLabel* _reasonMessage = nullptr;
    class RequiredFieldLabel* _reasonLabel = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _primary = nullptr;
};

// The label of an action in the interface language.
QString returnResolutionActionLabel(ReturnResolutionAction action);

}  // namespace shelvora
