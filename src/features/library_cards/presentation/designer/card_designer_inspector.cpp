#include "features/library_cards/presentation/designer/card_designer_inspector.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/library_card_texts_designer.h"
#include "core/widgets/app_select_field.h"
#include "core/domain/library_cards/card_binding.h"
#include "core/domain/library_cards/card_element_labels.h"
#include "core/domain/library_cards/card_scan_safety.h"
#include "features/library_cards/presentation/designer/card_designer_fields.h"
#include "features/library_cards/presentation/designer/card_designer_style.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using library_cards::CardElement;

QLabel* sectionTitle(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Black);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #64748B; margin-bottom: 8px;"));
    return label;
}

void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace

CardDesignerInspector::CardDesignerInspector(AppLanguage language,
                                             std::vector<library_cards::LibraryCardDataField> dataFields,
                                             CardDesignerInspectorActions actions, QWidget* parent)
    : QWidget(parent),
      _language(language),
      _texts(libraryCardDesignerTexts(language)),
      _dataFields(std::move(dataFields)),
      _actions(std::move(actions)),
      _sample(library_cards::PreviewSample::canonicalFallback(library_cards::PreviewDataMode::Ideal, language)),
      _template(library_cards::CardTemplate::userDefined({}, {})) {
    setObjectName(QStringLiteral("libraryCardInspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(0);
    _objectsButton = new QPushButton(card_designer_style::text(_texts.elements), this);
    _propertiesButton = new QPushButton(card_designer_style::text(_texts.properties), this);
    for (QPushButton* button : {_objectsButton, _propertiesButton}) {
        button->setCheckable(true);
        button->setStyleSheet(card_designer_style::segment());
        switchRow->addWidget(button, 1);
    }
    connect(_objectsButton, &QPushButton::clicked, this, [this] { showTab(Tab::Objects); });
    connect(_propertiesButton, &QPushButton::clicked, this, [this] { showTab(Tab::Properties); });
    column->addLayout(switchRow);
    _pages = new QStackedWidget(this);
    for (auto [content, layout] : {std::pair{&_listContent, &_listLayout}, std::pair{&_sheetContent, &_sheetLayout}}) {
        auto* scroll = new QScrollArea(_pages);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        *content = new QWidget(scroll);
        *layout = new QVBoxLayout(*content);
        (*layout)->setContentsMargins(0, 0, 6, 0);
        (*layout)->setSpacing(8);
        scroll->setWidget(*content);
        _pages->addWidget(scroll);
    }
    column->addWidget(_pages, 1);
    showTab(Tab::Objects);
}

void CardDesignerInspector::showTab(Tab tab) {
    _tab = tab;
    _objectsButton->setChecked(tab == Tab::Objects);
    _propertiesButton->setChecked(tab == Tab::Properties);
    _pages->setCurrentIndex(tab == Tab::Objects ? 0 : 1);
}

void CardDesignerInspector::setUnit(const std::string& unit) {
    if (unit == _unit) return;
    _unit = unit;
    rebuildSheet();
}

void CardDesignerInspector::chooseTile(const std::optional<std::string>& id, bool openProperties) {
    _keepObjectsTab = !openProperties;
    if (_actions.select) _actions.select(id);
    showTab(openProperties ? Tab::Properties : Tab::Objects);
}

void CardDesignerInspector::showState(const library_cards::CardDesignerState& state) {
    _template = state.draft();
    _elements = state.sideElements();
    _background = state.sideBackground();
    _selected = state.selectedElement();
    const std::optional<std::string> id = _selected ? std::optional(_selected->id) : std::nullopt;
    if (_keepObjectsTab) {
        _keepObjectsTab = false;
    } else if (id && id != _previousId) {
        showTab(Tab::Properties);
    }
    _previousId = id;
    rebuildList();
    const std::string key = (id ? *id + "|" + _selected->type : std::string("card")) + "|" + _unit;
    if (_sheetKey != key) rebuildSheet();
    else refreshSheet();
}

void CardDesignerInspector::rebuildList() {
    // A drag changes only positions and a click only the selection: the tiles stay unless the
    // list or a label changed; a new selection restyles the two tiles it moves between.
    std::string key;
    for (const CardElement& element : _elements) key += '\n' + element.id + '\t' + library_cards::elementObjectLabel(_language, element);
    const std::optional<std::string> selectedId = _selected ? std::optional(_selected->id) : std::nullopt;
    if (key == _listKey) {
        if (selectedId != _listSelection) {
            styleTile(_listSelection, false);
            styleTile(selectedId, true);
            _listSelection = selectedId;
        }
        return;
    }
    _listKey = std::move(key);
    _listSelection = selectedId;
    clearLayout(_listLayout);
    _tiles.clear();
    const auto tile = [&](const std::optional<std::string>& id, const QString& title, const QString& subtitle) {
        auto* frame = new QFrame(_listContent);
        frame->setObjectName(QStringLiteral("inspectorTile"));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(10, 8, 8, 8);
        auto* text = new QPushButton(frame);
        text->setFlat(true);
        text->setText(title + QStringLiteral("\n") + subtitle);
        text->setObjectName(QStringLiteral("inspectorTileText"));
        text->setAccessibleName(title);
        connect(text, &QPushButton::clicked, this, [this, id] { chooseTile(id, false); });
        auto* properties = new QPushButton(card_designer_style::text(_texts.properties), frame);
        properties->setFlat(true);
        properties->setObjectName(QStringLiteral("inspectorTileProperties"));
        connect(properties, &QPushButton::clicked, this, [this, id] { chooseTile(id, true); });
        row->addWidget(text, 1);
        row->addWidget(properties);
        _listLayout->addWidget(frame);
        _tiles.emplace_back(id, frame);
        styleTile(id, id == selectedId);
    };
    tile(std::nullopt, card_designer_style::text(_texts.cardCanvas), card_designer_style::text(_texts.cardBackground));
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        const CardElement& element = _elements[i];
        tile(element.id, QString::fromStdString(library_cards::elementObjectLabel(_language, element)),
             card_designer_style::text(_texts.layer) + QStringLiteral(" ") + QString::number(i + 1));
    }
    _listLayout->addStretch(1);
}

void CardDesignerInspector::styleTile(const std::optional<std::string>& id, bool selected) {
    // One style sheet per tile, its buttons included, so that a selection restyles one widget.
    static const QString buttons = QStringLiteral(
        "QPushButton#inspectorTileText { background: transparent; color: palette(text); text-align: left;"
        " border: none; font-weight: 700; }"
        " QPushButton#inspectorTileProperties { background: transparent; color: #0D9488; font-weight: 700;"
        " border: none; }");
    static const QString selectedStyle =
        QStringLiteral("QFrame#inspectorTile { background: rgba(20,184,166,0.12); border: 1px solid #14B8A6; border-radius: 12px; } ") +
        buttons;
    static const QString plainStyle =
        QStringLiteral("QFrame#inspectorTile { border: 1px solid rgba(148,163,184,0.45); border-radius: 12px; } ") + buttons;
    for (const auto& [tileId, frame] : _tiles) {
        if (tileId == id) {
            frame->setStyleSheet(selected ? selectedStyle : plainStyle);
            return;
        }
    }
}

void CardDesignerInspector::change(const std::function<CardElement(CardElement)>& edit) {
    if (!_selected || !_actions.changed) return;
    _actions.changed(edit(*_selected));
}

QWidget* CardDesignerInspector::unitSelector(QWidget* parent) {
    auto* box = new QFrame(parent);
    // One style sheet for the four options: each sheet a widget holds is read and applied apart.
    box->setStyleSheet(card_designer_style::segment());
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(0);
    auto* label = new QLabel(card_designer_style::text(_texts.units), box);
    label->setStyleSheet(QStringLiteral("color: #64748B; font-weight: 700; font-size: 11px; margin-right: 8px;"));
    row->addWidget(label);
    for (const char* unit : {"px", "mm", "cm", "in"}) {
        auto* option = new QPushButton(QString::fromLatin1(unit), box);
        option->setCheckable(true);
        option->setChecked(_unit == unit);
        option->setAccessibleName(QString::fromLatin1(unit));
        connect(option, &QPushButton::clicked, this, [this, unit] { setUnit(unit); });
        row->addWidget(option, 1);
    }
    return box;
}

void CardDesignerInspector::rebuildSheet() {
    clearLayout(_sheetLayout);
    _refreshers.clear();
    _warning = nullptr;
    _sheetKey = (_selected ? _selected->id + "|" + _selected->type : std::string("card")) + "|" + _unit;
    QWidget* parent = _sheetContent;
    if (!_selected) {
        _sheetLayout->addWidget(sectionTitle(card_designer_style::text(_texts.cardBackground), parent));
        auto* colour = new CardColorField(card_designer_style::text(_texts.backgroundColor), _texts, [this](QRgb c) {
            if (_actions.background) _actions.background(c);
        }, parent);
        colour->setColor(_background);
        _sheetLayout->addWidget(colour);
        _refreshers.push_back([this, colour](const CardElement&) { colour->setColor(_background); });
        _sheetLayout->addStretch(1);
        return;
    }
    const CardElement& e = *_selected;
    const std::string& type = e.type;
    if (type == "barcode") {
        _warning = new QLabel(parent);
        _warning->setWordWrap(true);
        _warning->setObjectName(QStringLiteral("inspectorWarning"));
        _warning->setStyleSheet(QStringLiteral("QLabel#inspectorWarning { background: #FFF7ED; border: 1px solid #F59E0B;"
                                               " border-radius: 14px; padding: 10px; color: #92400E; font-size: 12px;"
                                               " font-weight: 800; }"));
        _sheetLayout->addWidget(_warning);
    }
    const std::string typeLabel = library_cards::elementTypeLabel(_language, type);
    const std::string objectLabel = library_cards::elementObjectLabel(_language, e);
    auto* banner = new QLabel(card_designer_style::text(_texts.selectedObject) + QStringLiteral("\n") +
                                  QString::fromStdString(objectLabel == typeLabel ? typeLabel
                                                                                  : objectLabel + " (" + typeLabel + ")"),
                              parent);
    banner->setObjectName(QStringLiteral("selectedObjectBanner"));
    banner->setStyleSheet(QStringLiteral("QLabel#selectedObjectBanner { border: 1px solid rgba(20,184,166,0.45); border-radius: 12px;"
                                         " padding: 8px; font-weight: 700; }"));
    _sheetLayout->addWidget(banner);
    _sheetLayout->addWidget(unitSelector(parent));
    _sheetLayout->addWidget(sectionTitle(card_designer_style::text(_texts.selectedItem), parent));

    const QString unit = QString::fromStdString(_unit);
    const auto shown = [this](char axis, double px) {
        return library_cards::pixelsToInspectorUnit(axis, _template, _unit, px);
    };
    const auto stored = [this](char axis, double value) {
        return library_cards::inspectorUnitToPixels(axis, _template, _unit, value);
    };
    const auto number = [&](std::string_view label, const QString& suffix, double minimum, std::optional<double> maximum,
                            std::function<double(const CardElement&)> read, std::function<void(double)> write) {
        auto* field = new CardInspectorNumberField(card_designer_style::text(label), suffix, minimum, maximum, std::move(write), parent);
        field->setValue(read(e));
        _sheetLayout->addWidget(field);
        _refreshers.push_back([field, read](const CardElement& now) { field->setValue(read(now)); });
        return field;
    };
    const bool square = type == "member_photo" || type == "organization_logo";
    number(_texts.x, unit, 0, std::nullopt, [=](const CardElement& now) { return shown('x', now.x); },
           [=, this](double v) { change([&](CardElement c) { return c.copyWith({.x = stored('x', v)}); }); });
    number(_texts.y, unit, 0, std::nullopt, [=](const CardElement& now) { return shown('y', now.y); },
           [=, this](double v) { change([&](CardElement c) { return c.copyWith({.y = stored('y', v)}); }); });
    number(_texts.width, unit, shown('x', library_cards::inspectorMinWidthPx(e)), std::nullopt,
           [=](const CardElement& now) { return shown('x', now.width); }, [=, this](double v) {
               change([&](CardElement c) {
                   const double px = stored('x', v);
                   return square ? c.copyWith({.width = px, .height = px}) : c.copyWith({.width = px});
               });
           });
    number(_texts.height, unit, shown('y', library_cards::inspectorMinHeightPx(e)), std::nullopt,
           [=](const CardElement& now) { return shown('y', now.height); }, [=, this](double v) {
               change([&](CardElement c) {
                   const double px = stored('y', v);
                   return square ? c.copyWith({.width = px, .height = px}) : c.copyWith({.height = px});
               });
           });
    number(_texts.rotation, QStringLiteral("deg"), -180, 180.0, [](const CardElement& now) { return now.rotation; },
           [this](double v) { change([&](CardElement c) { return c.copyWith({.rotation = v}); }); });

    if (type == "text") {
        _sheetLayout->addWidget(new QLabel(card_designer_style::text(_texts.value), parent));
        auto* value = new QPlainTextEdit(QString::fromStdString(e.value), parent);
        field_limits::limitField(value, field_bounds::TextKind::Notes);
        value->setAccessibleName(card_designer_style::text(_texts.value));
        value->setFixedHeight(value->fontMetrics().lineSpacing() * 4 + 16);
        connect(value, &QPlainTextEdit::textChanged, this, [this, value] {
            const std::string text = value->toPlainText().toStdString();
            change([&](CardElement c) {
                const bool lines = c.multiline || text.find('\n') != std::string::npos;
                return c.copyWith({.value = text, .multiline = lines});
            });
        });
        _sheetLayout->addWidget(value);
    }
    if (type == "data_field" || type == "qr_code" || type == "barcode") {
        std::vector<AppSelectItem<std::string>> items;
        for (const auto& field : _dataFields) items.push_back({field.key, QString::fromStdString(field.label)});
        auto* source = new AppSelectField<std::string>(
            AppSelectFieldOptions{.label = card_designer_style::text(_texts.dataSource), .labelAbove = true}, items,
            library_cards::bindingKey(e.value), [this](std::optional<std::string> key) {
                if (!key || key->empty()) return;
                change([&](CardElement c) { return c.copyWith({.value = "{{" + *key + "}}"}); });
            },
            parent);
        source->setObjectName(QStringLiteral("inspectorDataSource"));
        _sheetLayout->addWidget(source);
    }
    if (type == "barcode") {
        auto* show = new QCheckBox(card_designer_style::text(_texts.showBarcodeValue), parent);
        show->setChecked(e.showText);
        connect(show, &QCheckBox::toggled, this, [this](bool on) {
            change([&](CardElement c) { return c.copyWith({.showText = on}); });
        });
        _sheetLayout->addWidget(show);
    }
    if (type == "static_image") {
        auto* replace = new QPushButton(card_designer_style::text(_texts.changeImage), parent);
        replace->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #0D9488; border: 1px solid #14B8A6; border-radius: 10px; padding: 8px; font-weight: 700; }"));
        connect(replace, &QPushButton::clicked, this, [this] {
            if (_actions.replaceImage) _actions.replaceImage();
        });
        _sheetLayout->addWidget(replace);
    }
    if (type == "text" || type == "data_field") {
        const auto select = [&](std::string_view label, std::vector<std::pair<std::string, std::string_view>> options,
                                std::string current, std::function<void(const std::string&)> write) {
            std::vector<AppSelectItem<std::string>> items;
            for (const auto& [value, text] : options) items.push_back({value, card_designer_style::text(text)});
            auto* field = new AppSelectField<std::string>(
                AppSelectFieldOptions{.label = card_designer_style::text(label), .labelAbove = true}, items, current,
                [write](std::optional<std::string> v) {
                    if (v && !v->empty()) write(*v);
                },
                parent);
            _sheetLayout->addWidget(field);
        };
        select(_texts.fontFamily,
               {{"Inter", "Inter"}, {"NotoSansBengali", "Noto Sans Bengali"}, {"NotoSansArabic", "Noto Sans Arabic"}},
               e.fontFamily, [this](const std::string& v) { change([&](CardElement c) { return c.copyWith({.fontFamily = v}); }); });
        number(_texts.fontSize, unit, shown('y', library_cards::kInspectorMinFontPx),
               shown('y', library_cards::kInspectorMaxFontPx), [=](const CardElement& now) { return shown('y', now.fontSize); },
               [=, this](double v) { change([&](CardElement c) { return c.copyWith({.fontSize = stored('y', v)}); }); });
        select(_texts.fontStyle, {{"normal", _texts.styleNormal}, {"bold", _texts.styleBold}, {"italic", _texts.styleItalic}},
               library_cards::inspectorFontStyle(e), [this](const std::string& v) {
                   change([&](CardElement c) { return library_cards::withInspectorFontStyle(c, v); });
               });
        select(_texts.textAlignment,
               {{"left", _texts.alignLeft}, {"center", _texts.alignCenter}, {"right", _texts.alignRight},
                {"justify", _texts.alignJustify}},
               e.textAlign, [this](const std::string& v) { change([&](CardElement c) { return c.copyWith({.textAlign = v}); }); });
        _sheetLayout->addWidget(new QLabel(card_designer_style::text(_texts.padding), parent));
        auto* padding = new QLineEdit(QString::fromStdString(library_cards::displayPadding(e.padding, _template, _unit)), parent);
        field_limits::limitField(padding, field_bounds::TextKind::Number);
        padding->setAccessibleName(card_designer_style::text(_texts.padding));
        connect(padding, &QLineEdit::textEdited, this, [this](const QString& text) {
            const auto value = library_cards::storedPadding(text.toStdString(), _template, _unit);
            change([&](CardElement c) { return c.copyWith({.padding = value}); });
        });
        _sheetLayout->addWidget(padding);
        auto* multiline = new QCheckBox(card_designer_style::text(_texts.multiline), parent);
        multiline->setChecked(e.multiline);
        connect(multiline, &QCheckBox::toggled, this, [this](bool on) {
            change([&](CardElement c) { return c.copyWith({.multiline = on}); });
        });
        _refreshers.push_back([multiline](const CardElement& now) {
            const QSignalBlocker block(multiline);
            multiline->setChecked(now.multiline);
        });
        _sheetLayout->addWidget(multiline);
    }
    const auto colourField = [&](std::string_view label, std::function<QRgb(const CardElement&)> read,
                                 std::function<CardElement(CardElement, QRgb)> write) {
        auto* field = new CardColorField(card_designer_style::text(label), _texts, [this, write](QRgb c) {
            change([&](CardElement element) { return write(element, c); });
        }, parent);
        field->setColor(read(e));
        _refreshers.push_back([field, read](const CardElement& now) { field->setColor(read(now)); });
        _sheetLayout->addWidget(field);
    };
    if (type != "static_image") {
        colourField(type == "shape" ? _texts.fillColor : _texts.color, [](const CardElement& now) { return now.color; },
                    [](CardElement c, QRgb v) { return c.copyWith({.color = v}); });
    }
    if (library_cards::supportsObjectBackground(type)) {
        colourField(_texts.backgroundColor,
                    [](const CardElement& now) { return now.backgroundColor.value_or(library_cards::kCardWhite); },
                    [](CardElement c, QRgb v) { return c.copyWith({.backgroundColor = v}); });
    }
    auto* border = new QFrame(parent);
    border->setObjectName(QStringLiteral("inspectorBorder"));
    border->setStyleSheet(QStringLiteral("QFrame#inspectorBorder { border: 1px solid rgba(148,163,184,0.45); border-radius: 14px; }"));
    auto* borderColumn = new QVBoxLayout(border);
    borderColumn->setContentsMargins(12, 12, 12, 12);
    _sheetLayout->addWidget(border);
    QVBoxLayout* outer = _sheetLayout;
    _sheetLayout = borderColumn;
    number(_texts.borderWidth, unit, 0, std::nullopt, [=](const CardElement& now) { return shown('x', now.borderWidth); },
           [=, this](double v) { change([&](CardElement c) { return c.copyWith({.borderWidth = stored('x', v)}); }); });
    colourField(_texts.borderColor, [](const CardElement& now) { return now.borderColor; },
                [](CardElement c, QRgb v) { return c.copyWith({.borderColor = v}); });
    _sheetLayout = outer;

    auto* opacityLabel = new QLabel(parent);
    auto* opacity = new QSlider(Qt::Horizontal, parent);
    opacity->setRange(0, 20);
    opacity->setAccessibleName(card_designer_style::text(_texts.opacity));
    const auto showOpacity = [this, opacityLabel, opacity](const CardElement& now) {
        const double value = std::clamp(now.opacity, 0.0, 1.0);
        opacityLabel->setText(card_designer_style::text(_texts.opacity) + QStringLiteral("  %1%").arg(library_cards::roundHalfAway(value * 100)));
        if (!opacity->isSliderDown()) {
            const QSignalBlocker block(opacity);
            opacity->setValue(static_cast<int>(library_cards::roundHalfAway(value * 20)));
        }
    };
    showOpacity(e);
    _refreshers.push_back(showOpacity);
    connect(opacity, &QSlider::valueChanged, this, [this](int step) {
        change([&](CardElement c) { return c.copyWith({.opacity = step / 20.0}); });
    });
    _sheetLayout->addWidget(opacityLabel);
    _sheetLayout->addWidget(opacity);

    _sheetLayout->addWidget(sectionTitle(card_designer_style::text(_texts.layers), parent));
    auto* layerRow = new QWidget(parent);
    layerRow->setStyleSheet(QStringLiteral("QToolButton { color: #14B8A6; border: 1px solid rgba(20,184,166,0.35); border-radius: 10px; font-size: 16px; font-weight: 800; }"));
    auto* layers = new QHBoxLayout(layerRow);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->setSpacing(8);
    const auto action = [&](std::string_view label, const QString& glyph, std::function<void()> run) {
        auto* button = new QToolButton(layerRow);
        button->setText(glyph);
        button->setToolTip(card_designer_style::text(label));
        button->setAccessibleName(card_designer_style::text(label));
        button->setFixedSize(36, 36);
        connect(button, &QToolButton::clicked, this, [run] {
            if (run) run();
        });
        layers->addWidget(button);
    };
    const auto layer = [this](const char* where) {
        return [this, where] {
            if (_actions.layer) _actions.layer(where);
        };
    };
    action(_texts.duplicate, QStringLiteral("⧉"), _actions.duplicate);
    action(_texts.toFront, QStringLiteral("⤒"), layer("front"));
    action(_texts.forward, QStringLiteral("↑"), layer("forward"));
    action(_texts.backward, QStringLiteral("↓"), layer("backward"));
    action(_texts.toBack, QStringLiteral("⤓"), layer("back"));
    layers->addStretch(1);
    _sheetLayout->addWidget(layerRow);
    auto* remove = new QPushButton(card_designer_style::text(_texts.deleteElement), parent);
    remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #DC2626; border: 1px solid #DC2626; border-radius: 10px; padding: 8px; font-weight: 700; }"));
    connect(remove, &QPushButton::clicked, this, [this] {
        if (_actions.remove) _actions.remove();
    });
    _sheetLayout->addWidget(remove);
    _sheetLayout->addStretch(1);
    refreshSheet();
}

void CardDesignerInspector::refreshSheet() {
    if (_selected) {
        for (const auto& refresh : _refreshers) refresh(*_selected);
    } else {
        for (const auto& refresh : _refreshers) refresh(CardElement::forType({}, "shape"));
    }
    if (_warning && _selected) {
        const std::string data = library_cards::resolvePreviewBinding(_selected->value, _sample);
        const std::string message = library_cards::barcodeSafetyMessage(
            _language, library_cards::barcodeSafetyForElement(data, *_selected));
        _warning->setText(QString::fromStdString(message));
        _warning->setVisible(!message.empty());
    }
}

}  // namespace shelvora

#include "moc_card_designer_inspector.cpp"
