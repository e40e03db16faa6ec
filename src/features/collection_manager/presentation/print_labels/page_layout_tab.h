#pragma once

#include <QFrame>

#include <functional>
#include <string>
#include <vector>

#include "features/collection_manager/domain/print_labels/page_layout_rows.h"

class QPushButton;

namespace shelvora {

class LabelManagerTable;

// "Page Layout": the stock sheet and roll layouts and the saved layout templates in one table with
// the default marked, Import and Create Page Layout, and each row's actions. No state of its own.
class PageLayoutTab : public QFrame {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    struct View {
        Json currentLayout;
        std::vector<Json> presets;
        Json savedTemplates = Json::array();
        std::string defaultTemplateId;
        bool busy = false;
        // "print_labels.settings": storing actions (create, edit, set default, import, delete).
        bool canManage = true;
    };
    struct Actions {
        std::function<void()> create;
        std::function<void()> importFile;
        std::function<void(const Json&)> use;
        std::function<void(const Json&)> copyAndModify;
        std::function<void(const Json&)> edit;
        std::function<void(const Json&)> setDefault;
        std::function<void(const Json&)> exportFile;
        std::function<void(const Json&)> remove;
    };

    PageLayoutTab(View view, Actions actions, QWidget* parent = nullptr);
    const std::vector<print_labels::LayoutManagerRow>& rows() const { return _rows; }
    LabelManagerTable* table() const { return _table; }
    QPushButton* importButton() const { return _import; }
    QPushButton* createButton() const { return _create; }

private:
    View _view;
    Actions _actions;
    std::vector<print_labels::LayoutManagerRow> _rows;
    LabelManagerTable* _table = nullptr;
    QPushButton* _import = nullptr;
    QPushButton* _create = nullptr;
};

}  // namespace shelvora
