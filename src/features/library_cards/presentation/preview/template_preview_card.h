#pragma once

#include <QFrame>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/localization/app_language.h"
#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/preview_sample.h"

class QLabel;

namespace shelvora {

class BarcodeEncoder;
class BusySpinner;
class CardSurfaceView;
class PreviewIconButton;
namespace card_printing {
class CardImageCache;
}

// The framed card preview of the Library Cards page: the card side filled with the sample of the
// preview data mode, then the template's name with the "Print Sample" and "Magnify Preview"
// actions, then its size label. What it draws is what every printed card shows.
class TemplatePreviewCard : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        library_cards::CardTemplate cardTemplate;
        library_cards::PreviewDataMode mode = library_cards::PreviewDataMode::Ideal;
        // Back shows the back only when the template has one.
        library_cards::PreviewSide side = library_cards::PreviewSide::Front;
        std::vector<library_cards::Json> members;
        library_cards::Json sampleData;  // null: none stored
        library_cards::CardOrganization organization;
        bool busy = false;      // sample data loading
        bool printing = false;  // a sample sheet on its way
        AppLanguage language = AppLanguage::English;
    };

    TemplatePreviewCard(std::shared_ptr<const BarcodeEncoder> encoder,
                        std::shared_ptr<card_printing::CardImageCache> pictures, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    // No action hides its button.
    void setOnPrintSample(std::function<void()> action);
    void setOnMagnify(std::function<void()> action);

    // The side and sample the card shows now.
    library_cards::PreviewSide shownSide() const;
    const library_cards::PreviewSample& shownSample() const;
    CardSurfaceView* surface() const { return _surface; }
    PreviewIconButton* printSampleButton() const { return _printSample; }
    PreviewIconButton* magnifyButton() const { return _magnify; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    bool _restyling = false;
    void elideTexts();

    Inputs _inputs;
    CardSurfaceView* _surface;
    QLabel* _title;
    BusySpinner* _spinner;
    PreviewIconButton* _printSample;
    PreviewIconButton* _magnify;
    QLabel* _size;
};

}  // namespace shelvora
