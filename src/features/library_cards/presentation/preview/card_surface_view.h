#pragma once

#include <QWidget>

#include <memory>

#include "core/localization/app_language.h"
#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/preview_sample.h"

namespace shelvora {
class BarcodeEncoder;
namespace card_printing {
class CardImageCache;
}

// One card side drawn by the card side painter at the widget's width (scale = width / 400), kept at
// the card's proportions. Pictures load off the UI thread into the shared cache; until they have,
// their placeholders show. The card is never mirrored, also in a right-to-left interface.
class CardSurfaceView : public QWidget {
    Q_OBJECT
public:
    CardSurfaceView(std::shared_ptr<const BarcodeEncoder> encoder,
                    std::shared_ptr<card_printing::CardImageCache> pictures, QWidget* parent = nullptr);

    void showSide(library_cards::CardTemplate cardTemplate, library_cards::PreviewSide side,
                  library_cards::PreviewSample sample, AppLanguage language);
    const library_cards::CardTemplate& cardTemplate() const { return _template; }
    library_cards::PreviewSide side() const { return _side; }
    const library_cards::PreviewSample& sample() const { return _sample; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const BarcodeEncoder> _encoder;
    std::shared_ptr<card_printing::CardImageCache> _pictures;
    library_cards::CardTemplate _template;
    library_cards::PreviewSide _side = library_cards::PreviewSide::Front;
    library_cards::PreviewSample _sample;
    AppLanguage _language = AppLanguage::English;
};

}  // namespace shelvora
