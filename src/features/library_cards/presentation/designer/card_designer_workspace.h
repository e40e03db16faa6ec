#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/localization/app_language.h"
#include "features/library_cards/domain/card_binding_fields.h"
#include "features/library_cards/domain/card_designer_state.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;

namespace shelvora {

class BarcodeEncoder;
class CardDesignerCanvas;
class CardDesignerInspector;
struct LibraryCardDesignerTexts;

struct CardDesignerWorkspaceActions {
    // Runs an edit on the dialog's state and redraws everything.
    std::function<void(const std::function<void(library_cards::CardDesignerState&)>&)> edit;
    std::function<void()> addStaticImage;
    std::function<void()> replaceStaticImage;
};

// The Design tab: Tools, the canvas pane (Front/Back switch, zoom and aid toolbars, canvas) and the
// Inspector; side by side from 980 px, stacked in a scrolling column below.
class CardDesignerWorkspace final : public QWidget {
    Q_OBJECT
public:
    CardDesignerWorkspace(AppLanguage language, std::shared_ptr<const BarcodeEncoder> encoder,
                          std::vector<library_cards::LibraryCardDataField> dataFields,
                          CardDesignerWorkspaceActions actions, QWidget* parent = nullptr);
    void showState(const library_cards::CardDesignerState& state);
    CardDesignerCanvas* canvas() const { return _canvas; }
    CardDesignerInspector* inspector() const { return _inspector; }
    QPushButton* toolButton(const std::string& type) const;
    bool sideBySide() const { return _sideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* panel(const QString& title, QWidget* parent);
    void arrange();

    const LibraryCardDesignerTexts& _texts;
    CardDesignerWorkspaceActions _actions;
    QScrollArea* _scroll;
    QWidget* _content;
    QBoxLayout* _row;
    QWidget* _tools;
    QWidget* _canvasPane;
    QWidget* _inspectorPane;
    QScrollArea* _canvasScroll;
    CardDesignerCanvas* _canvas;
    CardDesignerInspector* _inspector;
    std::vector<std::pair<std::string, QPushButton*>> _toolButtons;
    QWidget* _sideSwitch;
    QPushButton* _front;
    QPushButton* _back;
    QSlider* _zoomSlider;
    QLabel* _zoomText;
    QPushButton* _grid;
    QPushButton* _rulers;
    QPushButton* _safety;
    QComboBox* _snap;
    bool _sideBySide = true;
    bool _arranged = false;
};

}  // namespace shelvora
