#include "features/library_cards/presentation/library_cards_preview_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "core/localization/library_card_page_texts.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/info_help_button.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "features/library_cards/presentation/preview/preview_icon_button.h"

namespace shelvora {

using library_cards::PreviewDataMode;
using library_cards::PreviewSide;

namespace {

QString panelText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QPushButton* segment(const QString& label, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setMinimumWidth(58);
    button->setFixedHeight(28);
    return button;
}

void styleCardSegment(QPushButton* button, bool selected) {
    button->setStyleSheet(selected ? QStringLiteral("QPushButton { background: #14B8A6; color: white; border: none; border-radius: 8px;"
                                                    " padding: 0 10px; font-size: 12px; font-weight: 900; }")
                                   : QStringLiteral("QPushButton { background: transparent; color: palette(window-text); border: none;"
                                                    " border-radius: 8px; padding: 0 10px; font-size: 12px; font-weight: 900; }"));
}

QPixmap refreshIcon(int size, const QColor& colour) { return ControlIcons::refresh(size, colour); }

}  // namespace

LibraryCardsPreviewPanel::LibraryCardsPreviewPanel(LibraryCardsPage* page, QWidget* parent) : QFrame(parent), _page(page) {
    setObjectName(QStringLiteral("library-cards-preview-panel"));
    print_labels_style::decorateCard(this);
    const auto& t = libraryCardPageTexts(page->language());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(14);
    auto* head = new QHBoxLayout;
    head->addWidget(print_labels_style::iconTile(QStringLiteral("◉"), QColor::fromRgb(print_labels_style::kAccent), this));
    head->addWidget(print_labels_style::titleLabel(panelText(t.preview), 17, this), 1);
    auto* sides = new QFrame(this);
    sides->setObjectName(QStringLiteral("library-cards-side-selector"));
    sides->setStyleSheet(QStringLiteral("QFrame#library-cards-side-selector { border: 1px solid rgba(100,116,139,0.35); border-radius: 12px; }"));
    auto* sideRow = new QHBoxLayout(sides);
    sideRow->setContentsMargins(3, 3, 3, 3);
    sideRow->setSpacing(1);
    _front = segment(panelText(t.front), QStringLiteral("library-cards-side-front"), sides);
    _back = segment(panelText(t.back), QStringLiteral("library-cards-side-back"), sides);
    connect(_front, &QPushButton::clicked, this, [this] { if (_page) _page->setPreviewSide(PreviewSide::Front); });
    connect(_back, &QPushButton::clicked, this, [this] { if (_page) _page->setPreviewSide(PreviewSide::Back); });
    sideRow->addWidget(_front);
    sideRow->addWidget(_back);
    head->addWidget(sides);
    column->addLayout(head);

    auto* modes = new QFrame(this);
    modes->setObjectName(QStringLiteral("library-cards-mode-box"));
    modes->setStyleSheet(QStringLiteral("QFrame#library-cards-mode-box { border: 1px solid rgba(100,116,139,0.35); border-radius: 12px; }"));
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(8, 4, 8, 4);
    modeRow->setSpacing(6);
    auto* label = print_labels_style::mutedLabel(panelText(t.sampleLength), modes);
    label->setWordWrap(false);
    label->setMaximumWidth(180);
    modeRow->addWidget(label);
    modeRow->addWidget(new InfoHelpButton(panelText(t.sampleHelpTitle), panelText(t.sampleHelpText), 14, 24, 420, modes));
    _ideal = segment(panelText(t.modeIdeal), QStringLiteral("library-cards-mode-ideal"), modes);
    _min = segment(panelText(t.modeMin), QStringLiteral("library-cards-mode-min"), modes);
    _max = segment(panelText(t.modeMax), QStringLiteral("library-cards-mode-max"), modes);
    connect(_ideal, &QPushButton::clicked, this, [this] { if (_page) _page->setPreviewMode(PreviewDataMode::Ideal); });
    connect(_min, &QPushButton::clicked, this, [this] { if (_page) _page->setPreviewMode(PreviewDataMode::Minimum); });
    connect(_max, &QPushButton::clicked, this, [this] { if (_page) _page->setPreviewMode(PreviewDataMode::Maximum); });
    modeRow->addWidget(_ideal);
    modeRow->addWidget(_min);
    modeRow->addWidget(_max);
    modeRow->addStretch(1);
    _fetch = new PreviewIconButton(panelText(t.fetchMemberData), &refreshIcon, false, modes);
    _fetch->setObjectName(QStringLiteral("library-cards-fetch-member-data"));
    modeRow->addWidget(_fetch);
    column->addWidget(modes);

    _card = new TemplatePreviewCard(page->encoder(), page->pictures(), this);
    _card->setObjectName(QStringLiteral("library-cards-preview-card"));
    column->addWidget(_card);
    column->addStretch(1);
}

library_cards::CardTemplate LibraryCardsPreviewPanel::shownTemplate() const {
    if (_page) {
        if (const auto* chosen = _page->selectedTemplate()) return *chosen;
    }
    return library_cards::starterCardTemplates().front();
}

QPushButton* LibraryCardsPreviewPanel::sideButton(PreviewSide side) const { return side == PreviewSide::Back ? _back : _front; }

QPushButton* LibraryCardsPreviewPanel::modeButton(PreviewDataMode mode) const {
    switch (mode) {
        case PreviewDataMode::Minimum: return _min;
        case PreviewDataMode::Maximum: return _max;
        default: return _ideal;
    }
}

void LibraryCardsPreviewPanel::render() {
    if (!_page) return;
    const auto shown = shownTemplate();
    const PreviewSide side = shown.hasBack ? _page->previewSide() : PreviewSide::Front;
    _back->setVisible(shown.hasBack);
    styleCardSegment(_front, side == PreviewSide::Front);
    styleCardSegment(_back, side == PreviewSide::Back);
    for (auto mode : {PreviewDataMode::Ideal, PreviewDataMode::Minimum, PreviewDataMode::Maximum}) {
        styleCardSegment(modeButton(mode), _page->previewMode() == mode);
    }
    _fetch->setBusy(_page->isRefreshingPreviewSample());
    QPointer<LibraryCardsPage> page = _page;
    if (_page->isRefreshingPreviewSample()) {
        _fetch->setAction({});
    } else {
        _fetch->setAction([page] { if (page) page->refreshPreviewSampleData(); });
    }

    TemplatePreviewCard::Inputs inputs;
    inputs.cardTemplate = shown;
    inputs.mode = _page->previewMode();
    inputs.side = side;
    inputs.members = _page->previewMembers();
    inputs.sampleData = _page->previewSampleData();
    inputs.organization = _page->organization();
    inputs.busy = _page->isLoadingPreviewMembers() || _page->isRefreshingPreviewSample();
    inputs.printing = _page->isPrintingPreviewSample();
    inputs.language = _page->language();
    _card->setInputs(inputs);
    if (_page->allowed("library_cards.generate")) {
        _card->setOnPrintSample([page, shown, side] { if (page) page->printPreviewSample(shown, side); });
    } else {
        _card->setOnPrintSample({});
    }
    _card->setOnMagnify([this, inputs] {
        if (!_page) return;
        auto* magnified = new MagnifiedCardPreview(inputs, _page->encoder(), _page->pictures(), window());
        magnified->setAttribute(Qt::WA_DeleteOnClose);
        magnified->open();
    });
}

MagnifiedCardPreview::MagnifiedCardPreview(const TemplatePreviewCard::Inputs& inputs,
                                           std::shared_ptr<const BarcodeEncoder> encoder,
                                           std::shared_ptr<card_printing::CardImageCache> pictures, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("library-cards-magnified-preview"));
    setModal(true);
    const auto& t = libraryCardPageTexts(inputs.language);
    setWindowTitle(panelText(t.preview));
    setLayoutDirection(inputs.language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
    if (parent) resize(parent->size());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->addWidget(print_labels_style::titleLabel(panelText(t.preview), 22, this), 1);
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("library-cards-magnified-close"));
    close->setToolTip(panelText(t.close));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(close);
    column->addLayout(head);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(print_labels_style::titleLabel(panelText(t.zoom), 13, body));
    _slider = new QSlider(Qt::Horizontal, body);
    _slider->setObjectName(QStringLiteral("library-cards-zoom"));
    _slider->setRange(10, 40);  // 0.05 a step
    _slider->setValue(20);
    zoomRow->addWidget(_slider, 1);
    _percent = new QLabel(body);
    _percent->setFixedWidth(48);
    _percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zoomRow->addWidget(_percent);
    bodyColumn->addLayout(zoomRow);
    _cardHost = body;
    _card = new TemplatePreviewCard(std::move(encoder), std::move(pictures), body);
    _card->setObjectName(QStringLiteral("library-cards-magnified-card"));
    TemplatePreviewCard::Inputs frozen = inputs;
    frozen.busy = false;
    frozen.printing = false;
    _card->setInputs(frozen);
    bodyColumn->addWidget(_card, 0, Qt::AlignHCenter | Qt::AlignTop);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    connect(_slider, &QSlider::valueChanged, this, [this](int value) { setZoom(value * 0.05); });
    setZoom(1.0);
}

void MagnifiedCardPreview::setZoom(double zoom) {
    _zoom = std::clamp(zoom, 0.5, 2.0);
    const int step = static_cast<int>(std::lround(_zoom / 0.05));
    if (_slider->value() != step) _slider->setValue(step);
    const QString percent = QString::number(std::lround(_zoom * 100)) + QStringLiteral("%");
    _percent->setText(percent);
    _slider->setToolTip(percent);
    fitCard();
}

void MagnifiedCardPreview::fitCard() {
    const int room = std::max(1, _cardHost->width());
    _card->setFixedWidth(std::min(room, static_cast<int>(std::lround(400 * _zoom))));
}

void MagnifiedCardPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitCard();
}

}  // namespace shelvora

#include "moc_library_cards_preview_panel.cpp"
