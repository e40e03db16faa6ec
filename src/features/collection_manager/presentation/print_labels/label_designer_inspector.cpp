#include "features/collection_manager/presentation/print_labels/label_designer_inspector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/domain/print_labels/label_template.h"
#include "features/collection_manager/presentation/print_labels/label_designer_style.h"
#include "features/collection_manager/presentation/print_labels/label_template_element_editor.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"

namespace shelvora {
namespace {

using print_labels::Json;
using print_labels::LabelInspectorTab;

std::string inspectorType(const Json& element) {
    return print_labels::labelHasValue(element, "type") ? print_labels::labelTextAt(element, "type") : "data_text";
}

}  // namespace

LabelInspectorObjectTile::LabelInspectorObjectTile(const Json& element, int index, bool selected, QWidget* parent)
    : QFrame(parent), _selected(selected) {
    setObjectName(QStringLiteral("labelInspectorTile"));
    setCursor(Qt::PointingHandCursor);
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    setStyleSheet(QStringLiteral("QFrame#labelInspectorTile { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(selected ? print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kAccent, 0.10))
                                    : QColor::fromRgb(colours.surface).name(),
                           selected ? QColor::fromRgb(print_labels_style::kAccent).name()
                                    : print_labels_style::rgbaText(print_labels_style::softBorderColor())));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(designerIconBox(designerIconForType(inspectorType(element)), this, 34));
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    _title = QString::fromStdString(print_labels::labelElementObjectLabel(designerTypeTexts(), element));
    auto* title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppTheme::textFont(13, QFont::Bold));
    title->setText(title->fontMetrics().elidedText(_title, Qt::ElideRight, 150));
    title->setToolTip(_title);
    auto* layer = new QLabel(designerText(designerTexts().layer) + QLatin1Char(' ') + QString::number(index + 1), this);
    layer->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(QColor::fromRgb(colours.mutedText).name()));
    words->addWidget(title);
    words->addWidget(layer);
    row->addLayout(words, 1);
    _button = new QPushButton(designerText(designerTexts().properties), this);
    _button->setIcon(designerIconPixmap(DesignerIcon::Properties, 14, QColor::fromRgb(print_labels_style::kAccent)));
    _button->setCursor(Qt::PointingHandCursor);
    _button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; font-weight: 700; padding: 4px 6px; }")
                               .arg(QColor::fromRgb(print_labels_style::kAccent).name()));
    connect(_button, &QPushButton::clicked, this, [this] {
        if (onProperties) onProperties();
    });
    row->addWidget(_button);
    setAccessibleName(_title);
}

void LabelInspectorObjectTile::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && onTap) onTap();
}

LabelDesignerInspector::LabelDesignerInspector(LabelDesignerActions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
    const auto& texts = designerTexts();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(6);
    _elementsTab = new QPushButton(designerText(texts.elements), this);
    _propertiesTab = new QPushButton(designerText(texts.properties), this);
    connect(_elementsTab, &QPushButton::clicked, this, [this] { showTab(LabelInspectorTab::Elements); });
    connect(_propertiesTab, &QPushButton::clicked, this, [this] { showTab(LabelInspectorTab::Properties); });
    segments->addWidget(_elementsTab, 1);
    segments->addWidget(_propertiesTab, 1);
    column->addLayout(segments);

    _pages = new QStackedWidget(this);
    auto* listContent = new QWidget;
    _list = new QVBoxLayout(listContent);
    _list->setContentsMargins(0, 0, 4, 0);
    _list->setSpacing(8);
    _pages->addWidget(designerScrollArea(listContent, _pages));
    auto* propertiesContent = new QWidget;
    _properties = new QVBoxLayout(propertiesContent);
    _properties->setContentsMargins(0, 0, 4, 0);
    _properties->setSpacing(12);
    _pages->addWidget(designerScrollArea(propertiesContent, _pages));
    column->addWidget(_pages, 1);
    rebuildList();
    rebuildProperties();
    refreshTabs();
}

QPushButton* LabelDesignerInspector::tabButton(LabelInspectorTab tab) const {
    return tab == LabelInspectorTab::Elements ? _elementsTab : _propertiesTab;
}

void LabelDesignerInspector::showTab(LabelInspectorTab tab) {
    _tabs.tab = tab;
    refreshTabs();
}

void LabelDesignerInspector::refreshTabs() {
    print_labels_style::styleTabButton(_elementsTab, _tabs.tab == LabelInspectorTab::Elements);
    print_labels_style::styleTabButton(_propertiesTab, _tabs.tab == LabelInspectorTab::Properties);
    _pages->setCurrentIndex(_tabs.tab == LabelInspectorTab::Elements ? 0 : 1);
}

void LabelDesignerInspector::setState(const std::vector<Json>& elements, std::optional<int> selected) {
    _elements = elements;
    _selected = selected && *selected >= 0 && *selected < static_cast<int>(elements.size()) ? selected : std::nullopt;
    // The first state only sets where later selections are compared from.
    if (_seenState) {
        print_labels::followLabelInspectorSelection(_tabs, _selected);
    } else {
        _tabs.previousIndex = _selected;
        _seenState = true;
    }
    rebuildList();
    rebuildProperties();
    refreshTabs();
}

