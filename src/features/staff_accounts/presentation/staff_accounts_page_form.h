#pragma once

#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/models/library.h"
#include "core/models/staff_account.h"
#include "core/models/staff_role.h"
#include "core/services/country_service.h"
#include "core/widgets/app_select_field.h"
#include "features/staff_accounts/domain/staff_account_form_rules.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shelvora {

class CountryCodePicker;
class StaffFooterMessage;

// What the page's save callback answers the form: the saved account, or the failure's text.
struct StaffSaveResponse {
    std::optional<StaffAccount> account;
    QString message;
};
using StaffSaveAnswer = std::function<void(StaffSaveResponse)>;
// Saves the form's values and answers once, on the UI thread, through `answer`.
using StaffSaveCallback = std::function<void(const staff_accounts::StaffFormValues& values, StaffSaveAnswer answer)>;

// The platform facilities the form uses; unset ones are the real dialogs and the profile store.
struct StaffFormHooks {
    // One picture file; an empty text cancels.
    std::function<QString(QWidget* parent)> chooseImageFile;
    // The square crop; nothing when cancelled.
    std::function<std::optional<QByteArray>(QWidget* parent, const QByteArray& picture)> adjustPicture;
    // Stores the cropped picture (off the UI thread) and answers its path.
    std::function<std::optional<std::string>(const QByteArray& picture, bool isCloud, const std::string& stem)> savePicture;
    // A date between `first` and `last`; nothing when dismissed.
    std::function<std::optional<QDate>(QWidget* parent, QDate initial, QDate first, QDate last)> pickDate;
    // How long the success line shows before the form closes.
    int successDelayMs = 450;
};

// What the form reads of the session.
struct StaffFormContext {
    bool cloud = false;
    std::string datePattern = "d/m/Y";
    std::string today;  // the organization's day, "YYYY-MM-DD"
};

// The modal form in which an administrator adds or edits a staff account. It checks the values
// in order, hands them to the page's callback and closes with the saved account; Save is offered
// only while the values differ from those it opened with.
class StaffAccountFormDialog : public QDialog {
    Q_OBJECT
public:
    StaffAccountFormDialog(std::optional<StaffAccount> account, std::vector<StaffRole> roles,
                           std::vector<Library> libraries, Country defaultCountry, StaffFormContext context,
                           StaffSaveCallback onSave, StaffFormHooks hooks = {}, QWidget* parent = nullptr);
    ~StaffAccountFormDialog() override;

    staff_accounts::StaffFormValues values() const;
    bool hasChanges() const;
    bool canSubmit() const;
    bool isSaving() const { return _saving; }
    const std::optional<StaffAccount>& savedAccount() const { return _saved; }
    QString message() const;
    bool messageIsError() const;

    QLineEdit* nameField() const { return _name; }
    QLineEdit* emailField() const { return _email; }
    QLineEdit* employeeIdField() const { return _employeeId; }
    QLineEdit* phoneField() const { return _phone; }
    QLineEdit* designationField() const { return _designation; }
    QLineEdit* dateField() const { return _date; }
    QLineEdit* passwordField() const { return _password; }  // null when editing
    AppSelectField<std::string>* roleSelect() const { return _role; }
    AppSelectField<std::string>* statusSelect() const { return _status; }
    const std::vector<QPushButton*>& libraryChips() const { return _chips; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* chooseImageButton() const { return _chooseImage; }

    void submit();
    void pickImage();
    void pickDate();
    void chooseRole(const std::string& roleId);
    void chooseStatus(const std::string& status);
    void chooseCountry(const Country& country);
    void toggleLibrary(const std::string& libraryId);
    // Cancel, the close cross and Escape; nothing while saving.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void layoutFields(int width);
    void clearMessages();
    void setError(const QString& text);
    void refresh();
    void refreshAvatar();
    void storePicture(const QByteArray& picture);
    void answered(StaffSaveResponse response);

    std::optional<StaffAccount> _account;
    std::vector<StaffRole> _roles;
    std::vector<Library> _libraries;
    StaffFormContext _context;
    StaffSaveCallback _onSave;
    StaffFormHooks _hooks;

    Country _country;
    std::optional<std::string> _roleId;
    std::string _statusValue = "active";
    std::set<std::string> _libraryIds;
    std::optional<std::string> _profileImagePath;
    std::optional<std::string> _dateOfJoining;
    std::string _newImageStem;
    int _avatarVersion = 0;
    bool _saving = false;
    QString _error;
    QString _success;
    std::string _baseline;
    std::optional<StaffAccount> _saved;

    QLineEdit* _name = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _employeeId = nullptr;
    QLineEdit* _phone = nullptr;
    QLineEdit* _designation = nullptr;
    QLineEdit* _date = nullptr;
    QLineEdit* _password = nullptr;
    CountryCodePicker* _picker = nullptr;
    AppSelectField<std::string>* _role = nullptr;
    AppSelectField<std::string>* _status = nullptr;
    std::vector<QPushButton*> _chips;
    QPushButton* _close = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _chooseImage = nullptr;
    QLabel* _avatar = nullptr;
    QWidget* _avatarHost = nullptr;
    StaffFooterMessage* _message = nullptr;
    QGridLayout* _grid = nullptr;
    std::vector<QWidget*> _fieldBoxes;
    int _columns = 0;
    QHash<QString, QPixmap> _photoCache;
};

// The password reset dialog: one masked field; Save closes it with the text exactly as typed when
// it holds 6 to 128 characters.
class ResetStaffPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ResetStaffPasswordDialog(const StaffAccount& account, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return _password; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    QString error() const;
    const std::optional<std::string>& password() const { return _result; }
    void submit();

private:
    QLineEdit* _password = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _cancel = nullptr;
    std::optional<std::string> _result;
};

}  // namespace shelvora
