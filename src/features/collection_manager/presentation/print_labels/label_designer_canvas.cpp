#include "features/collection_manager/presentation/print_labels/label_designer_canvas.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "features/collection_manager/domain/print_labels/label_designer_texts.h"
#include "core/domain/print_labels/label_element_values.h"
#include "core/domain/print_labels/label_template.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"
#include "features/collection_manager/presentation/print_labels/label_designer_style.h"
#include "features/collection_manager/presentation/print_labels/label_preview.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"

namespace shelvora {
namespace {

using print_labels::Json;

constexpr int kCanvasPad = 28;  // room around the label for its shadow
constexpr double kGripSide = 14;
const QColor kInk = QColor(0x0F, 0x17, 0x2A);

QColor inkAt(double opacity) {
    QColor colour = kInk;
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// The look of an element apart from where it stands, as the key of its drawn pixmap.
QString drawnElementKey(const Json& element, double zoom) {
    Json look = element;
    look.erase("x");
    look.erase("y");
    look.erase("id");
    return QString::number(zoom) + QLatin1Char('|') + QString::fromStdString(look.dump());
}

}  // namespace

LabelDesignerSurface::LabelDesignerSurface(LabelDesignerActions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
    setFocusPolicy(Qt::StrongFocus);
    setLayoutDirection(Qt::LeftToRight);
    setAccessibleName(designerText(designerTexts().canvasName));
    setMouseTracking(false);
    _sampleRow = print_labels::previewSampleForMode(print_labels::builtInPreviewSamples(), "ideal");
}

void LabelDesignerSurface::setView(const LabelDesignerView& view) {
    _view = view;
    const Json& canvas = _view.labelTemplate.value("canvas", Json::object());
    _widthMm = print_labels::labelDisplaySideMm(print_labels::lenientDoubleAt(canvas, "width_mm", 50));
    _heightMm = print_labels::labelDisplaySideMm(print_labels::lenientDoubleAt(canvas, "height_mm", 25));
    _safeMarginMm = print_labels::lenientDoubleAt(canvas, "safe_margin_mm", 2);
    _elements.clear();
    const Json& design = _view.labelTemplate.value("design", Json::object());
    if (design.contains("elements") && design["elements"].is_array()) {
        for (const Json& element : design["elements"]) {
            if (element.is_object()) _elements.push_back(element);
        }
    }
    if (_drawn.size() > 400) _drawn.clear();
    relayout();
    update();
}

void LabelDesignerSurface::setRoom(QSize room) {
    _room = room;
    relayout();
}

void LabelDesignerSurface::relayout() {
    const QSizeF label = labelPixels();
    const QSize wanted(std::max(_room.width(), static_cast<int>(std::ceil(label.width())) + 2 * kCanvasPad),
                       std::max(_room.height(), static_cast<int>(std::ceil(label.height())) + 2 * kCanvasPad));
    if (size() != wanted) resize(wanted);
}

QSizeF LabelDesignerSurface::labelPixels() const { return {_widthMm * _view.zoom, _heightMm * _view.zoom}; }

QRectF LabelDesignerSurface::labelRect() const {
    const QSizeF label = labelPixels();
    return {std::round((width() - label.width()) / 2), std::round((height() - label.height()) / 2), label.width(),
            label.height()};
}

QRectF LabelDesignerSurface::handleRect(int index) const {
    if (index < 0 || index >= static_cast<int>(_elements.size())) return {};
    return LabelElementPreview::boxOf(_elements[index], _view.zoom).translated(labelRect().topLeft());
}

QRectF LabelDesignerSurface::gripRect(int index) const {
    const QRectF handle = handleRect(index);
    if (handle.isNull()) return {};
    return {handle.right() - kGripSide / 2, handle.bottom() - kGripSide / 2, kGripSide, kGripSide};
}

void LabelDesignerSurface::paintGrid(QPainter& painter, const QRectF& label) const {
    const double spacing = print_labels::labelGridSpacingPx(_view.zoom, _view.snapStep);
    QVector<QLineF> lines;
    lines.reserve(static_cast<int>(label.width() / spacing + label.height() / spacing) + 2);
    for (double x = 0; x <= label.width() + 1e-9; x += spacing) {
        lines.push_back(QLineF(label.left() + x, label.top(), label.left() + x, label.bottom()));
    }
    for (double y = 0; y <= label.height() + 1e-9; y += spacing) {
        lines.push_back(QLineF(label.left(), label.top() + y, label.right(), label.top() + y));
    }
    painter.setPen(QPen(inkAt(0.12), 1));
    painter.drawLines(lines);
}

void LabelDesignerSurface::paintRulers(QPainter& painter, const QRectF& label) const {
    QFont font = AppTheme::textFont(8);
    font.setPixelSize(8);
    painter.setFont(font);
    const double zoom = _view.zoom;
    for (const auto& tick : print_labels::labelRulerTicks(_widthMm)) {
        const double x = label.left() + tick.mm * zoom;
        painter.setPen(QPen(inkAt(0.4), 1));
        painter.drawLine(QPointF(x, label.top()), QPointF(x, label.top() + (tick.major ? 12 : 7)));
        if (tick.major) {
            painter.setPen(inkAt(0.6));
            painter.drawText(QRectF(x + 2, label.top() + 3, 40, 10), Qt::AlignLeft | Qt::AlignTop, QString::number(tick.mm));
        }
    }
    for (const auto& tick : print_labels::labelRulerTicks(_heightMm)) {
        const double y = label.top() + tick.mm * zoom;
        painter.setPen(QPen(inkAt(0.4), 1));
        painter.drawLine(QPointF(label.left(), y), QPointF(label.left() + (tick.major ? 12 : 7), y));
        if (tick.major && tick.mm > 0) {
            painter.setPen(inkAt(0.6));
            painter.drawText(QRectF(label.left() + 3, y + 2, 40, 10), Qt::AlignLeft | Qt::AlignTop, QString::number(tick.mm));
        }
    }
}

void LabelDesignerSurface::paintSafeArea(QPainter& painter, const QRectF& label) const {
    const double inset = _safeMarginMm * _view.zoom;
    if (!(inset > 0)) return;
    painter.setPen(QPen(QColor::fromRgb(print_labels_style::kAccent), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(label.left() + inset, label.top() + inset, std::max(0.0, label.width() - 2 * inset),
                            std::max(0.0, label.height() - 2 * inset)));
}

void LabelDesignerSurface::paintAids(QPainter& painter, const QRectF& label) {
    if (!_view.showGrid && !_view.showRulers && !_view.showSafeArea) return;
    // Drawn once per zoom, snap, size and margin: a drag only moves elements over them.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6%7%8")
                            .arg(_view.zoom)
                            .arg(_view.snapStep)
                            .arg(_widthMm)
                            .arg(_heightMm)
                            .arg(_safeMarginMm)
                            .arg(_view.showGrid)
                            .arg(_view.showRulers)
                            .arg(_view.showSafeArea);
    if (key != _aidsKey) {
        const double ratio = devicePixelRatioF();
        constexpr int kAidsOverhang = 24;  // ruler numbers past the label's end
        const QSizeF size(label.width() + kAidsOverhang, label.height() + kAidsOverhang);
        _aids = QPixmap(QSize(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio))));
        _aids.setDevicePixelRatio(ratio);
        _aids.fill(Qt::transparent);
        QPainter aids(&_aids);
        const QRectF local(QPointF(0, 0), label.size());
        if (_view.showGrid) paintGrid(aids, local);
        aids.setRenderHint(QPainter::Antialiasing);
        if (_view.showRulers) paintRulers(aids, local);
        if (_view.showSafeArea) paintSafeArea(aids, local);
        aids.end();
        _aidsKey = key;
    }
    painter.drawPixmap(label.topLeft(), _aids);
}

void LabelDesignerSurface::paintElement(QPainter& painter, const QRectF& label, const Json& element) {
    const QRectF box = LabelElementPreview::boxOf(element, _view.zoom).translated(label.topLeft());
    if (box.width() <= 0 || box.height() <= 0) return;
    const double ratio = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(box.width() * ratio)), static_cast<int>(std::ceil(box.height() * ratio)));
    if (static_cast<qint64>(pixels.width()) * pixels.height() > 4'000'000) {
        LabelElementPreview::paint(painter, box, _sampleRow, element, _view.zoom);
        return;
    }
    const QString key = drawnElementKey(element, _view.zoom);
    auto found = _drawn.find(key);
    if (found == _drawn.end()) {
        QPixmap pixmap(pixels);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter inner(&pixmap);
        inner.setRenderHint(QPainter::Antialiasing);
        LabelElementPreview::paint(inner, QRectF(QPointF(0, 0), box.size()), _sampleRow, element, _view.zoom);
        inner.end();
        found = _drawn.insert(key, pixmap);
    }
    painter.drawPixmap(QPointF(std::round(box.left()), std::round(box.top())), *found);
}

void LabelDesignerSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF label = labelRect();
    // A soft shadow under the white label.
    for (int i = 1; i <= 4; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(label.adjusted(-i, -i + 3, i, i + 3), 2 + i, 2 + i);
    }
    painter.fillRect(label, Qt::white);
    paintAids(painter, label);
    painter.save();
    painter.setClipRect(label);
    for (const Json& element : _elements) paintElement(painter, label, element);
    painter.restore();
    painter.setPen(QPen(inkAt(0.55), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(label.adjusted(-0.5, -0.5, 0.5, 0.5));
    // Handles: a 2 px accent frame and the grip on the selected element.
    if (_view.selected && *_view.selected >= 0 && *_view.selected < static_cast<int>(_elements.size())) {
        const QColor accent = QColor::fromRgb(print_labels_style::kAccent);
        painter.setPen(QPen(accent, 2));
        painter.drawRect(handleRect(*_view.selected).adjusted(-1, -1, 1, 1));
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(accent);
        painter.drawEllipse(gripRect(*_view.selected).adjusted(1, 1, -1, -1));
    }
}

void LabelDesignerSurface::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    int hit = -1;
    bool onGrip = false;
    if (_view.selected && gripRect(*_view.selected).contains(at)) {
        hit = *_view.selected;
        onGrip = true;
    } else {
        for (int i = static_cast<int>(_elements.size()) - 1; i >= 0; --i) {
            if (handleRect(i).contains(at)) {
                hit = i;
                break;
            }
        }
    }
    if (hit < 0) return;
    _drag = Drag{hit, onGrip, at, print_labels::labelDragStartOf(_elements[hit])};
    if (_actions.select) _actions.select(hit);
}

