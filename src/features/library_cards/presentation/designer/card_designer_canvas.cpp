#include "features/library_cards/presentation/designer/card_designer_canvas.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPixmap>
#include <QTransform>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/printing/library_card/card_image_cache.h"
#include "core/printing/library_card/card_side_painter.h"
#include "core/printing/library_card/card_text_drawing.h"
#include "core/services/barcode_encoder.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/domain/library_cards/card_element_labels.h"
#include "core/domain/library_cards/card_scan_safety.h"

namespace shelvora {
namespace {

using library_cards::CardElement;
using library_cards::kCardDesignWidth;

constexpr int kUnboundedHeight = 430;
constexpr QRgb kTeal = 0xFF14B8A6;

QColor rgba(library_cards::CardColor color) { return QColor::fromRgba(color); }

bool isZoomKey(int key) { return key == Qt::Key_Equal || key == Qt::Key_Plus || key == Qt::Key_Minus; }

// Where an element's drawing may reach on the canvas: its box turned by its rotation, with room
// for the selection's halo and corner handles.
QRectF paintedArea(const QRectF& box, double rotation) {
    constexpr double kHalo = 8;
    QRectF area = box;
    if (rotation != 0) {
        QTransform turn;
        turn.translate(box.center().x(), box.center().y());
        turn.rotate(rotation);
        turn.translate(-box.center().x(), -box.center().y());
        area = turn.mapRect(box);
    }
    return area.adjusted(-kHalo, -kHalo, kHalo, kHalo);
}

}  // namespace

CardDesignerCanvas::CardDesignerCanvas(std::shared_ptr<const BarcodeEncoder> encoder, AppLanguage language,
                                       CardDesignerCanvasActions actions, QWidget* parent)
    : QWidget(parent),
      _encoder(std::move(encoder)),
      _painter(std::make_unique<card_printing::CardSidePainter>(*_encoder, nullptr,
                                                                card_printing::CardPaintOptions{
                                                                    .language = language, .loadMissingPictures = false})),
      _language(language),
      _actions(std::move(actions)),
      _sample(library_cards::PreviewSample::canonicalFallback(library_cards::PreviewDataMode::Ideal, language)),
      _template(library_cards::CardTemplate::userDefined({}, {})) {
    setObjectName(QStringLiteral("libraryCardCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    // The card and its rulers read left to right whatever the interface language.
    setLayoutDirection(Qt::LeftToRight);
    setAccessibleName(QStringLiteral("Library card canvas"));
}

CardDesignerCanvas::~CardDesignerCanvas() = default;

void CardDesignerCanvas::showState(const library_cards::CardDesignerState& state) {
    const bool newSelection = state.selectedId() && state.selectedId() != _selectedId;
    const std::optional<std::string> previousSelection = _selectedId;
    // A click that only moves the selection redraws the two elements it moves between, not the
    // whole card with its codes and texts.
    const bool onlySelection =
        previousSelection != state.selectedId() && _template == state.draft() && _elements == state.sideElements() &&
        _background == state.sideBackground() && _guides == state.guides() &&
        _zoom == library_cards::clampDesignerZoom(state.zoom()) && _grid == state.showGrid() &&
        _rulers == state.showRulers() && _safety == state.showSafety() && _snapStepMm == state.snapStepMm();
    _template = state.draft();
    _elements = state.sideElements();
    _background = state.sideBackground();
    _selectedId = state.selectedId();
    _guides = state.guides();
    _zoom = library_cards::clampDesignerZoom(state.zoom());
    _grid = state.showGrid();
    _rulers = state.showRulers();
    _safety = state.showSafety();
    _snapStepMm = state.snapStepMm();
    if (_dragElement && !state.selectedElement()) endDrag();
    const QSize card = sizeHint();
    if (minimumSize() != card) {
        setMinimumSize(card);
        updateGeometry();
    }
    if (onlySelection) {
        for (const auto& id : {previousSelection, _selectedId}) {
            const auto element = std::find_if(_elements.begin(), _elements.end(),
                                              [&](const CardElement& e) { return id && e.id == *id; });
            if (element != _elements.end()) {
                update(paintedArea(elementRect(*element), element->rotation).toAlignedRect());
            }
        }
    } else {
        update();
    }
    if (newSelection && !hasFocus()) {
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) setFocus(Qt::OtherFocusReason);
        });
    }
}

QSize CardDesignerCanvas::sizeHint() const {
    const QSizeF card = card_printing::cardSurfaceSize(_template, _zoom);
    return QSize(static_cast<int>(std::ceil(card.width())) + 1, static_cast<int>(std::ceil(card.height())) + 1);
}

QRectF CardDesignerCanvas::elementRect(const CardElement& element) const {
    return QRectF(element.x * _zoom, element.y * _zoom, element.width * _zoom, element.height * _zoom);
}

