#include "core/printing/library_card/card_side_painter.h"

#include "core/printing/text_line_breaks.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/printing/library_card/card_image_cache.h"
#include "core/printing/library_card/card_text_drawing.h"
#include "core/domain/library_cards/card_element_labels.h"
#include "core/domain/library_cards/preview_sample_name_fit.h"

namespace shelvora::card_printing {

using library_cards::CardElement;
using library_cards::CardTemplate;
using library_cards::PreviewSample;
using library_cards::PreviewSide;

namespace {

QColor cardQColor(library_cards::CardColor argb) { return QColor::fromRgba(argb); }

// A box filled and framed as the element asks: the frame is `borderWidth` units inside the box,
// whatever the scale.
void paintElementBox(QPainter& painter, const QRectF& box, const std::optional<QColor>& fill, double radius,
                     const CardElement& element) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    if (fill) {
        painter.setBrush(*fill);
        painter.drawRoundedRect(box, radius, radius);
    }
    if (element.borderWidth > 0) {
        const double half = element.borderWidth / 2;
        painter.setPen(QPen(cardQColor(element.borderColor), element.borderWidth));
        painter.setBrush(Qt::NoBrush);
        const double inner = std::max(0.0, radius - half);
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), inner, inner);
    }
    painter.restore();
}

Qt::Alignment cardTextAlignment(const std::string& align) {
    if (align == "center") return Qt::AlignHCenter;
    if (align == "right") return Qt::AlignRight;
    if (align == "justify") return Qt::AlignJustify;
    return Qt::AlignLeft;
}

}  // namespace

QSizeF cardSurfaceSize(const CardTemplate& cardTemplate, double scale) {
    return {library_cards::kCardDesignWidth * scale, cardTemplate.designHeight() * scale};
}

double cardCornerRadius(const CardTemplate& cardTemplate, double scale) {
    if (!cardTemplate.roundedCorners) return 0;
    double radius = cardTemplate.cornerRadiusCm * 10;
    if (cardTemplate.cardWidthCm > 0) radius = radius / (cardTemplate.cardWidthCm * 10) * library_cards::kCardDesignWidth;
    return radius * scale;
}

CardSidePainter::CardSidePainter(const BarcodeEncoder& encoder, CardImageCache* pictures, CardPaintOptions options)
    : _encoder(encoder), _pictures(pictures), _options(std::move(options)) {}

QImage CardSidePainter::picture(std::string_view source, bool member) const {
    if (_pictures == nullptr) return {};
    if (!_options.loadMissingPictures) return _pictures->loaded(source, member).value_or(QImage());
    return member ? _pictures->memberPicture(source) : _pictures->staticPicture(source);
}

void CardSidePainter::paintSide(QPainter& painter, const CardTemplate& cardTemplate, PreviewSide side,
                                const PreviewSample& sample, double scale) const {
    const bool back = side == PreviewSide::Back;
    const auto& list = back ? cardTemplate.backElements : cardTemplate.elements;
    const QRectF surface(QPointF(0, 0), cardSurfaceSize(cardTemplate, scale));
    const double radius = cardCornerRadius(cardTemplate, scale);
    QPainterPath outline;
    outline.addRoundedRect(surface, radius, radius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(outline, cardQColor(back ? cardTemplate.backBackgroundColor : cardTemplate.backgroundColor));
    painter.setPen(QPen(QColor(0xD7, 0xE2, 0xEA), 1));
    painter.setBrush(Qt::NoBrush);
    const double inner = std::max(0.0, radius - 0.5);
    painter.drawRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5), inner, inner);
    painter.setClipPath(outline, Qt::IntersectClip);
    if (!list || list->empty()) {
        const CardFont font = cardFont("Inter", 14 * scale, 800, false);
        const CardTextBlock name = layOutCardText(QString::fromStdString(cardTemplate.name), font,
                                                  cardTextOption(Qt::AlignHCenter, true), surface.width());
        painter.setPen(_options.mutedColor);
        name.draw(painter, QPointF(0, std::max(0.0, (surface.height() - name.height) / 2)));
    } else {
        for (const auto& element : *list) paintElement(painter, cardTemplate, element, sample, scale);
    }
    painter.restore();
}

void CardSidePainter::paintElement(QPainter& painter, const CardTemplate& cardTemplate, const CardElement& element,
                                   const PreviewSample& sample, double scale) const {
    const double x = std::clamp(element.x, 0.0, library_cards::kCardDesignWidth);
    const double y = std::clamp(element.y, 0.0, std::max(0.0, cardTemplate.designHeight()));
    const QRectF box(x * scale, y * scale, element.width * scale, element.height * scale);
    if (!(box.width() > 0) || !(box.height() > 0)) return;
    painter.save();
    painter.setOpacity(painter.opacity() * std::clamp(element.opacity, 0.0, 1.0));
    if (element.rotation != 0 && std::isfinite(element.rotation)) {
        painter.translate(box.center());
        painter.rotate(element.rotation);
        painter.translate(-box.center());
    }
    paintContent(painter, cardTemplate, element, sample, box, scale);
    painter.restore();
}

