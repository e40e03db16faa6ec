#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shelvora {

template <typename T>
class AppSelectField;

struct LostItemResolutionInputs {
    std::string resolution;  // "collected", "settled_externally" or "waived"
    std::optional<long long> suggestedReplacementMinor;
    long long overdueFineMinor = 0;
    std::string currencyCode;
    std::string itemLabel;
    std::string memberLabel;
};

// The entered values: {"replacementCostMinor", "overdueFineMinor", "paymentMethod", "reference",
// "reason"} (texts only when not empty). Runs on a worker; throws the refusal.
using LostItemSubmitOperation = std::function<void(const nlohmann::ordered_json& values)>;

// Records how a lost loan was settled. Closes accepted once the operation succeeded; stays open
// with "Unable to resolve this lost item." when it failed.
class LostItemResolutionDialog : public QDialog {
    Q_OBJECT
public:
    LostItemResolutionDialog(LostItemResolutionInputs inputs, LostItemSubmitOperation submit,
                             QWidget* parent = nullptr);

    void submit();
    void cancel();
    bool isValid() const;
    bool isDirty() const;
    std::optional<long long> totalMinor() const;

    QLineEdit* replacementField() const { return _replacement; }
    QLineEdit* fineField() const { return _fine; }
    QLineEdit* referenceField() const { return _reference; }
    QPlainTextEdit* reasonField() const { return _reason; }
    QPushButton* submitButton() const { return _submitButton; }
    QLabel* totalLine() const { return _totalLine; }
    QString errorText() const;
    QString amountsMessage() const;
    void selectPaymentMethod(const std::string& method);
    // Asks before discarding typed values; tests answer it.
    std::function<bool()> confirmDiscard;

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    nlohmann::ordered_json enteredValues() const;

    LostItemResolutionInputs _inputs;
    LostItemSubmitOperation _submit;
    QString _initialReplacement;
    QString _initialFine;
    std::optional<std::string> _paymentMethod;
    bool _attempted = false;
    bool _busy = false;
    QString _error;
    QLineEdit* _replacement = nullptr;
    QLineEdit* _fine = nullptr;
    QLabel* _replacementMessage = nullptr;
    QLabel* _fineMessage = nullptr;
    QLabel* _amountsMessage = nullptr;
    QLabel* _totalLine = nullptr;
    AppSelectField<std::string>* _paymentSelect = nullptr;
    QLabel* _paymentMessage = nullptr;
    QLineEdit* _reference = nullptr;
    QLabel* _referenceMessage = nullptr;
    QPlainTextEdit* _reason = nullptr;
    QLabel* _reasonMessage = nullptr;
    QLabel* _errorLabel = nullptr;
    QPushButton* _cancelButton = nullptr;
    QPushButton* _submitButton = nullptr;
};

}  // namespace shelvora
