#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/localization/app_language.h"
#include "features/library_cards/domain/card_designer_state.h"
#include "core/domain/library_cards/preview_sample.h"

namespace shelvora {

class BarcodeEncoder;
namespace card_printing {
class CardSidePainter;
}

struct CardDesignerCanvasActions {
    std::function<void(std::optional<std::string>)> select;
    std::function<void(const library_cards::CardElement&)> changed;
    std::function<void()> interactionEnd;
    std::function<void()> deleteSelected;
    std::function<void(double)> zoomChanged;
};

// The editable card side: the card at the zoom with grid, rulers, safe area, guides and elements,
// drawn left to right in every language. Taps select, drags move from the drag's start geometry,
// arrows nudge, Delete removes, Ctrl with +/- or the wheel zooms.
class CardDesignerCanvas final : public QWidget {
    Q_OBJECT
public:
    CardDesignerCanvas(std::shared_ptr<const BarcodeEncoder> encoder, AppLanguage language,
                       CardDesignerCanvasActions actions, QWidget* parent = nullptr);
    ~CardDesignerCanvas() override;

    // Draws what the state holds; asks for the focus when the selection moved to another element.
    void showState(const library_cards::CardDesignerState& state);
    // The element's screen rectangle (unrotated), for tests.
    QRectF elementRect(const library_cards::CardElement& element) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void paintAids(QPainter& painter, const QSizeF& card) const;
    void paintElement(QPainter& painter, const library_cards::CardElement& element, bool selected);
    void paintContent(QPainter& painter, const library_cards::CardElement& element, const QRectF& box);
    void paintText(QPainter& painter, const library_cards::CardElement& element, const QRectF& box) const;
    const QImage& staticImage(const std::string& source);
    void changeZoom(double delta);
    void endDrag();

    std::shared_ptr<const BarcodeEncoder> _encoder;
    std::unique_ptr<card_printing::CardSidePainter> _painter;
    AppLanguage _language;
    CardDesignerCanvasActions _actions;
    library_cards::PreviewSample _sample;
    library_cards::CardTemplate _template;
    std::vector<library_cards::CardElement> _elements;
    library_cards::CardColor _background = 0xFFFFFFFFu;
    std::optional<std::string> _selectedId;
    std::vector<library_cards::CanvasGuide> _guides;
    double _zoom = 1;
    bool _grid = true;
    bool _rulers = true;
    bool _safety = true;
    double _snapStepMm = 1;
    std::map<std::string, QImage> _images;
    QPixmap _aidsLayer;
    QString _aidsKey;
    // During a drag: where the pointer started and the element's position then.
    std::optional<QPointF> _dragStart;
    std::optional<library_cards::CardElement> _dragElement;
};

}  // namespace shelvora