void CardSidePainter::paintContent(QPainter& painter, const CardTemplate& cardTemplate, const CardElement& element,
                                   const PreviewSample& sample, const QRectF& box, double scale) const {
    const QColor color = cardQColor(element.color);
    const QColor fillOrWhite = element.backgroundColor ? cardQColor(*element.backgroundColor) : QColor(Qt::white);
    const std::string& type = element.type;
    if (type == "shape") {
        paintElementBox(painter, box, color, 6, element);
    } else if (type == "member_photo" || type == "organization_logo") {
        const bool photo = type == "member_photo";
        const double radius = photo ? 12 : 10;
        paintElementBox(painter, box, fillOrWhite, radius, element);
        const std::string& source = photo ? sample.photo : sample.organizationLogoUrl;
        const double iconSize = (photo ? 26 : 28) * scale;
        painter.save();
        if (photo) {
            QPainterPath clip;
            clip.addRoundedRect(box, radius, radius);
            painter.setClipPath(clip, Qt::IntersectClip);
        }
        const QImage image = source.empty() ? QImage() : picture(source, true);
        if (!image.isNull()) {
            paintPicture(painter, box, image, color, iconSize);
        } else {
            // Without a source the kind's own placeholder; a picture that would not load shows the
            // photo placeholder for both.
            const auto icon = !source.empty() || photo ? CardPlaceholderIcon::MemberPhoto : CardPlaceholderIcon::Logo;
            paintPlaceholderIcon(painter, box, icon, iconSize, color);
        }
        painter.restore();
    } else if (type == "qr_code") {
        paintElementBox(painter, box, fillOrWhite, 0, element);
        paintQrCode(painter, box, library_cards::resolvePreviewBinding(element.value, sample), color);
    } else if (type == "barcode") {
        paintElementBox(painter, box, fillOrWhite, 0, element);
        const std::string data = library_cards::resolvePreviewBinding(element.value, sample);
        paintBarcode(painter, box, data, color, element.showText, scale);
        paintBarcodeSafety(painter, box, library_cards::barcodeSafetyForElement(data, element), scale);
    } else if (type == "static_image") {
        paintStaticImage(painter, cardTemplate, element, box, scale);
    } else {
        const std::optional<QColor> fill =
            element.backgroundColor ? std::optional<QColor>(cardQColor(*element.backgroundColor)) : std::nullopt;
        paintElementBox(painter, box, fill, 6, element);
        paintTextBox(painter, element, sample, box, scale);
    }
}

void CardSidePainter::paintStaticImage(QPainter& painter, const CardTemplate& cardTemplate,
                                       const CardElement& element, const QRectF& box, double scale) const {
    const QImage image = element.value.empty() ? QImage() : picture(element.value, false);
    if (!image.isNull()) {
        paintElementBox(painter, box, std::nullopt, 0, element);
        // Fit inside, centred, never cropped.
        const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, image);
        painter.restore();
        return;
    }
    QColor wash(Qt::white);
    wash.setAlphaF(0.32f);
    paintElementBox(painter, box, wash, 8, element);
    paintPlaceholderIcon(painter, box, CardPlaceholderIcon::Image, 28 * scale, cardQColor(cardTemplate.accentColor));
}

void CardSidePainter::paintTextBox(QPainter& painter, const CardElement& element, const PreviewSample& sample,
                                   const QRectF& box, double scale) const {
    const auto padding = library_cards::scaledPadding(element.padding, scale);  // top, right, bottom, left
    const QRectF inner = box.adjusted(padding[3], padding[0], -padding[1], -padding[2]);
    const double width = std::max(0.0, inner.width());
    const double height = std::max(0.0, inner.height());
    const CardFont font = cardFont(element.fontFamily, element.fontSize * scale,
                                   library_cards::fontWeightFromInt(element.fontWeight), element.fontStyle == "italic");
    const Qt::Alignment align = cardTextAlignment(element.textAlign);
    const QTextOption wrapping = cardTextOption(align, true);
    const auto measure = [&](std::string_view text, std::optional<int> maxLines, double maxWidth) {
        const CardTextBlock block = layOutCardText(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), font, wrapping, maxWidth, maxLines);
        return library_cards::CardTextLayout{block.height, maxLines.has_value() && block.lineCount > *maxLines};
    };
    const std::string resolved = library_cards::resolvePreviewBinding(element.value, sample);
    const std::string fitted = library_cards::fitMemberNameForPreview(element, resolved, height, width, measure);
    QString text = QString::fromStdString(fitted);
    if (width <= 0 || text.isEmpty()) return;

    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setPen(cardQColor(element.color));
    if (element.multiline) {
        // No line limit; what runs below the box is cut at its edge.
        layOutCardText(text, font, wrapping, width).draw(painter, inner.topLeft(), height);
    } else {
        text = printing::withBreaksAsSpaces(text);
        layOutCardText(elidedCardText(text, font, width), font, cardTextOption(align, false), width)
            .draw(painter, inner.topLeft(), std::nullopt, 1);
    }
    painter.restore();
}

}  // namespace shelvora::card_printing