void CardDesignerCanvas::paintEvent(QPaintEvent* event) {
    const QRegion& dirty = event->region();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QSizeF card = card_printing::cardSurfaceSize(_template, _zoom);
    const double radius = card_printing::cardCornerRadius(_template, _zoom);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), card), radius, radius);
    painter.fillPath(outline, rgba(_background));
    painter.save();
    painter.setClipPath(outline);
    // The grid, rulers and safe area change only with the card, the zoom and the aids: drawn once
    // into a layer, so a drag step repaints only the elements.
    const QString aidsKey = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                                .arg(_template.cardWidthCm).arg(_template.cardHeightCm).arg(_template.safeMargin)
                                .arg(_zoom).arg(_grid).arg(_rulers).arg(_safety).arg(_snapStepMm)
                                .arg(AppTheme::isDarkActive());
    const qreal ratio = devicePixelRatioF();
    if (aidsKey != _aidsKey || _aidsLayer.devicePixelRatio() != ratio) {
        _aidsLayer = QPixmap((card * ratio).toSize() + QSize(1, 1));
        _aidsLayer.setDevicePixelRatio(ratio);
        _aidsLayer.fill(Qt::transparent);
        QPainter layer(&_aidsLayer);
        layer.setRenderHint(QPainter::Antialiasing, true);
        paintAids(layer, card);
        _aidsKey = aidsKey;
    }
    painter.drawPixmap(QPointF(0, 0), _aidsLayer);
    const bool dark = AppTheme::isDarkActive();
    const auto& colours = AppColors::forTheme(dark);
    if (_elements.empty()) {
        QFont font = painter.font();
        font.setWeight(QFont::ExtraBold);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(colours.mutedText));
        painter.drawText(QRectF(QPointF(0, 0), card), Qt::AlignCenter, QString::fromStdString(_template.name));
    }
    painter.setPen(QPen(AppColors::withOpacity(0xFF40C4FF, 0.85), 1));
    for (const auto& guide : _guides) {
        const double at = guide.position * _zoom;
        if (guide.vertical) painter.drawLine(QPointF(at, 0), QPointF(at, card.height()));
        else painter.drawLine(QPointF(0, at), QPointF(card.width(), at));
    }
    for (const CardElement& element : _elements) {
        // Elements outside the area being redrawn would be clipped away whole.
        if (!dirty.intersects(paintedArea(elementRect(element), element.rotation).toAlignedRect())) continue;
        paintElement(painter, element, element.id == _selectedId);
    }
    painter.restore();
    QColor border = rgba(_template.accentColor);
    border.setAlphaF(0.28f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void CardDesignerCanvas::paintAids(QPainter& painter, const QSizeF& card) const {
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    const double widthMm = _template.cardWidthCm * 10;
    const double heightMm = _template.cardHeightCm * 10;
    const auto acrossPx = [&](double mm) { return widthMm > 0 ? mm / widthMm * kCardDesignWidth * _zoom : mm; };
    const auto downPx = [&](double mm) {
        return library_cards::mmToDesignerY(mm, _template.cardWidthCm, _template.cardHeightCm) * _zoom;
    };
    if (_grid && widthMm > 0) {
        const double spacing = library_cards::gridSpacingPx(_snapStepMm, _template, _zoom);
        painter.setPen(QPen(AppColors::withOpacity(kTeal, 0.16), 1));
        for (double x = 0; x <= card.width(); x += spacing) painter.drawLine(QPointF(x, 0), QPointF(x, card.height()));
        for (double y = 0; y <= card.height(); y += spacing) painter.drawLine(QPointF(0, y), QPointF(card.width(), y));
    }
    if (_rulers && widthMm > 0) {
        painter.fillRect(QRectF(0, 0, card.width(), 20), AppColors::withOpacity(colours.surface, 0.74));
        painter.fillRect(QRectF(0, 0, 30, card.height()), AppColors::withOpacity(colours.surface, 0.74));
        const QColor tick = AppColors::withOpacity(colours.mutedText, 0.72);
        painter.setPen(QPen(tick, 1));
        QFont font = painter.font();
        font.setPixelSize(9);
        font.setWeight(QFont::Black);
        painter.setFont(font);
        for (int mm : library_cards::rulerTicksMm(_template.cardWidthCm)) {
            const double x = acrossPx(mm);
            painter.drawLine(QPointF(x, 0), QPointF(x, 20));
            painter.drawText(QPointF(x + 2, 2 + 9), QString::number(mm));
        }
        for (int mm : library_cards::rulerTicksMm(_template.cardHeightCm)) {
            const double y = downPx(mm);
            painter.drawLine(QPointF(0, y), QPointF(30, y));
            painter.drawText(QPointF(2, y + 2 + 9), QString::number(mm));
        }
    }
    if (_safety && widthMm > 0) {
        const auto inset = [&](double mm, QColor colour) {
            const double dx = acrossPx(mm);
            const double dy = downPx(mm);
            if (dx <= 0 && dy <= 0) return;
            const double w = std::max(0.0, card.width() - 2 * dx);
            const double h = std::max(0.0, card.height() - 2 * dy);
            if (w <= 0 || h <= 0) return;
            painter.setPen(QPen(colour, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(dx, dy, w, h));
        };
        inset(1, AppColors::withOpacity(0xFFF44336, 0.78));
        inset(std::max(0.0, _template.safeMargin * 10), AppColors::withOpacity(0xFF43A047, 0.86));
    }
    Q_UNUSED(heightMm);
}

void CardDesignerCanvas::paintElement(QPainter& painter, const CardElement& element, bool selected) {
    const QRectF rect = elementRect(element);
    painter.save();
    painter.translate(rect.center());
    painter.rotate(element.rotation);
    const QRectF local(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height());
    const QRectF box = selected ? local.adjusted(2, 2, -2, -2) : local;
    painter.setOpacity(std::clamp(element.opacity, 0.0, 1.0));
    paintContent(painter, element, box);
    painter.setOpacity(1);
    if (selected) {
        painter.setPen(QPen(AppColors::withOpacity(kTeal, 0.18), 6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(local, 8, 8);
        painter.setPen(QPen(QColor::fromRgb(kTeal), 2));
        painter.drawRoundedRect(local, 8, 8);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(QColor::fromRgb(kTeal));
        for (const QPointF corner : {local.topLeft(), local.topRight(), local.bottomLeft(), local.bottomRight()}) {
            painter.drawRoundedRect(QRectF(corner.x() - 4, corner.y() - 4, 8, 8), 3, 3);
        }
    }
    painter.restore();
}

void CardDesignerCanvas::paintContent(QPainter& painter, const CardElement& element, const QRectF& box) {
    using card_printing::CardPlaceholderIcon;
    const QColor colour = rgba(element.color);
    const auto fill = [&](QColor fallback, double corners) {
        const QColor background = element.backgroundColor ? rgba(*element.backgroundColor) : fallback;
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(box, corners, corners);
    };
    const std::string& type = element.type;
    if (type == "shape") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(box, 6, 6);
    } else if (type == "member_photo") {
        fill(Qt::white, 12);
        card_printing::CardSidePainter::paintPlaceholderIcon(painter, box, CardPlaceholderIcon::MemberPhoto, 26 * _zoom,
                                                             colour);
    } else if (type == "organization_logo") {
        QColor white(Qt::white);
        white.setAlphaF(0.72f);
        fill(white, 10);
        card_printing::CardSidePainter::paintPlaceholderIcon(painter, box, CardPlaceholderIcon::Logo, 28 * _zoom, colour);
    } else if (type == "qr_code") {
        fill(Qt::white, 0);
        _painter->paintQrCode(painter, box, library_cards::resolvePreviewBinding(element.value, _sample), colour);
    } else if (type == "barcode") {
        fill(Qt::white, 0);
        const std::string data = library_cards::resolvePreviewBinding(element.value, _sample);
        _painter->paintBarcode(painter, box, library_cards::normalizedBarcodeData(data), colour, element.showText, _zoom);
        _painter->paintBarcodeSafety(painter, box, library_cards::barcodeSafetyForElement(data, element), _zoom);
    } else if (type == "static_image") {
        const QImage& image = staticImage(element.value);
        if (!image.isNull()) {
            const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                                fitted.width(), fitted.height());
            painter.drawImage(target, image);
        } else {
            QColor white(Qt::white);
            white.setAlphaF(0.32f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(white);
            painter.drawRoundedRect(box, 8, 8);
            card_printing::CardSidePainter::paintPlaceholderIcon(painter, box, CardPlaceholderIcon::Image, 30 * _zoom,
                                                                 colour);
        }
    } else {
        fill(Qt::transparent, 6);
        paintText(painter, element, box);
    }
    if (element.borderWidth > 0) {
        painter.setPen(QPen(rgba(element.borderColor), element.borderWidth));
        painter.setBrush(Qt::NoBrush);
        const double inset = element.borderWidth / 2;
        painter.drawRect(box.adjusted(inset, inset, -inset, -inset));
    }
}

void CardDesignerCanvas::paintText(QPainter& painter, const CardElement& element, const QRectF& box) const {
    const auto padding = library_cards::scaledPadding(element.padding, _zoom);
    const QRectF inner = box.adjusted(padding[3], padding[0], -padding[1], -padding[2]);
    if (inner.width() <= 0 || inner.height() <= 0) return;
    const card_printing::CardFont font = card_printing::cardFont(
        element.fontFamily, element.fontSize * _zoom, library_cards::fontWeightFromInt(element.fontWeight),
        element.fontStyle == "italic");
    Qt::Alignment align = Qt::AlignLeft;
    if (element.textAlign == "center") align = Qt::AlignHCenter;
    else if (element.textAlign == "right") align = Qt::AlignRight;
    else if (element.textAlign == "justify") align = Qt::AlignJustify;
    QString text = QString::fromStdString(element.value);
    if (!element.multiline) text = card_printing::elidedCardText(text.simplified(), font, inner.width());
    const auto block = card_printing::layOutCardText(text, font, card_printing::cardTextOption(align, element.multiline),
                                                     inner.width(), element.multiline ? std::nullopt : std::optional(1));
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setPen(rgba(element.color));
    block.draw(painter, inner.topLeft(), inner.height(), element.multiline ? std::nullopt : std::optional(1));
    painter.restore();
}

const QImage& CardDesignerCanvas::staticImage(const std::string& source) {
    auto found = _images.find(source);
    if (found != _images.end()) return found->second;
    QImage image;
    if (const auto bytes = card_printing::bytesFromDataImage(source)) {
        image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
    } else if (!source.empty() && QFileInfo(QString::fromStdString(source)).isFile()) {
        image.load(QString::fromStdString(source));
    }
    return _images.emplace(source, std::move(image)).first->second;
}

void CardDesignerCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    const QSizeF card = card_printing::cardSurfaceSize(_template, _zoom);
    if (!QRectF(QPointF(0, 0), card).contains(at)) return;  // beside the card: nothing
    setFocus(Qt::MouseFocusReason);
    for (auto it = _elements.rbegin(); it != _elements.rend(); ++it) {
        if (elementRect(*it).contains(at)) {
            _dragStart = event->globalPosition();
            _dragElement = *it;
            if (_actions.select) _actions.select(it->id);
            return;
        }
    }
    if (_actions.select) _actions.select(std::nullopt);
    if (_actions.interactionEnd) _actions.interactionEnd();
}

void CardDesignerCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragStart || !_dragElement) return;
    const QPointF d = event->globalPosition() - *_dragStart;
    const CardElement& start = *_dragElement;
    const double x = std::clamp(start.x + d.x() / _zoom, 0.0, std::max(0.0, kCardDesignWidth - start.width));
    const double y = std::clamp(start.y + d.y() / _zoom, 0.0, std::max(0.0, _template.designHeight() - start.height));
    // The rest of the element comes from the state, so inspector edits made meanwhile are kept.
    const auto current = std::find_if(_elements.begin(), _elements.end(), [&](const auto& e) { return e.id == start.id; });
    if (current == _elements.end()) return;
    if (_actions.changed) _actions.changed(current->copyWith({.x = x, .y = y}));
}

void CardDesignerCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_dragStart) return;
    endDrag();
}

void CardDesignerCanvas::endDrag() {
    const bool dragging = _dragStart.has_value();
    _dragStart.reset();
    _dragElement.reset();
    if (dragging && _actions.interactionEnd) _actions.interactionEnd();
}

void CardDesignerCanvas::changeZoom(double delta) {
    if (_actions.zoomChanged) _actions.zoomChanged(library_cards::clampDesignerZoom(_zoom + delta));
}

void CardDesignerCanvas::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers();
    const bool command = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool alt = mods & Qt::AltModifier;
    if (command && !alt && isZoomKey(event->key())) {
        changeZoom(event->key() == Qt::Key_Minus ? -library_cards::kDesignerZoomStep : library_cards::kDesignerZoomStep);
        event->accept();
        return;
    }
    const auto selected = std::find_if(_elements.begin(), _elements.end(), [&](const auto& e) { return e.id == _selectedId; });
    if (selected == _elements.end() || command || alt) {
        QWidget::keyPressEvent(event);
        return;
    }
    int dx = 0;
    int dy = 0;
    switch (event->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if (_actions.deleteSelected) _actions.deleteSelected();
            event->accept();
            return;
        case Qt::Key_Left: dx = -1; break;
        case Qt::Key_Right: dx = 1; break;
        case Qt::Key_Up: dy = -1; break;
        case Qt::Key_Down: dy = 1; break;
        default: QWidget::keyPressEvent(event); return;
    }
    const bool shift = mods & Qt::ShiftModifier;
    if (_actions.changed) _actions.changed(library_cards::nudgedElement(*selected, dx, dy, _snapStepMm, _template, shift));
    event->accept();
}

void CardDesignerCanvas::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        event->ignore();
        return;
    }
    // Turning the wheel away from the user zooms in; towards the user or sideways zooms out.
    changeZoom(event->angleDelta().y() > 0 ? library_cards::kDesignerZoomStep : -library_cards::kDesignerZoomStep);
    event->accept();
}

}  // namespace shelvora

#include "moc_card_designer_canvas.cpp"
