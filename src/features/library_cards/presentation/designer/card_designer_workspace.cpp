#include "features/library_cards/presentation/designer/card_designer_workspace.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

#include "core/localization/library_card_texts_designer.h"
#include "core/localization/library_card_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/domain/library_cards/card_element_labels.h"
#include "features/library_cards/presentation/designer/card_designer_canvas.h"
#include "features/library_cards/presentation/designer/card_designer_inspector.h"
#include "features/library_cards/presentation/designer/card_designer_style.h"

namespace shelvora {
namespace {

using library_cards::CardDesignerState;

constexpr int kSideBySideFrom = 980;
constexpr int kStackedCanvasHeight = 430;

// The zoom strip takes the wheel itself: up zooms in, anything else out.
class ZoomStrip final : public QFrame {
public:
    std::function<void(double)> step;
    using QFrame::QFrame;

protected:
    void wheelEvent(QWheelEvent* event) override {
        if (step) step(event->angleDelta().y() > 0 ? library_cards::kDesignerZoomStep : -library_cards::kDesignerZoomStep);
        event->accept();
    }
};

}  // namespace

CardDesignerWorkspace::CardDesignerWorkspace(AppLanguage language, std::shared_ptr<const BarcodeEncoder> encoder,
                                             std::vector<library_cards::LibraryCardDataField> dataFields,
                                             CardDesignerWorkspaceActions actions, QWidget* parent)
    : QWidget(parent), _texts(libraryCardDesignerTexts(language)), _actions(std::move(actions)) {
    const auto edit = [this](std::function<void(CardDesignerState&)> change) {
        return [this, change = std::move(change)] {
            if (_actions.edit) _actions.edit(change);
        };
    };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(_scroll);
    _content = new QWidget(_scroll);
    _row = new QBoxLayout(QBoxLayout::LeftToRight, _content);
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(14);
    _scroll->setWidget(_content);

    // Tools
    _tools = panel(card_designer_style::text(_texts.tools), _content);
    const auto& cardTexts = libraryCardTexts(language);
    const std::pair<const char*, std::string_view> tools[] = {
        {"text", cardTexts.elementText},           {"data_field", cardTexts.elementDataField},
        {"member_photo", cardTexts.elementMemberPhoto}, {"organization_logo", cardTexts.elementOrganizationLogo},
        {"qr_code", cardTexts.elementQrCode},      {"barcode", cardTexts.elementBarcode},
        {"shape", cardTexts.elementShape},         {"static_image", cardTexts.elementStaticImage}};
    auto* toolColumn = static_cast<QVBoxLayout*>(_tools->layout());
    for (const auto& [type, label] : tools) {
        auto* chip = new QPushButton(QStringLiteral("+   ") + card_designer_style::text(label), _tools);
        chip->setFixedHeight(40);
        chip->setStyleSheet(card_designer_style::chip());
        chip->setAccessibleName(card_designer_style::text(label));
        const std::string kind = type;
        connect(chip, &QPushButton::clicked, this, [this, kind] {
            if (kind == "static_image") {
                if (_actions.addStaticImage) _actions.addStaticImage();
                return;
            }
            if (_actions.edit) {
                _actions.edit([&](CardDesignerState& state) {
                    if (kind == "text") state.addElement(kind, std::string(_texts.staticText));
                    else state.addElement(kind);
                });
            }
        });
        toolColumn->addWidget(chip);
        _toolButtons.emplace_back(kind, chip);
    }
    toolColumn->addStretch(1);

    // Canvas pane
    _canvasPane = panel({}, _content);
    auto* canvasColumn = static_cast<QVBoxLayout*>(_canvasPane->layout());
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(card_designer_style::text(_texts.cardDesigner), _canvasPane);
    QFont heavy = title->font();
    heavy.setPixelSize(19);
    heavy.setWeight(QFont::Black);
    title->setFont(heavy);
    header->addWidget(title, 1);
    _sideSwitch = new QWidget(_canvasPane);
    auto* sideRow = new QHBoxLayout(_sideSwitch);
    sideRow->setContentsMargins(0, 0, 0, 0);
    sideRow->setSpacing(0);
    _front = new QPushButton(card_designer_style::text(_texts.front), _sideSwitch);
    _back = new QPushButton(card_designer_style::text(_texts.back), _sideSwitch);
    for (QPushButton* button : {_front, _back}) {
        button->setCheckable(true);
        button->setStyleSheet(card_designer_style::chip());
        sideRow->addWidget(button);
    }
    connect(_front, &QPushButton::clicked, this, edit([](CardDesignerState& s) { s.setSide(library_cards::PreviewSide::Front); }));
    connect(_back, &QPushButton::clicked, this, edit([](CardDesignerState& s) { s.setSide(library_cards::PreviewSide::Back); }));
    header->addWidget(_sideSwitch);
    canvasColumn->addLayout(header);

    auto* toolbars = new QHBoxLayout;
    toolbars->setSpacing(8);
    toolbars->addStretch(1);
    auto* zoom = new ZoomStrip(_canvasPane);
    zoom->setObjectName(QStringLiteral("zoomToolbar"));
    zoom->setStyleSheet(QStringLiteral("QFrame#zoomToolbar { border: 1px solid rgba(148,163,184,0.5); border-radius: 12px; }"));
    zoom->setFixedHeight(44);
    auto* zoomRow = new QHBoxLayout(zoom);
    zoomRow->setContentsMargins(6, 2, 10, 2);
    const auto zoomBy = [this](double delta) {
        if (_actions.edit) _actions.edit([delta](CardDesignerState& s) { s.setZoom(s.zoom() + delta); });
    };
    zoom->step = zoomBy;
    auto* zoomOut = new QToolButton(zoom);
    zoomOut->setText(QStringLiteral("−"));
    zoomOut->setToolTip(card_designer_style::text(_texts.zoomOut));
    zoomOut->setAccessibleName(card_designer_style::text(_texts.zoomOut));
    auto* zoomIn = new QToolButton(zoom);
    zoomIn->setText(QStringLiteral("+"));
    zoomIn->setToolTip(card_designer_style::text(_texts.zoomIn));
    zoomIn->setAccessibleName(card_designer_style::text(_texts.zoomIn));
    connect(zoomOut, &QToolButton::clicked, this, [zoomBy] { zoomBy(-library_cards::kDesignerZoomStep); });
    connect(zoomIn, &QToolButton::clicked, this, [zoomBy] { zoomBy(library_cards::kDesignerZoomStep); });
    _zoomSlider = new QSlider(Qt::Horizontal, zoom);
    _zoomSlider->setRange(5, 25);
    _zoomSlider->setFixedWidth(96);
    connect(_zoomSlider, &QSlider::valueChanged, this, [this](int tenths) {
        if (_actions.edit) _actions.edit([tenths](CardDesignerState& s) { s.setZoom(tenths / 10.0); });
    });
    _zoomText = new QLabel(zoom);
    _zoomText->setMinimumWidth(40);
    zoomRow->addWidget(zoomOut);
    zoomRow->addWidget(_zoomSlider);
    zoomRow->addWidget(zoomIn);
    zoomRow->addWidget(_zoomText);
    toolbars->addWidget(zoom);

    auto* aids = new QFrame(_canvasPane);
    aids->setObjectName(QStringLiteral("aidToolbar"));
    aids->setStyleSheet(QStringLiteral("QFrame#aidToolbar { border: 1px solid rgba(148,163,184,0.5); border-radius: 12px; }"));
    aids->setFixedHeight(44);
    auto* aidRow = new QHBoxLayout(aids);
    aidRow->setContentsMargins(6, 2, 6, 2);
    aidRow->setSpacing(6);
    const auto toggle = [&](std::string_view label, std::function<void(CardDesignerState&, bool)> set) {
        auto* chip = new QPushButton(card_designer_style::text(label), aids);
        chip->setCheckable(true);
        chip->setStyleSheet(card_designer_style::chip());
        connect(chip, &QPushButton::clicked, this, [this, set](bool on) {
            if (_actions.edit) _actions.edit([&](CardDesignerState& s) { set(s, on); });
        });
        aidRow->addWidget(chip);
        return chip;
    };
    _grid = toggle(_texts.grid, [](CardDesignerState& s, bool on) { s.setShowGrid(on); });
    _rulers = toggle(_texts.rulers, [](CardDesignerState& s, bool on) { s.setShowRulers(on); });
    _safety = toggle(_texts.safety, [](CardDesignerState& s, bool on) { s.setShowSafety(on); });
    aidRow->addWidget(new QLabel(card_designer_style::text(_texts.snapGrid), aids));
    _snap = new QComboBox(aids);
    _snap->addItem(card_designer_style::text(_texts.snapOff), 0.0);
    for (const char* step : {"0.5", "1.0", "2.0", "5.0"}) _snap->addItem(QString::fromLatin1(step) + QStringLiteral(" mm"), QString::fromLatin1(step).toDouble());
    connect(_snap, &QComboBox::activated, this, [this](int index) {
        const double step = _snap->itemData(index).toDouble();
        if (_actions.edit) _actions.edit([step](CardDesignerState& s) { s.setSnapStepMm(step); });
    });
    aidRow->addWidget(_snap);
    toolbars->addWidget(aids);
    auto* toolbarScroll = new QScrollArea(_canvasPane);
    auto* toolbarHolder = new QWidget(toolbarScroll);
    toolbarHolder->setLayout(toolbars);
    toolbarScroll->setWidget(toolbarHolder);
    toolbarScroll->setWidgetResizable(true);
    toolbarScroll->setFrameShape(QFrame::NoFrame);
    toolbarScroll->setFixedHeight(52);
    toolbarScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvasColumn->addSpacing(10);
    canvasColumn->addWidget(toolbarScroll);
    canvasColumn->addSpacing(12);

    CardDesignerCanvasActions canvasActions;
    canvasActions.select = [this](std::optional<std::string> id) {
        if (_actions.edit) _actions.edit([&](CardDesignerState& s) { s.select(id); });
    };
    canvasActions.changed = [this](const library_cards::CardElement& element) {
        if (_actions.edit) _actions.edit([&](CardDesignerState& s) { s.updateElement(element); });
    };
    canvasActions.interactionEnd = [this] {
        if (_actions.edit) _actions.edit([](CardDesignerState& s) { s.clearGuides(); });
    };
    canvasActions.deleteSelected = [this] {
        if (_actions.edit) _actions.edit([](CardDesignerState& s) { s.removeSelected(); });
    };
    canvasActions.zoomChanged = [this](double zoom) {
        if (_actions.edit) _actions.edit([zoom](CardDesignerState& s) { s.setZoom(zoom); });
    };
    _canvasScroll = new QScrollArea(_canvasPane);
    _canvasScroll->setObjectName(QStringLiteral("canvasFrame"));
    _canvasScroll->setStyleSheet(QStringLiteral("QScrollArea#canvasFrame { border: 1px solid rgba(148,163,184,0.5); border-radius: 18px; }"));
    _canvasScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _canvasScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _canvasScroll->setLayoutDirection(Qt::LeftToRight);
    auto* canvasHolder = new QWidget(_canvasScroll);
    auto* canvasLayout = new QVBoxLayout(canvasHolder);
    canvasLayout->setContentsMargins(14, 14, 14, 14);
    _canvas = new CardDesignerCanvas(std::move(encoder), language, std::move(canvasActions), canvasHolder);
    canvasLayout->addWidget(_canvas, 0, Qt::AlignLeft | Qt::AlignTop);
    canvasLayout->addStretch(1);
    _canvasScroll->setWidget(canvasHolder);
    _canvasScroll->setWidgetResizable(true);
    canvasColumn->addWidget(_canvasScroll, 1);

    // Inspector
    _inspectorPane = panel(card_designer_style::text(_texts.inspector), _content);
    CardDesignerInspectorActions inspectorActions;
    inspectorActions.select = [this](std::optional<std::string> id) {
        if (_actions.edit) _actions.edit([&](CardDesignerState& s) { s.select(id); });
    };
    inspectorActions.changed = [this](const library_cards::CardElement& element) {
        if (_actions.edit) _actions.edit([&](CardDesignerState& s) { s.updateElement(element); });
    };
    inspectorActions.remove = edit([](CardDesignerState& s) { s.removeSelected(); });
    inspectorActions.background = [this](library_cards::CardColor colour) {
        if (_actions.edit) _actions.edit([colour](CardDesignerState& s) { s.setBackgroundColor(colour); });
    };
    inspectorActions.replaceImage = [this] {
        if (_actions.replaceStaticImage) _actions.replaceStaticImage();
    };
    inspectorActions.duplicate = edit([](CardDesignerState& s) { s.duplicateSelected(); });
    inspectorActions.layer = [this](const std::string& where) {
        if (_actions.edit) _actions.edit([&](CardDesignerState& s) { s.moveSelectedLayer(where); });
    };
    _inspector = new CardDesignerInspector(language, std::move(dataFields), std::move(inspectorActions), _inspectorPane);
    _inspectorPane->layout()->addWidget(_inspector);

    _row->addWidget(_tools);
    _row->addWidget(_canvasPane, 1);
    _row->addWidget(_inspectorPane);
    arrange();
}

QWidget* CardDesignerWorkspace::panel(const QString& title, QWidget* parent) {
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("designerPanel"));
    frame->setStyleSheet(QStringLiteral("QFrame#designerPanel { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(QColor::fromRgb(colours.surface).name(), QColor::fromRgb(colours.border).name()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    if (!title.isEmpty()) {
        auto* label = new QLabel(title, frame);
        QFont font = label->font();
        font.setPixelSize(15);
        font.setWeight(QFont::Black);
        label->setFont(font);
        column->addWidget(label);
    }
    return frame;
}

QPushButton* CardDesignerWorkspace::toolButton(const std::string& type) const {
    for (const auto& [kind, button] : _toolButtons) {
        if (kind == type) return button;
    }
    return nullptr;
}

void CardDesignerWorkspace::showState(const CardDesignerState& state) {
    _sideSwitch->setVisible(state.draft().hasBack);
    _front->setChecked(state.side() == library_cards::PreviewSide::Front);
    _back->setChecked(state.side() == library_cards::PreviewSide::Back);
    {
        const QSignalBlocker block(_zoomSlider);
        _zoomSlider->setValue(static_cast<int>(std::lround(state.zoom() * 10)));
    }
    _zoomText->setText(QString::number(std::lround(state.zoom() * 100)) + QStringLiteral("%"));
    _grid->setChecked(state.showGrid());
    _rulers->setChecked(state.showRulers());
    _safety->setChecked(state.showSafety());
    for (int i = 0; i < _snap->count(); ++i) {
        if (std::abs(_snap->itemData(i).toDouble() - state.snapStepMm()) < 1e-9) _snap->setCurrentIndex(i);
    }
    _canvas->showState(state);
    _inspector->showState(state);
}

void CardDesignerWorkspace::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void CardDesignerWorkspace::arrange() {
    const bool wide = width() >= kSideBySideFrom;
    if (_arranged && wide == _sideBySide) return;
    _arranged = true;
    _sideBySide = wide;
    _row->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _row->setStretchFactor(_canvasPane, wide ? 1 : 0);
    if (wide) {
        _tools->setFixedWidth(260);
        _inspectorPane->setFixedWidth(300);
        _tools->setMinimumHeight(0);
        _inspectorPane->setMinimumHeight(0);
        _canvasScroll->setMinimumHeight(0);
        _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        _tools->setMinimumWidth(0);
        _tools->setMaximumWidth(QWIDGETSIZE_MAX);
        _inspectorPane->setMinimumWidth(0);
        _inspectorPane->setMaximumWidth(QWIDGETSIZE_MAX);
        _inspectorPane->setMinimumHeight(560);
        _canvasScroll->setMinimumHeight(kStackedCanvasHeight);
        _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

}  // namespace shelvora

#include "moc_card_designer_workspace.cpp"