void LabelDesignerSurface::mouseMoveEvent(QMouseEvent* event) {
    if (!_drag || !(event->buttons() & Qt::LeftButton) || !(_view.zoom > 0)) return;
    const QPointF moved = event->position() - _drag->from;
    if (_actions.drag) {
        _actions.drag(_drag->index, print_labels::labelDragPatch(_drag->start, moved.x() / _view.zoom,
                                                                 moved.y() / _view.zoom, _drag->resize));
    }
}

void LabelDesignerSurface::mouseReleaseEvent(QMouseEvent*) { _drag.reset(); }

void LabelDesignerSurface::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event)) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool LabelDesignerSurface::handleKey(QKeyEvent* event) {
    const auto modifiers = event->modifiers();
    const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(modifiers & Qt::AltModifier);
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool selected = _view.selected.has_value();
    const int key = event->key();
    if (command) {
        if (key == Qt::Key_Equal || key == Qt::Key_Plus) {
            if (_actions.setZoom) _actions.setZoom(print_labels::steppedLabelZoom(_view.zoom, 1));
            return true;
        }
        if (key == Qt::Key_Minus) {
            if (_actions.setZoom) _actions.setZoom(print_labels::steppedLabelZoom(_view.zoom, -1));
            return true;
        }
        if (!selected) return false;
        if (key == Qt::Key_D) {
            if (_actions.duplicateSelected) _actions.duplicateSelected();
            return true;
        }
        // Shift turns "]" into "}" on most layouts; both count.
        if (key == Qt::Key_BracketRight || key == Qt::Key_BraceRight) {
            if (_actions.restackSelected) _actions.restackSelected(shift ? "front" : "forward");
            return true;
        }
        if (key == Qt::Key_BracketLeft || key == Qt::Key_BraceLeft) {
            if (_actions.restackSelected) _actions.restackSelected(shift ? "back" : "backward");
            return true;
        }
        return false;
    }
    if (!selected) return false;
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        if (_actions.removeSelected) _actions.removeSelected();
        return true;
    }
    const double step = print_labels::labelArrowStep(_view.snapStep, shift);
    double dx = 0;
    double dy = 0;
    switch (key) {
        case Qt::Key_Left: dx = -step; break;
        case Qt::Key_Right: dx = step; break;
        case Qt::Key_Up: dy = -step; break;
        case Qt::Key_Down: dy = step; break;
        default: return false;
    }
    if (_actions.move) _actions.move(*_view.selected, dx, dy);
    return true;
}

