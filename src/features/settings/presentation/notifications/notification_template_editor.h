#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/app_select_field.h"
#include "features/settings/domain/notification_template_form.h"

class QFrame;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;

namespace shelvora {

class ButtonIconSpinner;
class NotificationManagementPage;
class NotificationManagementService;

// "Edit template" (for a new template too): the fields of the template's channel, the event's
// placeholders, the SMS counter, a preview, "Restore default" for a stored template, a test
// message from the unsaved text, and "Save" while anything differs from the template as opened.
// A save sends the version it opened with, so a colleague's newer save is not overwritten: the
// store's refusal shows in a snack bar and the edits stay. A successful save or restore closes
// the editor and reloads the page, also when the editor was dismissed meanwhile.
class NotificationTemplateEditor : public QDialog {
    Q_OBJECT
public:
    using Map = notification_management::Map;

    // Opens the editor over the page (window-modal) and answers it; it deletes itself on close.
    static NotificationTemplateEditor* open(NotificationManagementPage& page, const Map& notificationTemplate);

    NotificationTemplateEditor(NotificationManagementPage& page, Map notificationTemplate, QWidget* parent = nullptr);
    ~NotificationTemplateEditor() override;

    notification_management::TemplateFormValues values() const;
    bool isDirty() const;
    bool isBusy() const { return _busy; }
    bool isPreviewShown() const { return _previewShown; }
    const Map& editedTemplate() const { return _template; }

    void save();
    void preview();
    // Asks first; restores only on "Restore".
    void restoreDefault();
    void sendTest();
    void insertPlaceholder(const std::string& variable);

    // Test hooks.
    QLineEdit* nameField() const { return _name; }
    AppSelectField<std::string>* statusField() const { return _status; }
    QPlainTextEdit* descriptionField() const { return _description; }
    QLineEdit* subjectField() const { return _subject; }
    QLineEdit* actionLinkField() const { return _actionUrl; }
    QPlainTextEdit* messageField() const { return _message; }
    const std::vector<QPushButton*>& placeholderChips() const { return _chips; }
    QLabel* counter() const { return _counter; }
    QLineEdit* testRecipientField() const { return _testRecipient; }
    QPushButton* sendTestButton() const { return _sendTest; }
    QPushButton* previewButton() const { return _preview; }
    QPushButton* restoreButton() const { return _restore; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* saveButton() const { return _save; }
    QFrame* previewBox() const { return _previewBox; }
    QString previewSubjectText() const;
    QString previewBodyText() const;
    QMessageBox* restoreConfirmation() const;

private:
    using Write = std::function<Map(NotificationManagementService&, const std::string&)>;

    void build();
    // Runs a save or restore; on success closes the editor and reloads the page.
    void writeAndClose(Write write);
    void refresh();
    void setBusy(bool busy);
    void showPreview();
    std::string channel() const;

    QPointer<NotificationManagementPage> _page;
    Map _template;
    std::vector<std::string> _variables;
    bool _busy = false;
    bool _previewShown = false;
    std::optional<Map> _previewResult;

    QLineEdit* _name = nullptr;
    AppSelectField<std::string>* _status = nullptr;
    QPlainTextEdit* _description = nullptr;
    QLineEdit* _subject = nullptr;
    QLineEdit* _actionUrl = nullptr;
    QPlainTextEdit* _message = nullptr;
    std::vector<QPushButton*> _chips;
    QLabel* _counter = nullptr;
    QLineEdit* _testRecipient = nullptr;
    QPushButton* _sendTest = nullptr;
    QFrame* _previewBox = nullptr;
    QLabel* _previewSubject = nullptr;
    QLabel* _previewBody = nullptr;
    QPushButton* _preview = nullptr;
    QPushButton* _restore = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _save = nullptr;
    std::unique_ptr<ButtonIconSpinner> _saveSpinner;
    QPointer<QMessageBox> _confirmation;
};

}  // namespace shelvora
