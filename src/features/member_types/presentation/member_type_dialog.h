#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "core/widgets/app_select_field.h"
#include "features/member_types/domain/member_type_editor_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QComboBox;
class QWidget;

namespace shelvora {

class CatalogueEditorTabs;

// The member type editor: general details, the data fields and the custom fields. It calls no
// service: "Save" hands the built type to `save`, which answers the stored type or an error text
// later through `saveFinished`.
class MemberTypeDialog : public QDialog {
    Q_OBJECT
public:
    using SaveAction = std::function<void(const MemberType&)>;

    MemberTypeDialog(MemberTypeEditorState state, SaveAction save, QWidget* parent = nullptr);

    void setSaveAction(SaveAction save) { _save = std::move(save); }
    // The page's answer to the save action.
    void saveFinished(const std::optional<MemberType>& saved, const QString& error);
    const std::optional<MemberType>& savedType() const { return _saved; }
    const MemberTypeEditorState& state() const { return _state; }

    CatalogueEditorTabs* tabs() const { return _tabs; }
    QPushButton* saveButton() const { return _saveButton; }
    QLineEdit* nameField() const { return _name; }
    QLineEdit* codeField() const { return _code; }
    QLineEdit* passwordField() const { return _password; }
    QLabel* errorLabel() const { return _error; }

private:
    void submit();
    void refreshButtons();
    void rebuildFields();
    QWidget* dataFieldRow(const MemberTypeField& field);
    QWidget* customFieldRow(const MemberTypeField& field, bool first, bool last);

    MemberTypeEditorState _state;
    SaveAction _save;
    bool _saving = false;
    std::optional<MemberType> _saved;
    QLineEdit* _name = nullptr;
    QLineEdit* _code = nullptr;
    QLineEdit* _description = nullptr;
    QLineEdit* _password = nullptr;
    QComboBox* _status = nullptr;
    AppSelectField<std::string>* _template = nullptr;
    QPushButton* _closeButton = nullptr;
    CatalogueEditorTabs* _tabs = nullptr;
    QWidget* _dataTab = nullptr;
    int _dataColumns = 2;
    QWidget* _customTab = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _saveButton = nullptr;
    QPushButton* _cancelButton = nullptr;
};

}  // namespace shelvora
