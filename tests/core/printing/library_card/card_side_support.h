#pragma once

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "core/services/barcode_decoder.h"
#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/preview_sample.h"

// Card templates and pictures shared by the card printing tests.
namespace shelvora::testing {

// A CR80 card with a Code 128 of the card number at (20, 150) 260 x 60 and a QR code of it at
// (300, 120) 90 x 90 on the front, and the member's name on the back.
inline library_cards::CardTemplate scanTestTemplate(bool withBack = true) {
    using library_cards::CardElement;
    auto cardTemplate = library_cards::CardTemplate::userDefined("scan", "Scan Card");
    CardElement name = CardElement::forType("name", "data_field");
    name.x = 20;
    name.y = 20;
    name.width = 360;
    name.height = 30;
    name.value = "{{member_name}}";
    CardElement bars = CardElement::forType("bars", "barcode");
    bars.x = 20;
    bars.y = 150;
    bars.width = 260;
    bars.height = 60;
    bars.value = "{{library_card_number}}";
    CardElement qr = CardElement::forType("qr", "qr_code");
    qr.x = 300;
    qr.y = 120;
    qr.width = 90;
    qr.height = 90;
    qr.value = "{{library_card_number}}";
    library_cards::CardTemplate::Changes changes;
    changes.elements = library_cards::makeCardElements({name, bars, qr});
    changes.backElements = library_cards::makeCardElements({name});
    changes.hasBack = withBack;
    return cardTemplate.copyWith(changes);
}

inline library_cards::PreviewSample memberSample(std::string name, std::string id) {
    library_cards::PreviewSample sample;
    sample.memberName = std::move(name);
    sample.memberId = id;
    sample.barcode = std::move(id);
    return sample;
}

// The picture in grey on white (transparent parts read as paper), cut to `rect` in pixels.
inline GreyImage greyCrop(const QImage& image, const QRect& rect) {
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        painter.drawImage(0, 0, image);
    }
    const QImage grey = paper.copy(rect).convertToFormat(QImage::Format_Grayscale8);
    GreyImage out{grey.width(), grey.height(), {}};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        out.pixels.insert(out.pixels.end(), line, line + grey.width());
    }
    return out;
}

}  // namespace shelvora::testing
