#pragma once

#include <QDialog>
#include <QPointer>

#include <optional>
#include <string>

#include "features/collection_manager/domain/material_type_editor_result.h"
#include "features/collection_manager/domain/material_type_editor_state.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

template <typename T>
class AppSelectField;
class DialogKeyboardScope;
class MaterialFieldsEditorTab;
class MaterialTabDisabledNotice;
class MaterialTabSettingHeader;
class MaterialTypeBehaviorsTab;
class MaterialTypeCatalogingTab;
class MaterialTypeCategoryTab;
class MaterialTypeEditorTabBar;
class MaterialTypeGeneralTab;

// The material type editor: adds a type, edits a custom one, configures a built-in or starts a
// copy. It keeps a working copy (MaterialTypeEditorState) that seven tabs change, offers Save
// while something differs from where it started, checks the name and the category rows on Save
// and closes with the result; Cancel and Close answer nothing. It touches no store.
class MaterialTypeEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit MaterialTypeEditorDialog(MaterialTypeEditorRequest request, QWidget* parent = nullptr);
    ~MaterialTypeEditorDialog() override;

    // The value Save closed with; none after Cancel or Close.
    const std::optional<MaterialTypeEditorResult>& result() const { return _result; }
    const MaterialTypeEditorState& state() const { return _state; }

    void selectTab(const std::string& key);
    void save();

    QLabel* titleLabel() const { return _title; }
    QLabel* errorLabel() const { return _error; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    QToolButton* closeButton() const { return _close; }
    MaterialTypeEditorTabBar* tabBar() const { return _tabs; }
    // The views of the active tab (null when another tab is shown).
    MaterialTypeGeneralTab* generalTab() const;
    MaterialFieldsEditorTab* fieldsTab() const;
    MaterialTabSettingHeader* classificationHeader() const;
    AppSelectField<std::string>* copyTrackingSelect() const;
    MaterialTabDisabledNotice* countOnlyNotice() const;
    MaterialTypeCategoryTab* categoryTab() const;
    MaterialTypeCatalogingTab* catalogingTab() const;
    MaterialTypeBehaviorsTab* behaviorsTab() const;
    // Whether the footer's message stands above its buttons.
    bool footerStacked() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFrame();
    void fitToWindow();
    void buildActiveTab();
    // A view built while the dialog is shown appears at once (not on the next event loop pass).
    void showActiveTab();
    void refreshActiveTab();
    void changed();
    void textEdited(int field, const std::string& text);
    void refreshFooter();
    bool compact() const;

    MaterialTypeEditorState _state;
    std::optional<MaterialTypeEditorResult> _result;
    QLabel* _title = nullptr;
    QToolButton* _close = nullptr;
    QScrollArea* _scroll = nullptr;
    MaterialTypeEditorTabBar* _tabs = nullptr;
    QVBoxLayout* _tabHost = nullptr;
    QWidget* _footer = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _cancel = nullptr;
    DialogKeyboardScope* _keys = nullptr;
    QPointer<QWidget> _view;
    bool _viewCountOnly = false;
    QPointer<MaterialTypeGeneralTab> _general;
    QPointer<MaterialFieldsEditorTab> _fields;
    QPointer<MaterialTabSettingHeader> _classificationHeader;
    QPointer<AppSelectField<std::string>> _copyTracking;
    QPointer<MaterialTabDisabledNotice> _countOnlyNotice;
    QPointer<MaterialTypeCategoryTab> _category;
    QPointer<MaterialTypeCatalogingTab> _cataloging;
    QPointer<MaterialTypeBehaviorsTab> _behaviors;
};

}  // namespace shelvora
