#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QGridLayout;
class QLineEdit;

namespace shelvora {

template <typename T>
class AppSelectField;
class MaterialEditorTextField;

// The general tab: name, description, icon, record type, nature, format, workflow and whether the
// type is shown in cataloguing. The texts are typed into the editor's own fields; the choices go up
// through the callbacks. Configure-only locks the name, record type, nature and format.
class MaterialTypeGeneralTab : public QWidget {
    Q_OBJECT
public:
    struct Values {
        std::string name;
        std::string description;
        std::string format;
        std::string workflow;
        std::string iconKey;
        std::string nature;
        std::string recordFlow;
        bool showInCataloging = false;
        bool configureOnly = false;
        bool compact = false;
    };
    struct Callbacks {
        std::function<void(const std::string&)> onNature;
        std::function<void(const std::string&)> onRecordFlow;
        std::function<void(const std::string&)> onIcon;
        std::function<void(bool)> onShowInCataloging;
        // A text field was edited: 0 name, 1 description, 2 format, 3 workflow.
        std::function<void(int field, const std::string& text)> onText;
    };

    MaterialTypeGeneralTab(const Values& values, Callbacks callbacks, QWidget* parent = nullptr);

    // Shows the choices (texts already typed stay as they are).
    void setValues(const Values& values);

    QLineEdit* nameEdit() const;
    QLineEdit* descriptionEdit() const;
    QLineEdit* formatEdit() const;
    QLineEdit* workflowEdit() const;
    AppSelectField<std::string>* iconSelect() const { return _icon; }
    AppSelectField<std::string>* recordTypeSelect() const { return _recordType; }
    AppSelectField<std::string>* natureSelect() const { return _nature; }
    QCheckBox* showInCatalogingCheck() const { return _show; }

private:
    void layOut(bool compact);

    Callbacks _callbacks;
    bool _compact = false;
    QGridLayout* _grid = nullptr;
    MaterialEditorTextField* _name = nullptr;
    MaterialEditorTextField* _description = nullptr;
    MaterialEditorTextField* _format = nullptr;
    MaterialEditorTextField* _workflow = nullptr;
    AppSelectField<std::string>* _icon = nullptr;
    AppSelectField<std::string>* _recordType = nullptr;
    AppSelectField<std::string>* _nature = nullptr;
    QCheckBox* _show = nullptr;
};

}  // namespace shelvora
