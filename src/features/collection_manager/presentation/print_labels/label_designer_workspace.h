#pragma once

#include <QFrame>

#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/presentation/print_labels/label_designer_actions.h"

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

class LabelDesignerCanvasPanel;
class LabelDesignerInspector;

// The card frame of a designer panel, with an optional heading of icon and title.
class LabelDesignerPanel : public QFrame {
    Q_OBJECT
public:
    LabelDesignerPanel(QWidget* child, const QString& title, int icon, QWidget* parent = nullptr);
};

// The seven tool chips that add elements; the chip of the selected element's kind looks active.
class LabelDesignerTools : public QWidget {
    Q_OBJECT
public:
    // `add` adds an element of the type and answers whether it did.
    LabelDesignerTools(std::function<bool(const std::string& type)> add, QWidget* parent = nullptr);
    void setSelectedType(const std::optional<std::string>& type);
    QPushButton* chip(const QString& name) const;
    const std::string& lastImageTool() const { return _lastImageTool; }
    // Stacked, the chips take their full height instead of scrolling.
    void setNaturalHeight(bool natural);

private:
    void refresh();

    std::function<bool(const std::string&)> _add;
    std::optional<std::string> _selectedType;
    std::string _lastImageTool = "image";
    std::vector<std::pair<QString, QPushButton*>> _chips;
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
};

// The design tab: tools, canvas panel and inspector side by side from 980 px, else stacked in a
// scrolling column.
class LabelDesignerWorkspace : public QWidget {
    Q_OBJECT
public:
    LabelDesignerWorkspace(LabelDesignerActions actions, QWidget* parent = nullptr);
    void setView(const LabelDesignerView& view, const std::vector<print_labels::Json>& elements);
    bool isSideBySide() const { return _sideBySide; }
    LabelDesignerCanvasPanel* canvasPanel() const { return _canvasPanel; }
    LabelDesignerInspector* inspector() const { return _inspector; }
    LabelDesignerTools* tools() const { return _tools; }
    QScrollArea* stackedScroll() const { return _scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);
    bool addAndReveal(const std::string& type);

    LabelDesignerActions _actions;
    LabelDesignerTools* _tools = nullptr;
    LabelDesignerCanvasPanel* _canvasPanel = nullptr;
    LabelDesignerInspector* _inspector = nullptr;
    LabelDesignerPanel* _toolsPanel = nullptr;
    LabelDesignerPanel* _inspectorPanel = nullptr;
    QStackedWidget* _modes = nullptr;
    QWidget* _wide = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _column = nullptr;
    bool _sideBySide = false;
    bool _arranged = false;
};

}  // namespace shelvora
