#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "features/member_types/domain/membership_plan_editor_state.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shelvora {

class CatalogueEditorTabs;

// The plan editor on six tabs. It calls no service: "Save" hands the draft to the save action,
// whose answer comes back through `saveFinished`. Enter does not save it.
class MembershipPlanDialog : public QDialog {
    Q_OBJECT
public:
    using SaveAction = std::function<void(const MembershipPlan&)>;

    MembershipPlanDialog(MembershipPlanEditorState state, QString currencySymbol, QWidget* parent = nullptr);

    void setSaveAction(SaveAction save) { _save = std::move(save); }
    void saveFinished(const std::optional<MembershipPlan>& saved, const QString& error);
    const std::optional<MembershipPlan>& savedPlan() const { return _saved; }
    const MembershipPlanEditorState& state() const { return _state; }

    CatalogueEditorTabs* tabs() const { return _tabs; }
    QPushButton* saveButton() const { return _saveButton; }
    QLabel* errorLabel() const { return _error; }
    QLineEdit* ruleField(const std::string& key) const;
    QPushButton* ruleToggle(const std::string& key) const;
    QPushButton* libraryChip(const std::string& id) const;
    QLineEdit* nameField() const { return _name; }
    QLineEdit* codeField() const { return _code; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* basicTab();
    QWidget* rulesTab(std::string_view groupKey);
    void submit();
    void refresh();

    MembershipPlanEditorState _state;
    QString _currency;
    SaveAction _save;
    bool _saving = false;
    std::optional<MembershipPlan> _saved;
    CatalogueEditorTabs* _tabs = nullptr;
    QLineEdit* _name = nullptr;
    QLineEdit* _code = nullptr;
    QLineEdit* _description = nullptr;
    QComboBox* _status = nullptr;
    std::map<std::string, QLineEdit*> _fields;
    std::map<std::string, QPushButton*> _toggles;
    std::map<std::string, QPushButton*> _chips;
    QLabel* _error = nullptr;
    QPushButton* _saveButton = nullptr;
    QPushButton* _cancelButton = nullptr;
    QPushButton* _closeButton = nullptr;
};

}  // namespace shelvora
