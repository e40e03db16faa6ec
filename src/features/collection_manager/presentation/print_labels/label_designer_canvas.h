#pragma once

#include <QFrame>
#include <QHash>
#include <QPixmap>
#include <QScrollArea>

#include <optional>

#include "features/collection_manager/domain/print_labels/label_designer_rules.h"
#include "features/collection_manager/presentation/print_labels/label_designer_actions.h"

class QLabel;
class QPushButton;

namespace shelvora {

template <typename T>
class AppSelectField;

// The label drawn to scale with its grid, rulers, safe-area outline and one handle per element;
// elements are selected, dragged and resized with the pointer and commanded with keys. It
// changes nothing itself: every command goes to the editor's actions. The label and its
// millimetre geometry stay left to right in every language.
class LabelDesignerSurface : public QWidget {
    Q_OBJECT
public:
    LabelDesignerSurface(LabelDesignerActions actions, QWidget* parent = nullptr);
    void setView(const LabelDesignerView& view);
    const LabelDesignerView& view() const { return _view; }
    // The label's box and an element's handle and resize grip, in this widget's pixels.
    QRectF labelRect() const;
    QRectF handleRect(int index) const;
    QRectF gripRect(int index) const;
    QSizeF labelPixels() const;
    void setRoom(QSize room);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void paintGrid(QPainter& painter, const QRectF& label) const;
    void paintRulers(QPainter& painter, const QRectF& label) const;
    void paintSafeArea(QPainter& painter, const QRectF& label) const;
    void paintElement(QPainter& painter, const QRectF& label, const print_labels::Json& element);
    void paintAids(QPainter& painter, const QRectF& label);
    void relayout();

    LabelDesignerActions _actions;
    LabelDesignerView _view;
    std::vector<print_labels::Json> _elements;
    double _widthMm = 50;
    double _heightMm = 25;
    double _safeMarginMm = 2;
    QSize _room;
    // The drag in progress: the element, whether on its grip, where the pointer went down and
    // the element's geometry then.
    struct Drag {
        int index = -1;
        bool resize = false;
        QPointF from;
        print_labels::LabelDragStart start;
    };
    std::optional<Drag> _drag;
    print_labels::Json _sampleRow;
    // Drawn elements by their look and size, so a drag redraws pixmaps instead of symbols.
    QHash<QString, QPixmap> _drawn;
    QPixmap _aids;
    QString _aidsKey;
};

// The scrolling box around the surface: 360 px high unless its panel fixes the height, both scroll
// bars always shown.
class LabelDesignerCanvas : public QScrollArea {
    Q_OBJECT
public:
    LabelDesignerCanvas(LabelDesignerActions actions, QWidget* parent = nullptr);
    void setView(const LabelDesignerView& view);
    LabelDesignerSurface* surface() const { return _surface; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    LabelDesignerSurface* _surface;
    std::optional<int> _lastSelected;
    bool _focusedOnce = false;
};

// The canvas panel: the heading "Print Label" with "Front Only", the aid bar (grid, rulers, safe
// area, snap and zoom) and the canvas.
class LabelDesignerCanvasPanel : public QFrame {
    Q_OBJECT
public:
    LabelDesignerCanvasPanel(LabelDesignerActions actions, QWidget* parent = nullptr);
    void setView(const LabelDesignerView& view);
    LabelDesignerCanvas* canvas() const { return _canvas; }
    QPushButton* gridToggle() const { return _grid; }
    QPushButton* rulersToggle() const { return _rulers; }
    QPushButton* safeAreaToggle() const { return _safe; }
    QPushButton* zoomInButton() const { return _zoomIn; }
    QPushButton* zoomOutButton() const { return _zoomOut; }
    QLabel* zoomLabel() const { return _zoomText; }
    AppSelectField<double>* snapField() const { return _snap; }
    // With a fixed height (side by side) the canvas fills the panel; else it is 360 px high.
    void setBounded(bool bounded);

private:
    LabelDesignerActions _actions;
    LabelDesignerView _view;
    LabelDesignerCanvas* _canvas = nullptr;
    QPushButton* _grid = nullptr;
    QPushButton* _rulers = nullptr;
    QPushButton* _safe = nullptr;
    QPushButton* _zoomIn = nullptr;
    QPushButton* _zoomOut = nullptr;
    QLabel* _zoomText = nullptr;
    AppSelectField<double>* _snap = nullptr;
};

}  // namespace shelvora
