#pragma once

#include <QDialog>
#include <QFrame>
#include <QPointer>

#include <memory>

#include "core/domain/library_cards/card_template.h"
#include "features/library_cards/presentation/preview/template_preview_card.h"

class QLabel;
class QPushButton;
class QSlider;

namespace shelvora {

class LibraryCardsPage;
class PreviewIconButton;

// The preview pane of the Library Cards page: the side selector, the sample data length with its
// help and "Fetch Member Data", and the selected template's card filled with the sample. The
// page holds the side and the data length, so every tab shows the same.
class LibraryCardsPreviewPanel : public QFrame {
    Q_OBJECT
public:
    LibraryCardsPreviewPanel(LibraryCardsPage* page, QWidget* parent = nullptr);

    void render();
    // The template shown: the page's selection, else the first starter.
    library_cards::CardTemplate shownTemplate() const;

    QPushButton* sideButton(library_cards::PreviewSide side) const;
    QPushButton* modeButton(library_cards::PreviewDataMode mode) const;
    PreviewIconButton* fetchButton() const { return _fetch; }
    TemplatePreviewCard* card() const { return _card; }

private:
    QPointer<LibraryCardsPage> _page;
    QPushButton* _front = nullptr;
    QPushButton* _back = nullptr;
    QPushButton* _ideal = nullptr;
    QPushButton* _min = nullptr;
    QPushButton* _max = nullptr;
    PreviewIconButton* _fetch = nullptr;
    TemplatePreviewCard* _card = nullptr;
};

// The magnified preview: the card as it was when opened, at a zoom from 50 % to 200 %.
class MagnifiedCardPreview : public QDialog {
    Q_OBJECT
public:
    MagnifiedCardPreview(const TemplatePreviewCard::Inputs& inputs, std::shared_ptr<const BarcodeEncoder> encoder,
                         std::shared_ptr<card_printing::CardImageCache> pictures, QWidget* parent = nullptr);

    double zoom() const { return _zoom; }
    void setZoom(double zoom);
    QSlider* slider() const { return _slider; }
    TemplatePreviewCard* card() const { return _card; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitCard();
    double _zoom = 1.0;
    QSlider* _slider = nullptr;
    QLabel* _percent = nullptr;
    QWidget* _cardHost = nullptr;
    TemplatePreviewCard* _card = nullptr;
};

}  // namespace shelvora
