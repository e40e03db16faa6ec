#include "features/library_cards/presentation/preview/template_preview_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/localization/library_card_texts.h"
#include "core/printing/library_card/card_image_cache.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/reading_elision.h"
#include "features/library_cards/presentation/preview/card_surface_view.h"
#include "features/library_cards/presentation/preview/preview_icon_button.h"

namespace shelvora {

using library_cards::PreviewSide;

TemplatePreviewCard::TemplatePreviewCard(std::shared_ptr<const BarcodeEncoder> encoder,
                                         std::shared_ptr<card_printing::CardImageCache> pictures, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("TemplatePreviewCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    _surface = new CardSurfaceView(std::move(encoder), std::move(pictures), this);
    column->addWidget(_surface);
    column->addSpacing(10);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    _title = new QLabel(this);
    _title->setFont(AppFonts::font(14, QFont::Black));
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_title, 1);
    _spinner = new BusySpinner(14, QColor(AppColors::brandTeal), this);
    row->addWidget(_spinner);
    _printSample = new PreviewIconButton(QString(), &PreviewIconButton::printerIcon, true, this);
    _printSample->setObjectName(QStringLiteral("PrintSample"));
    row->addWidget(_printSample);
    _magnify = new PreviewIconButton(QString(), &ControlIcons::search, false, this);
    _magnify->setObjectName(QStringLiteral("MagnifyPreview"));
    row->addWidget(_magnify);
    column->addLayout(row);
    column->addSpacing(4);

    _size = new QLabel(this);
    _size->setFont(AppFonts::font(12, QFont::Bold));
    _size->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(_size);

    _spinner->hide();
    _printSample->hide();
    _magnify->hide();
    restyle();
}

void TemplatePreviewCard::setInputs(Inputs inputs) {
    _inputs = std::move(inputs);
    const auto& t = _inputs.cardTemplate;
    const PreviewSide side = _inputs.side == PreviewSide::Back && t.hasBack ? PreviewSide::Back : PreviewSide::Front;
    _surface->showSide(t,
                       side,
                       library_cards::PreviewSample::forMode(_inputs.mode, _inputs.members, _inputs.sampleData,
                                                             _inputs.organization, _inputs.language),
                       _inputs.language);
    const LibraryCardTexts& texts = libraryCardTexts(_inputs.language);
    _title->setToolTip(QString::fromStdString(t.name));
    elideTexts();
    _spinner->setVisible(_inputs.busy);
    _printSample->setLabel(QString::fromUtf8(texts.previewPrintSample.data(),
                                             static_cast<qsizetype>(texts.previewPrintSample.size())));
    _magnify->setLabel(QString::fromUtf8(texts.previewMagnify.data(), static_cast<qsizetype>(texts.previewMagnify.size())));
    _printSample->setBusy(_inputs.printing);
}

void TemplatePreviewCard::elideTexts() {
    // One line each, cut with an ellipsis.
    const auto& t = _inputs.cardTemplate;
    _title->setText(elidedInReadingOrder(_title->fontMetrics(), QString::fromStdString(t.name), _title->width()));
    _size->setText(elidedInReadingOrder(_size->fontMetrics(), QString::fromStdString(t.sizeLabel), _size->width()));
}

void TemplatePreviewCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    elideTexts();
}

void TemplatePreviewCard::setOnPrintSample(std::function<void()> action) {
    _printSample->setVisible(action != nullptr);
    _printSample->setAction(std::move(action));
}

void TemplatePreviewCard::setOnMagnify(std::function<void()> action) {
    _magnify->setVisible(action != nullptr);
    _magnify->setAction(std::move(action));
}

PreviewSide TemplatePreviewCard::shownSide() const { return _surface->side(); }
const library_cards::PreviewSample& TemplatePreviewCard::shownSample() const { return _surface->sample(); }

void TemplatePreviewCard::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyle();
}

void TemplatePreviewCard::restyle() {
    // Setting a style sheet sends the change events that call this again.
    if (_restyling) return;
    _restyling = true;
    const AppColors::ThemeColors& colours = AppColors::forTheme(AppTheme::isDarkActive());
    setStyleSheet(QStringLiteral("#TemplatePreviewCard { border: 1px solid %1; border-radius: 18px; }")
                      .arg(QColor::fromRgba(colours.border).name()));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colours.text).name()));
    _size->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colours.mutedText).name()));
    _restyling = false;
}

}  // namespace shelvora

#include "moc_template_preview_card.cpp"
