#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <string_view>

#include "core/localization/app_language.h"
#include "core/domain/library_cards/card_scan_safety.h"
#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/preview_sample.h"

class QImage;
class QPainter;

namespace shelvora {
class BarcodeEncoder;
}

// One side of a library card drawn with QPainter, the same drawing for the on-screen preview, the
// designer canvas and every printed card. Geometry is in design units (the card is 400 wide) times
// a scale in the painter's units; element borders, the surface border, box corner radii, the
// barcode's quiet-zone bounds, the smallest QR side and the warning strip's smallest icon and text
// stay the same at every scale. The card is always laid out left to right (a mirrored card would
// print mirrored); each text takes the direction of its own characters.
namespace shelvora::card_printing {

class CardImageCache;

struct CardPaintOptions {
    // The language of the scan-safety warnings.
    AppLanguage language = AppLanguage::English;
    // The template name on a side without elements.
    QColor mutedColor = QColor(0x64, 0x74, 0x8B);
    // Off: pictures not loaded yet show their placeholders instead of being loaded while painting
    // (the on-screen preview warms the cache off the UI thread and paints again).
    bool loadMissingPictures = true;
};

// Placeholder glyphs of pictures that are missing.
enum class CardPlaceholderIcon { MemberPhoto, Logo, Image, Warning };

// The card in the painter's units: 400 x scale by designHeight x scale.
QSizeF cardSurfaceSize(const library_cards::CardTemplate& cardTemplate, double scale);
// The card's corner radius in the painter's units: 0 without rounded corners.
double cardCornerRadius(const library_cards::CardTemplate& cardTemplate, double scale);

class CardSidePainter {
public:
    // `pictures` may be null: every picture then shows its placeholder.
    CardSidePainter(const BarcodeEncoder& encoder, CardImageCache* pictures, CardPaintOptions options = {});

    // The side's surface, border and elements with the card's top-left corner at the painter's
    // origin. The side's own list: the back's elements for Back, whether or not the template has one.
    void paintSide(QPainter& painter, const library_cards::CardTemplate& cardTemplate,
                   library_cards::PreviewSide side, const library_cards::PreviewSample& sample, double scale) const;
    // One element placed on the card (clamped position, rotation and opacity), for canvases that
    // draw their own surface.
    void paintElement(QPainter& painter, const library_cards::CardTemplate& cardTemplate,
                      const library_cards::CardElement& element, const library_cards::PreviewSample& sample,
                      double scale) const;

    // The content views the designer canvas reuses, each inside `box` in the painter's units.
    // A Code 128 barcode with its quiet zone and, with `showText`, its value under the bars;
    // data it cannot carry is drawn as "*".
    void paintBarcode(QPainter& painter, const QRectF& box, std::string_view data, const QColor& color,
                      bool showText, double scale) const;
    // A QR code at level L, square modules, centred, 0.88 of the box's smaller side (at least 8).
    void paintQrCode(QPainter& painter, const QRectF& box, std::string_view data, const QColor& color) const;
    // The warning strip over the lower part of a barcode box; nothing when the result is safe.
    void paintBarcodeSafety(QPainter& painter, const QRectF& box, const library_cards::BarcodeSafety& safety,
                            double scale) const;
    // A photo or logo filling the box (cropped to it), else the placeholder icon centred.
    static void paintPicture(QPainter& painter, const QRectF& box, const QImage& picture, const QColor& color,
                             double iconSize);
    static void paintPlaceholderIcon(QPainter& painter, const QRectF& box, CardPlaceholderIcon icon, double size,
                                     const QColor& color);

private:
    void paintContent(QPainter& painter, const library_cards::CardTemplate& cardTemplate,
                      const library_cards::CardElement& element, const library_cards::PreviewSample& sample,
                      const QRectF& box, double scale) const;
    void paintStaticImage(QPainter& painter, const library_cards::CardTemplate& cardTemplate,
                          const library_cards::CardElement& element, const QRectF& box, double scale) const;
    void paintTextBox(QPainter& painter, const library_cards::CardElement& element,
                      const library_cards::PreviewSample& sample, const QRectF& box, double scale) const;
    QImage picture(std::string_view source, bool member) const;

    const BarcodeEncoder& _encoder;
    CardImageCache* _pictures;
    CardPaintOptions _options;
};

}  // namespace shelvora::card_printing
