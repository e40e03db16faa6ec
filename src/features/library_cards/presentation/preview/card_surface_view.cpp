#include "features/library_cards/presentation/preview/card_surface_view.h"

#include <QPainter>

#include <cmath>

#include "core/printing/library_card/card_image_cache.h"
#include "core/printing/library_card/card_side_painter.h"
#include "core/services/barcode_encoder.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/async_task.h"

namespace shelvora {

CardSurfaceView::CardSurfaceView(std::shared_ptr<const BarcodeEncoder> encoder,
                                 std::shared_ptr<card_printing::CardImageCache> pictures, QWidget* parent)
    : QWidget(parent), _encoder(std::move(encoder)), _pictures(std::move(pictures)) {
    // A mirrored card would print mirrored.
    setLayoutDirection(Qt::LeftToRight);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardSurfaceView::showSide(library_cards::CardTemplate cardTemplate, library_cards::PreviewSide side,
                               library_cards::PreviewSample sample, AppLanguage language) {
    _template = std::move(cardTemplate);
    _side = side;
    _sample = std::move(sample);
    _language = language;
    updateGeometry();
    update();
    if (!_pictures) return;
    runInBackground(
        this, [pictures = _pictures, t = _template, s = _sample] { pictures->warm(t, s); }, [this] { update(); },
        [](std::exception_ptr) {});
}

int CardSurfaceView::heightForWidth(int width) const {
    return static_cast<int>(std::lround(width * _template.designHeight() / library_cards::kCardDesignWidth));
}

QSize CardSurfaceView::sizeHint() const { return {400, heightForWidth(400)}; }

void CardSurfaceView::paintEvent(QPaintEvent*) {
    if (!_encoder) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    card_printing::CardPaintOptions options;
    options.language = _language;
    options.mutedColor = QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText);
    options.loadMissingPictures = false;
    const card_printing::CardSidePainter sidePainter(*_encoder, _pictures.get(), options);
    const double scale = width() / library_cards::kCardDesignWidth;
    // Centred where the widget is taller than the card.
    const double top = std::max(0.0, (height() - _template.designHeight() * scale) / 2);
    painter.translate(0, top);
    sidePainter.paintSide(painter, _template, _side, _sample, scale);
}

}  // namespace shelvora

#include "moc_card_surface_view.cpp"