LabelDesignerCanvas::LabelDesignerCanvas(LabelDesignerActions actions, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("labelDesignerCanvas"));
    setLayoutDirection(Qt::LeftToRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setMinimumHeight(200);
    const bool dark = AppTheme::isDarkActive();
    setStyleSheet(QStringLiteral("QScrollArea#labelDesignerCanvas { background: %1; border: 1px solid %2; border-radius: 16px; }"
                                 "QScrollArea#labelDesignerCanvas > QWidget > QWidget { background: transparent; }")
                      .arg(QColor::fromRgb(dark ? 0xFF0F172A : 0xFFF1F5F9).name(),
                           print_labels_style::softBorderColor().name(QColor::HexArgb)));
    viewport()->setAutoFillBackground(false);
    setViewportMargins(16, 16, 16, 16);
    _surface = new LabelDesignerSurface(std::move(actions));
    setWidget(_surface);
    setFocusProxy(_surface);
}

void LabelDesignerCanvas::setView(const LabelDesignerView& view) {
    const bool changedSelection = view.selected && view.selected != _lastSelected;
    _lastSelected = view.selected;
    _surface->setView(view);
    if (changedSelection) {
        // One frame later, so the keys act at once after choosing an element in the inspector.
        QTimer::singleShot(0, _surface, [surface = _surface] {
            if (surface->isVisible()) surface->setFocus(Qt::OtherFocusReason);
        });
    }
}

void LabelDesignerCanvas::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    _surface->setRoom(viewport()->size());
}

void LabelDesignerCanvas::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    _surface->setRoom(viewport()->size());
    if (!_focusedOnce) {
        _focusedOnce = true;
        _surface->setFocus(Qt::OtherFocusReason);
    }
}