QString LabelDesignerInspector::bannerText() const { return _banner ? _banner->text() : QString(); }

void LabelDesignerInspector::rebuildList() {
    std::vector<std::string> key;
    key.push_back(_selected ? std::to_string(*_selected) : "-");
    for (const Json& element : _elements) key.push_back(print_labels::labelElementObjectLabel(designerTypeTexts(), element) + "|" + inspectorType(element));
    if (key == _listKey && !_listKey.empty()) return;
    _listKey = key;
    _tiles.clear();
    // Later: a tile may be the one whose press asked for this.
    while (QLayoutItem* item = _list->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (_elements.empty()) {
        _list->addWidget(print_labels_style::mutedLabel(designerText(designerTexts().noElements), _list->parentWidget()));
    }
    for (int i = 0; i < static_cast<int>(_elements.size()); ++i) {
        auto* tile = new LabelInspectorObjectTile(_elements[i], i, _selected == i, _list->parentWidget());
        tile->onTap = [this, i] {
            _tabs.listSelection = true;
            if (_actions.select) _actions.select(i);
            showTab(LabelInspectorTab::Elements);
        };
        tile->onProperties = [this, i] {
            _tabs.listSelection = false;
            if (_actions.select) _actions.select(i);
            showTab(LabelInspectorTab::Properties);
        };
        _list->addWidget(tile);
        _tiles.push_back(tile);
    }
    _list->addStretch(1);
}

void LabelDesignerInspector::rebuildProperties() {
    const Json* element = _selected ? &_elements[*_selected] : nullptr;
    const std::string key = element ? std::to_string(*_selected) + "|" + print_labels::labelTextAt(*element, "id") + "|" +
                                          inspectorType(*element) + "|" + _unit + "|" +
                                          print_labels::labelElementObjectLabel(designerTypeTexts(), *element)
                                    : std::string("-");
    if (key == _editorKey && _editor && element) {
        _editor->updateElement(*element);
        return;
    }
    _editorKey = key;
    _editor = nullptr;
    _banner = nullptr;
    while (QLayoutItem* item = _properties->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget* content = _properties->parentWidget();
    if (!element) {
        _properties->addWidget(print_labels_style::mutedLabel(designerText(designerTexts().noSelection), content));
        _properties->addStretch(1);
        return;
    }
    const auto& typeTexts = designerTypeTexts();
    const QString objectLabel = QString::fromStdString(print_labels::labelElementObjectLabel(typeTexts, *element));
    const QString typeLabel = QString::fromStdString(print_labels::labelElementTypeLabel(typeTexts, *element));
    auto* banner = new QFrame(content);
    banner->setObjectName(QStringLiteral("labelSelectedObjectBanner"));
    banner->setStyleSheet(QStringLiteral("QFrame#labelSelectedObjectBanner { background: %1; border-radius: 14px; }")
                              .arg(print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kAccent, 0.10))));
    auto* bannerColumn = new QVBoxLayout(banner);
    bannerColumn->setContentsMargins(12, 10, 12, 10);
    bannerColumn->setSpacing(2);
    auto* caption = new QLabel(designerText(designerTexts().selectedObject), banner);
    caption->setStyleSheet(QStringLiteral("color: %1; font-weight: 900; font-size: 11px; letter-spacing: 1px;")
                               .arg(QColor::fromRgb(print_labels_style::kAccent).name()));
    _banner = new QLabel(objectLabel == typeLabel ? objectLabel : objectLabel + QStringLiteral(" (") + typeLabel + QLatin1Char(')'), banner);
    _banner->setTextFormat(Qt::PlainText);
    _banner->setFont(AppTheme::textFont(14, QFont::Bold));
    bannerColumn->addWidget(caption);
    bannerColumn->addWidget(_banner);
    _properties->addWidget(banner);
    const int index = *_selected;
    LabelElementEditorActions editorActions;
    editorActions.unitChanged = [this](const std::string& unit) {
        _unit = unit;
        QMetaObject::invokeMethod(this, [this] { rebuildProperties(); }, Qt::QueuedConnection);
    };
    editorActions.tap = [this, index] {
        _tabs.listSelection = false;
        if (_actions.select && _selected != index) _actions.select(index);
    };
    editorActions.duplicate = [this, index] {
        if (_actions.duplicate) _actions.duplicate(index);
    };
    editorActions.restack = [this, index](const std::string& direction) {
        if (_actions.restack) _actions.restack(index, direction);
    };
    editorActions.patch = [this, index](const Json& changes) {
        if (_actions.patch) _actions.patch(index, changes);
    };
    editorActions.changeImage = [this, index] {
        if (_actions.replaceImage) _actions.replaceImage(index);
    };
    editorActions.remove = [this, index] {
        if (_actions.remove) _actions.remove(index);
    };
    _editor = new LabelTemplateElementEditor(index, *element, _unit, std::move(editorActions), content);
    _properties->addWidget(_editor);
    _properties->addStretch(1);
}

}  // namespace shelvora

#include "moc_label_designer_inspector.cpp"
