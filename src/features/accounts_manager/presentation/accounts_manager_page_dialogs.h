#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/utils/calendar_date.h"
#include "core/utils/clock.h"
#include "features/accounts_manager/domain/account_record_form.h"
#include "features/accounts_manager/presentation/account_document_print_job.h"
#include "core/domain/collection/collection_material_type_preset.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shelvora {

class AccountsService;
class AppConfig;
class DocumentPrinter;
class RequiredFieldLabel;
struct AccountsDeskTexts;
struct CollectionMaterialTypeLoadResult;
template <typename T>
class AppSelectField;

// What the accounts desk's page and dialogs take from the application; tests fill it themselves.
struct AccountsDeskContext {
    using DatePicker = std::function<std::optional<CalendarDate>(QWidget* parent, const CalendarDate& initial,
                                                                 const CalendarDate& first, const CalendarDate& last)>;

    std::shared_ptr<AccountsService> accounts;
    std::string organizationId = "local-organization";
    std::optional<std::string> libraryId;
    // The acting user named to every change.
    std::string actorId;
    std::string organizationCurrency = "INR";
    std::function<bool(std::string_view key)> hasPermission;
    // The organization's day in its zone.
    std::function<CalendarDate()> today;
    // The time source of idempotency keys (none: the system clock).
    const Clock* clock = nullptr;
    // None: a calendar dialog.
    DatePicker pickDate;
    // The material types of a donated item (none: no types).
    std::function<CollectionMaterialTypeLoadResult()> loadMaterialTypes;
    AccountDocumentPrintContext documents;

    bool holds(std::string_view key) const { return hasPermission && hasPermission(key); }
    std::chrono::system_clock::time_point now() const { return (clock ? *clock : systemClockInstance()).now(); }
    CalendarDate currentDay() const;
    // "en", "bn" or "ar", for the money rule.
    static QString locale();
    std::optional<CalendarDate> chooseDate(QWidget* parent, const CalendarDate& initial, const CalendarDate& first,
                                           const CalendarDate& last) const;

    static AccountsDeskContext fromConfig(AppConfig& config, DocumentPrinter& printer);
};

const AccountsDeskTexts& accountsDeskUiTexts();

// The one form of new invoices, donations (money or an item) and expenses, and of an open
// invoice's changes. Closes accepted after a save; every failure shows one sentence and keeps
// the entries.
class AccountRecordDialog : public QDialog {
    Q_OBJECT
public:
    // `record`: the invoice to edit, with its "items"; none to create.
    AccountRecordDialog(std::string kind, std::optional<nlohmann::ordered_json> record, AccountsDeskContext context,
                        QWidget* parent = nullptr);

    const accounts_desk::RecordForm& form() const { return _form; }
    bool isDirty() const;
    bool isSaving() const { return _saving; }
    bool isLoadingMaterialTypes() const { return _loadingMaterialTypes; }
    void save();

    QLineEdit* partyField() const { return _party; }
    QLineEdit* descriptionField() const { return _description; }
    QLineEdit* categoryField() const { return _category; }
    QLineEdit* amountField() const { return _amount; }
    QLineEdit* referenceField() const { return _reference; }
    QPlainTextEdit* notesField() const { return _notes; }
    QLineEdit* quantityField() const { return _quantity; }
    QLineEdit* titleField() const { return _title; }
    AppSelectField<std::string>* donationKindField() const { return _donationKind; }
    AppSelectField<std::string>* materialTypeField() const { return _materialType; }
    AppSelectField<std::string>* methodField() const { return _method; }
    QLabel* materialTypeMessage() const { return _materialMessage; }
    QPushButton* dateButton() const { return _dateButton; }
    QPushButton* dueDateButton() const { return _dueButton; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    // The message under a field, or an empty text.
    QString fieldError(accounts_desk::RecordFieldError field) const;
    void pickRecordDate(bool due);

    void reject() override;

private:
    void build();
    void refresh();
    void loadMaterialTypes();
    void readFields();

    std::string _kind;
    AccountsDeskContext _context;
    accounts_desk::RecordForm _form;
    std::string _initialFingerprint;
    bool _saving = false;
    bool _validated = false;
    bool _materialTypeError = false;
    bool _loadingMaterialTypes = false;
    std::vector<CollectionMaterialTypePreset> _materialTypes;

    QLineEdit* _party = nullptr;
    QLineEdit* _description = nullptr;
    QLineEdit* _category = nullptr;
    QLineEdit* _amount = nullptr;
    QLineEdit* _reference = nullptr;
    QPlainTextEdit* _notes = nullptr;
    QLineEdit* _quantity = nullptr;
    QLineEdit* _title = nullptr;
    AppSelectField<std::string>* _donationKind = nullptr;
    AppSelectField<std::string>* _materialType = nullptr;
    AppSelectField<std::string>* _method = nullptr;
    QWidget* _materialBox = nullptr;
    QWidget* _itemBox = nullptr;
    QWidget* _methodBox = nullptr;
    QWidget* _materialProgress = nullptr;
    QLabel* _materialMessage = nullptr;
    QLabel* _linesNote = nullptr;
    RequiredFieldLabel* _amountLabel = nullptr;
    QPushButton* _dateButton = nullptr;
    QPushButton* _dueButton = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _cancel = nullptr;
    std::map<accounts_desk::RecordFieldError, QLabel*> _errors;
};

// One payment received against an invoice; it proposes the whole open balance.
class AccountPaymentDialog : public QDialog {
    Q_OBJECT
public:
    AccountPaymentDialog(nlohmann::ordered_json invoice, AccountsDeskContext context, QWidget* parent = nullptr);

