#pragma once

#include <QFrame>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/domain/print_labels/label_designer_rules.h"
#include "features/collection_manager/presentation/print_labels/label_designer_actions.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

class LabelTemplateElementEditor;

// One entry of the element list: the type's icon, the element's name over "Layer n", and a
// "Properties" button.
class LabelInspectorObjectTile : public QFrame {
    Q_OBJECT
public:
    LabelInspectorObjectTile(const print_labels::Json& element, int index, bool selected, QWidget* parent = nullptr);
    QPushButton* propertiesButton() const { return _button; }
    bool isSelectedTile() const { return _selected; }
    QString title() const { return _title; }
    std::function<void()> onTap;
    std::function<void()> onProperties;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPushButton* _button = nullptr;
    bool _selected;
    QString _title;
};

// The inspector: "Elements" lists the elements, "Properties" edits the selected one. Choosing
// in the list keeps the list; a new selection made anywhere else opens the properties.
class LabelDesignerInspector : public QWidget {
    Q_OBJECT
public:
    LabelDesignerInspector(LabelDesignerActions actions, QWidget* parent = nullptr);
    void setState(const std::vector<print_labels::Json>& elements, std::optional<int> selected);
    print_labels::LabelInspectorTab tab() const { return _tabs.tab; }
    void showTab(print_labels::LabelInspectorTab tab);
    const std::string& unit() const { return _unit; }
    std::vector<LabelInspectorObjectTile*> tiles() const { return _tiles; }
    LabelTemplateElementEditor* elementEditor() const { return _editor; }
    QPushButton* tabButton(print_labels::LabelInspectorTab tab) const;
    QString bannerText() const;

private:
    void rebuildList();
    void rebuildProperties();
    void refreshTabs();

    LabelDesignerActions _actions;
    std::vector<print_labels::Json> _elements;
    std::optional<int> _selected;
    print_labels::LabelInspectorTabState _tabs;
    std::string _unit = "mm";
    bool _seenState = false;
    QPushButton* _elementsTab = nullptr;
    QPushButton* _propertiesTab = nullptr;
    QStackedWidget* _pages = nullptr;
    QVBoxLayout* _list = nullptr;
    QVBoxLayout* _properties = nullptr;
    QLabel* _banner = nullptr;
    std::vector<LabelInspectorObjectTile*> _tiles;
    LabelTemplateElementEditor* _editor = nullptr;
    // What the list and the editor were built for, so a drag only refreshes their numbers.
    std::vector<std::string> _listKey;
    std::string _editorKey;
};

}  // namespace shelvora
