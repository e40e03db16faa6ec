#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/models/staff_role.h"
#include "features/staff_roles/domain/staff_role_form_state.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace shelvora {

class PermissionGroupCard;
class PermissionTile;

// What the page's save callback answers: the saved role, or the message to show.
struct StaffRoleSaveResponse {
    std::optional<StaffRole> role;
    std::optional<std::string> message;
};

// The dialog that adds or edits a role: name (required), description, "Role is active" and the
// permission groups as cards of tiles. "Save" is offered only while the input differs from what
// the dialog opened with; it hands the trimmed input to the page's callback and closes with the
// saved role, or shows the answered message and stays open.
class StaffRoleFormDialog : public QDialog {
    Q_OBJECT
public:
    using Reply = std::function<void(StaffRoleSaveResponse)>;
    // Called on the UI thread; answers later (or at once) through the reply.
    using SaveCallback = std::function<void(const staff_roles::StaffRoleFormResult& result, Reply reply)>;

    StaffRoleFormDialog(const std::optional<StaffRole>& role, std::vector<StaffRolePermissionGroup> groups,
                        SaveCallback save, QWidget* parent = nullptr);

    const std::optional<StaffRole>& savedRole() const { return _saved; }
    const staff_roles::StaffRoleFormState& state() const { return _state; }
    bool isSaving() const { return _saving; }
    QString errorText() const;

    QLineEdit* nameField() const { return _name; }
    QPlainTextEdit* descriptionField() const { return _description; }
    QPushButton* activeSwitch() const { return _active; }
    QPushButton* checkAllButton() const { return _checkAll; }
    QPushButton* saveButton() const { return _saveButton; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* closeButton() const { return _close; }
    const std::vector<PermissionGroupCard*>& groupCards() const { return _cards; }
    PermissionGroupCard* groupCard(const std::string& key) const;
    PermissionTile* tile(const std::string& key) const;

    // "Save": nothing without a change; a blank name is refused before the callback.
    void submit();

    // Escape does nothing while a save runs, like the disabled close button and "Cancel".
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A change of the input: the error goes and the buttons follow.
    void inputChanged();
    void showSelection();
    void refreshButtons();
    void setError(const QString& error);
    void fitToWindow();

    staff_roles::StaffRoleFormState _state;
    SaveCallback _save;
    std::optional<StaffRole> _saved;
    bool _saving = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    QLabel* _error = nullptr;
    QLabel* _menuNote = nullptr;  // says which menu rights a section's right ticked with it
    void showMenuTicked(const std::vector<std::string>& keys);
    QLineEdit* _name = nullptr;
    QPlainTextEdit* _description = nullptr;
    QPushButton* _active = nullptr;
    QPushButton* _checkAll = nullptr;
    QPushButton* _saveButton = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _close = nullptr;
    QScrollArea* _scroll = nullptr;
    std::vector<PermissionGroupCard*> _cards;
};

}  // namespace shelvora
