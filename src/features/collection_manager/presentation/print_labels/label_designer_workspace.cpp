#include "features/collection_manager/presentation/print_labels/label_designer_workspace.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "features/collection_manager/presentation/print_labels/label_designer_canvas.h"
#include "features/collection_manager/presentation/print_labels/label_designer_inspector.h"
#include "features/collection_manager/presentation/print_labels/label_designer_style.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"

namespace shelvora {
namespace {

constexpr int kWorkspaceWideFrom = 980;
constexpr int kWorkspaceGap = 14;

}  // namespace

LabelDesignerPanel::LabelDesignerPanel(QWidget* child, const QString& title, int icon, QWidget* parent)
    : QFrame(parent) {
    print_labels_style::decorateCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    if (!title.isEmpty()) {
        auto* header = new QHBoxLayout;
        header->setSpacing(10);
        header->addWidget(designerIconBox(static_cast<DesignerIcon>(icon), this));
        header->addWidget(print_labels_style::titleLabel(title, 18, this), 1);
        column->addLayout(header);
        column->addSpacing(10);
    }
    column->addWidget(child, 1);
}

LabelDesignerTools::LabelDesignerTools(std::function<bool(const std::string&)> add, QWidget* parent)
    : QWidget(parent), _add(std::move(add)) {
    const auto& texts = designerTexts();
    const auto& types = designerTypeTexts();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const struct {
        const char* name;
        DesignerIcon icon;
        std::string_view label;
        const char* type;
    } chips[] = {{"text", DesignerIcon::Text, types.text, "static_text"},
                 {"data_text", DesignerIcon::DataField, types.dataField, "data_text"},
                 {"qr", DesignerIcon::Qr, types.qr, "qr"},
                 {"barcode", DesignerIcon::Barcode, types.barcode, "barcode"},
                 {"shape", DesignerIcon::Shape, types.shape, "shape"},
                 {"logo", DesignerIcon::Logo, texts.logo, "static_image"},
                 {"image", DesignerIcon::Image, types.image, "static_image"}};
    for (const auto& chip : chips) {
        auto* button = designerToolChip(chip.icon, designerText(chip.label), content);
        const QString name = QString::fromLatin1(chip.name);
        const std::string type = chip.type;
        connect(button, &QPushButton::clicked, this, [this, name, type] {
            QPointer<LabelDesignerTools> alive(this);
            if (_add) _add(type);
            if (!alive) return;
            // The image chips remember which was used, also when the picture was not chosen.
            if (name == QStringLiteral("logo") || name == QStringLiteral("image")) _lastImageTool = name.toStdString();
            refresh();
        });
        column->addWidget(button);
        _chips.emplace_back(name, button);
    }
    column->addStretch(1);
    _content = content;
    _scroll = designerScrollArea(content, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scroll);
    refresh();
}

QPushButton* LabelDesignerTools::chip(const QString& name) const {
    for (const auto& [chipName, button] : _chips) {
        if (chipName == name) return button;
    }
    return nullptr;
}

void LabelDesignerTools::setNaturalHeight(bool natural) {
    _scroll->setMinimumHeight(natural ? _content->sizeHint().height() : 0);
}

void LabelDesignerTools::setSelectedType(const std::optional<std::string>& type) {
    if (type == _selectedType) return;
    _selectedType = type;
    refresh();
}

void LabelDesignerTools::refresh() {
    for (const auto& [name, button] : _chips) {
        bool active = false;
        if (_selectedType) {
            const std::string& type = *_selectedType;
            if (name == QStringLiteral("text")) active = type == "static_text";
            else if (name == QStringLiteral("logo") || name == QStringLiteral("image")) {
                active = type == "static_image" && _lastImageTool == name.toStdString();
            } else {
                active = type == name.toStdString();
            }
        }
        if (button->property("active").toBool() != active || !button->property("active").isValid()) {
            styleDesignerToolChip(button, active);
        }
    }
}

LabelDesignerWorkspace::LabelDesignerWorkspace(LabelDesignerActions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
    const auto& texts = designerTexts();
    LabelDesignerActions inner = _actions;
    _tools = new LabelDesignerTools([this](const std::string& type) { return addAndReveal(type); });
    _toolsPanel = new LabelDesignerPanel(_tools, designerText(texts.tools), static_cast<int>(DesignerIcon::Tools));
    _canvasPanel = new LabelDesignerCanvasPanel(inner);
    _inspector = new LabelDesignerInspector(inner);
    _inspectorPanel = new LabelDesignerPanel(_inspector, designerText(texts.inspector), static_cast<int>(DesignerIcon::Inspector));

    _modes = new QStackedWidget(this);
    _wide = new QWidget;
    auto* row = new QHBoxLayout(_wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kWorkspaceGap);
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _column = new QWidget;
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kWorkspaceGap);
    _scroll->setWidget(_column);
    _modes->addWidget(_wide);
    _modes->addWidget(_scroll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_modes);
    arrange(false);
}