    bool isSaving() const { return _saving; }
    void save();
    QLineEdit* amountField() const { return _amount; }
    AppSelectField<std::string>* methodField() const { return _method; }
    QLineEdit* referenceField() const { return _reference; }
    QLineEdit* notesField() const { return _notes; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }

    void reject() override;

private:
    void refresh();

    nlohmann::ordered_json _invoice;
    AccountsDeskContext _context;
    std::string _methodKey = "cash";
    bool _saving = false;
    QLineEdit* _amount = nullptr;
    AppSelectField<std::string>* _method = nullptr;
    QLineEdit* _reference = nullptr;
    QLineEdit* _notes = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _cancel = nullptr;
};

// The confirmation of a cancellation or a payment reversal, with its required reason.
class AccountReasonDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { cancelRecord, reversePayment };
    // `kind` is the record's kind (cancel only); `id` the record's or the payment's id.
    AccountReasonDialog(Mode mode, std::string kind, std::string id, AccountsDeskContext context,
                        QWidget* parent = nullptr);

    bool isSubmitting() const { return _submitting; }
    void submit();
    QPlainTextEdit* reasonField() const { return _reason; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* errorLabel() const { return _error; }

    void reject() override;

private:
    void refresh();

    Mode _mode;
    std::string _kind;
    std::string _id;
    AccountsDeskContext _context;
    bool _submitting = false;
    QPlainTextEdit* _reason = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _cancel = nullptr;
    QLabel* _error = nullptr;
};

// One invoice, donation or expense with its payments, documents and audit events. Closes
// accepted after a payment was reversed from it.
class AccountDetailDialog : public QDialog {
    Q_OBJECT
public:
    AccountDetailDialog(nlohmann::ordered_json data, std::string currency, AccountsDeskContext context,
                        QWidget* parent = nullptr);

    // Regenerates the document and prints it (or, with download, shares the PDF).
    void print(const nlohmann::ordered_json& document, bool download = false);
    void reversePayment(const std::string& paymentId);

    const QString& busyDocumentId() const { return _busyId; }
    QPushButton* includeSignature() const { return _signature; }
    QPushButton* includeStamp() const { return _stamp; }
    QPushButton* closeButton() const { return _close; }
    QPushButton* printButton(const QString& id) const;
    QPushButton* downloadButton(const QString& id) const;
    QPushButton* reverseButton(const QString& paymentId) const;
    // The reverse dialog while it is open.
    AccountReasonDialog* reverseDialog() const { return _reverse; }

    void reject() override;

private:
    void refresh();

    nlohmann::ordered_json _data;
    std::string _currency;
    AccountsDeskContext _context;
    QString _busyId;
    QPushButton* _signature = nullptr;
    QPushButton* _stamp = nullptr;
    QPushButton* _close = nullptr;
    std::map<QString, std::pair<QPushButton*, QPushButton*>> _documentButtons;
    std::map<QString, QPushButton*> _reverseButtons;
    QPointer<AccountReasonDialog> _reverse;
};

// One ledger transaction of the desk; only "Close".
class TransactionDetailDialog : public QDialog {
    Q_OBJECT
public:
    TransactionDetailDialog(const nlohmann::ordered_json& transaction, const std::string& currency,
                            QWidget* parent = nullptr);
};

}  // namespace shelvora
