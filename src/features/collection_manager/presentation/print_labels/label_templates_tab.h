#pragma once

#include <QFrame>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/print_labels/label_value_readers.h"

class QBoxLayout;
class QPushButton;

namespace shelvora {

class LabelManagerTable;

// "Label Templates": the Active/Archived switch, Import and New Template, the table of the
// visible templates with their marks and menus, and the preview of one template. It keeps no
// state: the page hands it its rows, filter, selection and busy flag and redraws it.
class LabelTemplatesTab : public QFrame {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    struct View {
        std::vector<Json> templates;
        std::string filter = "active";
        std::optional<std::string> selectedId;
        bool busy = false;
        // "print_labels.create" (new, copies, import, duplicate) and ".update" (edit, default,
        // archive, restore); entries the user may not use are left out, buttons disabled.
        bool canCreate = true;
        bool canUpdate = true;
    };
    struct Actions {
        std::function<void(const std::string& filter)> setFilter;
        std::function<void(const Json&)> choose;
        std::function<void(const Json&)> copyAndModify;
        std::function<void(const Json&)> edit;
        std::function<void(const Json&)> duplicate;
        std::function<void(const Json&)> setDefault;
        std::function<void(const Json&)> archive;
        std::function<void(const Json&)> restore;
        std::function<void(const Json&)> exportFile;
        std::function<void()> importFile;
    };

    LabelTemplatesTab(View view, Actions actions, QWidget* parent = nullptr);

    LabelManagerTable* table() const { return _table; }
    QPushButton* importButton() const { return _import; }
    QPushButton* newTemplateButton() const { return _new; }
    QPushButton* filterButton(const std::string& filter) const;
    // The template the preview shows.
    const Json& previewed() const { return _previewed; }
    const std::vector<Json>& visibleRows() const { return _visible; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildManager();
    QWidget* buildPreview();
    View _view;
    Actions _actions;
    std::vector<Json> _visible;
    Json _previewed;
    QBoxLayout* _split = nullptr;
    LabelManagerTable* _table = nullptr;
    QPushButton* _import = nullptr;
    QPushButton* _new = nullptr;
    QPushButton* _active = nullptr;
    QPushButton* _archived = nullptr;
};

}  // namespace shelvora
