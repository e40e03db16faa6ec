#pragma once

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shelvora {

class AppConfig;
class LocationPictureView;

struct ShelfLocationTexts;

// The shelf screens' texts in the interface language, and one of them as shown.
const ShelfLocationTexts& shelfScreenTexts();
QString shelfScreenText(std::string_view text);
// The text of a failure as the shelf screens show it (a leading "Bad state: " dropped).
QString shelfFailureText(std::exception_ptr error);
// The organization the shelf screens work in for the current mode; empty when none is set.
std::string shelfOrganizationId(AppConfig& config);

// What the location form answers on "Save".
struct LocationFormValues {
    std::string code;
    std::string name;
    std::string description;
    std::optional<std::string> imagePath;
    bool removeImage = false;
};

// The form of a new (no location) or an existing shelf location: code, name, description and
// picture. It only collects values; the page saves them.
class LocationFormDialog : public QDialog {
    Q_OBJECT
public:
    using ChooseImage = std::function<std::optional<QString>(QWidget* parent)>;

    LocationFormDialog(std::optional<nlohmann::ordered_json> location, ChooseImage chooseImage,
                       QWidget* parent = nullptr);

    const std::optional<LocationFormValues>& values() const { return _values; }
    QLineEdit* codeField() const { return _code; }
    QLineEdit* nameField() const { return _name; }
    QPlainTextEdit* descriptionField() const { return _description; }
    QPushButton* pictureButton() const { return _picture; }
    QPushButton* removeButton() const { return _remove; }
    QPushButton* saveButton() const { return _save; }
    // The picture shown, or none while there is no picture to show.
    LocationPictureView* preview() const { return _preview; }

    void choosePicture();
    void removePicture();
    void save();

private:
    void refresh();

    std::optional<nlohmann::ordered_json> _location;
    ChooseImage _chooseImage;
    std::optional<QString> _imagePath;
    bool _removeImage = false;
    std::optional<LocationFormValues> _values;
    QLineEdit* _code = nullptr;
    QLineEdit* _name = nullptr;
    QPlainTextEdit* _description = nullptr;
    QPushButton* _picture = nullptr;
    QPushButton* _remove = nullptr;
    QPushButton* _save = nullptr;
    QWidget* _previewBox = nullptr;
    LocationPictureView* _preview = nullptr;
    QString _previewSource;
};

// Confirms the deletion of one location; accepted only through its confirm button.
class LocationDeleteDialog : public QDialog {
    Q_OBJECT
public:
    LocationDeleteDialog(const QString& title, const QString& message, QWidget* parent = nullptr);
    QPushButton* confirmButton() const { return _confirm; }

private:
    QPushButton* _confirm = nullptr;
};

// Confirms a bulk deletion with a four-digit code typed back (blanks anywhere ignored), then
// runs the deletion off the UI thread while holding the user in the dialog; a failure keeps it
// open with the message, and confirming again retries.
class LocationBulkDeleteDialog : public QDialog {
    Q_OBJECT
public:
    using DeleteAction = std::function<void()>;  // runs on a worker; throws on failure

    LocationBulkDeleteDialog(const QString& subtitle, QString code, DeleteAction action, QWidget* parent = nullptr);

    QLineEdit* codeInput() const { return _input; }
    QPushButton* confirmButton() const { return _confirm; }
    QLabel* errorLabel() const { return _error; }
    QLabel* codeLabel() const { return _codeLabel; }
    bool isBusy() const { return _busy; }
    bool canConfirm() const;
    void confirm();

protected:
    void reject() override;

private:
    void refresh();

    QString _code;
    DeleteAction _action;
    bool _busy = false;
    QLineEdit* _input = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _cancel = nullptr;
    QLabel* _error = nullptr;
    QLabel* _codeLabel = nullptr;
};

}  // namespace shelvora
