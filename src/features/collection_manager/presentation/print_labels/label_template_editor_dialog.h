#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/utils/clock.h"
#include "features/collection_manager/domain/print_labels/label_template_editor_state.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace shelvora {

class ImageCodec;
class LabelDesignerWorkspace;
class LabelTemplateSettingsPanel;

// What the label template editor reaches outside itself; empty entries use the real ones.
struct LabelTemplateEditorServices {
    // The file chosen in the open-file dialog for a label image, or none when cancelled.
    std::function<std::optional<std::string>(QWidget* parent, const QString& title)> pickImage;
    // Reads a chosen image's header (none: Qt's image readers).
    std::shared_ptr<const ImageCodec> imageCodec;
    // The time of new element ids (none: the system clock).
    const Clock* clock = nullptr;
    // Shows an error notification (none: the window's notification).
    std::function<void(QWidget* parent, const QString& message)> showError;
};

// The full-window editor of one label template: "Settings" and "Design" over one working state.
// Saving with a name closes it with the edited template (savedTemplate); closing any other way
// answers nothing. It stores nothing itself.
class LabelTemplateEditorDialog : public QDialog {
    Q_OBJECT
public:
    LabelTemplateEditorDialog(const print_labels::Json& draft, LabelTemplateEditorServices services = {},
                              QWidget* parent = nullptr);
    ~LabelTemplateEditorDialog() override;

    const print_labels::LabelTemplateEditorState& state() const { return _state; }
    const std::optional<print_labels::Json>& savedTemplate() const { return _saved; }
    void showTab(int tab);
    // Does nothing while the trimmed name is empty.
    void save();

    LabelTemplateSettingsPanel* settingsPanel() const { return _settings; }
    LabelDesignerWorkspace* workspace() const { return _workspace; }
    QPushButton* tabButton(int tab) const { return tab == 0 ? _settingsTab : _designTab; }
    QPushButton* saveButton() const { return _save; }
    QToolButton* closeButton() const { return _close; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshTitleBar();
    bool addElement(const std::string& type);
    void replaceImage(int index);
    std::optional<std::string> pickStaticImage();
    SystemTime now() const;

    print_labels::LabelTemplateEditorState _state;
    LabelTemplateEditorServices _services;
    std::optional<print_labels::Json> _saved;
    QStackedWidget* _tabs = nullptr;
    LabelTemplateSettingsPanel* _settings = nullptr;
    LabelDesignerWorkspace* _workspace = nullptr;
    QPushButton* _settingsTab = nullptr;
    QPushButton* _designTab = nullptr;
    QPushButton* _save = nullptr;
    QToolButton* _close = nullptr;
    bool _narrow = false;
};

// Opens the editor over the window of `parent` on a working copy (from labelTemplateDraft) and
// waits; answers the edited template for the caller to store, or nothing when it was closed.
std::optional<print_labels::Json> openLabelTemplateEditor(QWidget* parent, const print_labels::Json& draft,
                                                          LabelTemplateEditorServices services = {});

}  // namespace shelvora