void LabelDesignerWorkspace::arrange(bool sideBySide) {
    if (_arranged && sideBySide == _sideBySide) {
        if (!sideBySide) {
            const int windowHeight = window() ? window()->height() : height();
            _inspectorPanel->setFixedHeight(std::clamp(static_cast<int>(windowHeight * 0.7), 360, 640));
        }
        return;
    }
    _arranged = true;
    _sideBySide = sideBySide;
    auto* row = static_cast<QHBoxLayout*>(_wide->layout());
    auto* column = static_cast<QVBoxLayout*>(_column->layout());
    row->removeWidget(_toolsPanel);
    row->removeWidget(_canvasPanel);
    row->removeWidget(_inspectorPanel);
    column->removeWidget(_toolsPanel);
    column->removeWidget(_canvasPanel);
    column->removeWidget(_inspectorPanel);
    while (QLayoutItem* item = column->takeAt(0)) delete item;
    if (sideBySide) {
        _toolsPanel->setFixedWidth(250);
        _inspectorPanel->setFixedWidth(320);
        _toolsPanel->setMinimumHeight(0);
        _toolsPanel->setMaximumHeight(QWIDGETSIZE_MAX);
        _inspectorPanel->setMinimumHeight(0);
        _inspectorPanel->setMaximumHeight(QWIDGETSIZE_MAX);
        row->addWidget(_toolsPanel);
        row->addWidget(_canvasPanel, 1);
        row->addWidget(_inspectorPanel);
        _canvasPanel->setBounded(true);
        _tools->setNaturalHeight(false);
        _modes->setCurrentWidget(_wide);
    } else {
        for (QWidget* panel : {static_cast<QWidget*>(_toolsPanel), static_cast<QWidget*>(_inspectorPanel)}) {
            panel->setMinimumWidth(0);
            panel->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        _toolsPanel->setMaximumHeight(QWIDGETSIZE_MAX);
        const int windowHeight = window() ? window()->height() : height();
        _inspectorPanel->setFixedHeight(std::clamp(static_cast<int>(windowHeight * 0.7), 360, 640));
        _canvasPanel->setBounded(false);
        _tools->setNaturalHeight(true);
        column->addWidget(_toolsPanel);
        column->addWidget(_canvasPanel);
        column->addWidget(_inspectorPanel);
        column->addStretch(1);
        _modes->setCurrentWidget(_scroll);
    }
}

void LabelDesignerWorkspace::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= kWorkspaceWideFrom);
}

void LabelDesignerWorkspace::setView(const LabelDesignerView& view, const std::vector<print_labels::Json>& elements) {
    _canvasPanel->setView(view);
    _inspector->setState(elements, view.selected);
    std::optional<std::string> type;
    if (view.selected && *view.selected >= 0 && *view.selected < static_cast<int>(elements.size())) {
        const auto& element = elements[*view.selected];
        type = print_labels::labelHasValue(element, "type") ? print_labels::labelTextAt(element, "type") : "data_text";
    }
    _tools->setSelectedType(type);
}

bool LabelDesignerWorkspace::addAndReveal(const std::string& type) {
    QPointer<LabelDesignerWorkspace> alive(this);
    const bool added = _actions.add ? _actions.add(type) : false;
    if (!alive || _sideBySide || !isVisible() || !_canvasPanel->isVisible()) return added;
    // Bring the canvas into view, 5 % from the top, with an ease-out.
    QScrollBar* bar = _scroll->verticalScrollBar();
    const int target = std::clamp(_canvasPanel->y() - static_cast<int>(_scroll->viewport()->height() * 0.05), bar->minimum(),
                                  bar->maximum());
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(240);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return added;
}

}  // namespace shelvora

#include "moc_label_designer_workspace.cpp"