LabelDesignerCanvasPanel::LabelDesignerCanvasPanel(LabelDesignerActions actions, QWidget* parent)
    : QFrame(parent), _actions(actions) {
    setObjectName(QStringLiteral("labelDesignerCanvasPanel"));
    setAccessibleName(QStringLiteral("Print label canvas panel"));
    print_labels_style::decorateCard(this);
    const auto& texts = designerTexts();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(designerIconBox(DesignerIcon::Label, this));
    header->addWidget(print_labels_style::titleLabel(designerText(texts.printLabel), 18, this));
    header->addWidget(designerChip(designerText(texts.frontOnly), this));
    header->addStretch(1);
    column->addLayout(header);
    column->addSpacing(10);

    auto* barArea = new QScrollArea(this);
    barArea->setFrameShape(QFrame::NoFrame);
    barArea->setWidgetResizable(true);
    barArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    barArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto toggle = [&](std::string_view text, std::function<void(bool)> action) {
        auto* button = designerToggleChip(designerText(text), bar);
        connect(button, &QPushButton::clicked, this, [action = std::move(action)](bool on) {
            if (action) action(on);
        });
        row->addWidget(button);
        return button;
    };
    _grid = toggle(texts.grid, _actions.setGrid);
    _rulers = toggle(texts.rulers, _actions.setRulers);
    _safe = toggle(texts.safeArea, _actions.setSafeArea);
    AppSelectFieldOptions snapOptions;
    snapOptions.label = designerText(texts.snap);
    snapOptions.dense = true;
    std::vector<AppSelectItem<double>> snaps{{0, designerText(texts.snapOff)},
                                             {0.5, QStringLiteral("0.5 mm")},
                                             {1, QStringLiteral("1 mm")},
                                             {2, QStringLiteral("2 mm")},
                                             {5, QStringLiteral("5 mm")}};
    _snap = new AppSelectField<double>(snapOptions, snaps, 1.0,
                                       [this](std::optional<double> step) {
                                           if (_actions.setSnap) _actions.setSnap(step.value_or(_view.snapStep));
                                       },
                                       bar);
    _snap->setFixedWidth(170);
    row->addWidget(_snap);
    _zoomOut = designerIconButton(DesignerIcon::ZoomOut, designerText(texts.zoomOut), bar);
    _zoomText = new QLabel(bar);
    _zoomText->setMinimumWidth(44);
    _zoomText->setAlignment(Qt::AlignCenter);
    _zoomText->setFont(AppTheme::textFont(13, QFont::Bold));
    _zoomIn = designerIconButton(DesignerIcon::ZoomIn, designerText(texts.zoomIn), bar);
    connect(_zoomOut, &QPushButton::clicked, this, [this] {
        if (_actions.setZoom) _actions.setZoom(print_labels::steppedLabelZoom(_view.zoom, -1));
    });
    connect(_zoomIn, &QPushButton::clicked, this, [this] {
        if (_actions.setZoom) _actions.setZoom(print_labels::steppedLabelZoom(_view.zoom, 1));
    });
    row->addWidget(_zoomOut);
    row->addWidget(_zoomText);
    row->addWidget(_zoomIn);
    row->addStretch(1);
    barArea->setWidget(bar);
    barArea->setFixedHeight(bar->sizeHint().height() + 14);  // room for the scroll bar
    // Starts at its end, where the zoom stands.
    QTimer::singleShot(0, barArea, [barArea] { barArea->horizontalScrollBar()->setValue(barArea->horizontalScrollBar()->maximum()); });
    column->addWidget(barArea);
    column->addSpacing(12);

    _canvas = new LabelDesignerCanvas(std::move(actions), this);
    column->addWidget(_canvas, 1);
    setBounded(false);
}

void LabelDesignerCanvasPanel::setBounded(bool bounded) {
    if (bounded) {
        _canvas->setMinimumHeight(200);
        _canvas->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        _canvas->setFixedHeight(360);
    }
}

void LabelDesignerCanvasPanel::setView(const LabelDesignerView& view) {
    _view = view;
    _grid->setChecked(view.showGrid);
    _rulers->setChecked(view.showRulers);
    _safe->setChecked(view.showSafeArea);
    if (_snap->value() != view.snapStep) _snap->setValue(view.snapStep);
    _zoomText->setText(QString::number(print_labels::labelZoomPercent(view.zoom)) + QLatin1Char('%'));
    _canvas->setView(view);
}

}  // namespace shelvora

#include "moc_label_designer_canvas.cpp"
