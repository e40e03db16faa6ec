#include "features/collection_manager/presentation/print_labels/label_template_element_editor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "features/collection_manager/domain/print_labels/label_designer_rules.h"
#include "core/domain/print_labels/label_element_values.h"
#include "core/domain/print_labels/label_template.h"
#include "features/collection_manager/presentation/print_labels/label_designer_style.h"
#include "features/collection_manager/presentation/print_labels/label_inspector_number_field.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using print_labels::Json;

using Choices = std::vector<AppSelectItem<std::string>>;

std::string editorElementType(const Json& element) {
    return print_labels::labelHasValue(element, "type") ? print_labels::labelTextAt(element, "type") : "data_text";
}

// Shown when the key is absent: the element's stored text, else the default.
std::string editorTextOr(const Json& element, const char* key, const char* fallback) {
    return print_labels::labelHasValue(element, key) ? print_labels::labelTextAt(element, key) : fallback;
}

const char* const kBindingKeys[] = {"title",        "subtitle",    "author",      "material_type", "accession_number",
                                    "barcode_value", "rfid_uid",   "shelf_location", "call_number", "isbn",
                                    "issn",         "library_name", "copy_status", "organization_name"};

}  // namespace

LabelTemplateElementEditor::LabelTemplateElementEditor(int index, const Json& element, const std::string& unit,
                                                       LabelElementEditorActions actions, QWidget* parent)
    : QFrame(parent), _index(index), _element(element), _unit(unit), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("labelElementEditor"));
    setStyleSheet(QStringLiteral("QFrame#labelElementEditor { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kAccent, 0.04)),
                           print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kAccent, 0.45))));
    const auto& texts = designerTexts();
    const auto& typeTexts = designerTypeTexts();
    const std::string type = editorElementType(element);
    const auto patch = [this](const char* key, Json value) {
        if (_actions.patch) _actions.patch(Json{{key, std::move(value)}});
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    _warnings = new QVBoxLayout;
    _warnings->setSpacing(6);
    column->addLayout(_warnings);
    buildWarnings();

    // Units: four equal buttons in one strip.
    auto* unitRow = new QVBoxLayout;
    unitRow->setSpacing(4);
    unitRow->addWidget(designerSectionTitle(designerText(texts.units), this));
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("labelUnitStrip"));
    strip->setStyleSheet(QStringLiteral("QFrame#labelUnitStrip { border: 1px solid %1; border-radius: 10px; }")
                             .arg(print_labels_style::rgbaText(print_labels_style::softBorderColor())));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(1, 1, 1, 1);
    stripRow->setSpacing(1);
    for (const QString& name : {QStringLiteral("px"), QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("in")}) {
        auto* button = new QPushButton(name, strip);
        const bool chosen = name.toStdString() == _unit;
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                                      " padding: 6px; min-height: 0; font-size: 13px; font-weight: 700; }")
                                           .arg(QColor::fromRgb(print_labels_style::kAccent).name())
                                     : QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 6px;"
                                                      " min-height: 0; font-size: 13px; font-weight: 700; }")
                                           .arg(QColor::fromRgb(AppColors::forTheme(AppTheme::isDarkActive()).text).name()));
        connect(button, &QPushButton::clicked, this, [this, name] {
            if (_actions.unitChanged) _actions.unitChanged(name.toStdString());
        });
        stripRow->addWidget(button, 1);
        _unitButtons[name] = button;
    }
    unitRow->addWidget(strip);
    column->addLayout(unitRow);

    auto* heading = new QHBoxLayout;
    heading->addWidget(designerSectionTitle(designerText(texts.selectedItem), this));
    heading->addStretch(1);
    heading->addWidget(new QLabel(designerText(texts.layer) + QLatin1Char(' ') + QString::number(index + 1), this));
    column->addLayout(heading);

    // Position and size in the unit; each change goes back as millimetres.
    const QString unitText = QString::fromStdString(_unit);
    const double sizeMinimum = print_labels::labelInspectorMinimumSize(_unit);
    const struct {
        const char* key;
        std::string_view label;
        double fallback;
        double minimum;
    } geometry[] = {{"x", "X", 0, 0}, {"y", "Y", 0, 0}, {"w", texts.width, 20, sizeMinimum}, {"h", texts.height, 7, sizeMinimum}};
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    int cell = 0;
    for (const auto& field : geometry) {
        const std::string key = field.key;
        const double shown = print_labels::labelMmToInspectorUnit(print_labels::labelElementNum(element, field.key, field.fallback), _unit);
        auto* number = new LabelInspectorNumberField(designerText(field.label), shown, unitText, field.minimum,
                                                     [this, key](double value) {
                                                         if (_actions.patch) {
                                                             _actions.patch(Json{{key, print_labels::labelInspectorUnitToMm(value, _unit)}});
                                                         }
                                                     },
                                                     this);
        number->setObjectName(QString::fromStdString(print_labels::labelTextAt(element, "id") + "-" + key + "-" + _unit));
        _numbers[key] = number;
        grid->addWidget(number, cell / 2, cell % 2);
        ++cell;
    }
    column->addLayout(grid);

    const auto select = [&](const QString& label, Choices items, std::optional<std::string> value,
                            std::function<void(std::optional<std::string>)> chosen) {
        AppSelectFieldOptions options;
        options.label = label;
        options.dense = true;
        auto* field = new AppSelectField<std::string>(options, std::move(items), std::move(value), std::move(chosen), this);
        column->addWidget(field);
        return field;
    };
    Choices types{{"data_text", designerText(typeTexts.dataField)},
                  {"barcode", designerText(typeTexts.barcode)},
                  {"qr", designerText(typeTexts.qr)},
                  {"shape", designerText(typeTexts.shape)},
                  {"static_image", designerText(typeTexts.image)}};
    select(designerText(texts.element), types, type == "static_text" ? std::nullopt : std::optional(type),
           [patch](std::optional<std::string> chosen) { patch("type", chosen.value_or("data_text")); });
    if (type != "shape" && type != "static_image") {
        Choices bindings;
        for (const char* key : kBindingKeys) bindings.push_back({key, designerText(print_labels::labelBindingLabel(typeTexts, key))});
        select(designerText(texts.binding), bindings, editorTextOr(element, "binding", "title"),
               [patch](std::optional<std::string> chosen) { patch("binding", chosen.value_or("title")); });
    }
    const bool textType = type != "barcode" && type != "qr" && type != "shape" && type != "static_image";
    if (textType) {
        addNumberText(column, "font_size", designerText(texts.fontSize), 7);
        select(designerText(texts.fontStyle),
               {{"normal", designerText(texts.styleNormal)}, {"bold", designerText(texts.styleBold)}, {"italic", designerText(texts.styleItalic)}},
               editorTextOr(element, "font_style", "normal"),
               [patch](std::optional<std::string> chosen) { patch("font_style", chosen.value_or("normal")); });
        select(designerText(texts.textAlignment),
               {{"left", designerText(texts.alignLeft)}, {"center", designerText(texts.alignCenter)}, {"right", designerText(texts.alignRight)}},
               editorTextOr(element, "text_align", "left"),
               [patch](std::optional<std::string> chosen) { patch("text_align", chosen.value_or("left")); });
    }
    addTextField(column, "color", designerText(texts.color), QString::fromStdString(editorTextOr(element, "color", "#0f172a")));
    if (type == "static_image") {
        auto* change = new QPushButton(designerText(texts.changeImage), this);
        print_labels_style::styleOutlinedButton(change);
        connect(change, &QPushButton::clicked, this, [this] {
            if (_actions.changeImage) _actions.changeImage();
        });
        column->addWidget(change);
        _buttons["changeImage"] = change;
    }
    auto* colours = new QHBoxLayout;
    colours->setSpacing(10);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    addTextField(left, "background_color", designerText(texts.backgroundColor),
                 QString::fromStdString(editorTextOr(element, "background_color", "")));
    addTextField(right, "border_color", designerText(texts.borderColor),
                 QString::fromStdString(editorTextOr(element, "border_color", "#0f172a")));
    colours->addLayout(left, 1);
    colours->addLayout(right, 1);
    column->addLayout(colours);
    if (type == "static_image") {
        select(designerText(texts.objectFit),
               {{"contain", designerText(texts.fitContain)}, {"cover", designerText(texts.fitCover)}, {"fill", designerText(texts.fitFill)}},
               editorTextOr(element, "object_fit", "contain"),
               [patch](std::optional<std::string> chosen) { patch("object_fit", chosen.value_or("contain")); });
    }
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(10);
    auto* borderColumn = new QVBoxLayout;
    auto* opacityColumn = new QVBoxLayout;
    addNumberText(borderColumn, "border_width", designerText(texts.borderWidth), 0);
    addNumberText(opacityColumn, "opacity", designerText(texts.opacity), 1);
    numbers->addLayout(borderColumn, 1);
    numbers->addLayout(opacityColumn, 1);
    column->addLayout(numbers);

    column->addWidget(designerSectionTitle(designerText(texts.layers), this));
    auto* layers = new QHBoxLayout;
    layers->setSpacing(8);
    const struct {
        const char* name;
        DesignerIcon icon;
        std::string_view label;
    } layerActions[] = {{"duplicate", DesignerIcon::Duplicate, texts.duplicateLayer},
                        {"front", DesignerIcon::ToFront, texts.toFront},
                        {"forward", DesignerIcon::Forward, texts.forward},
                        {"backward", DesignerIcon::Backward, texts.backward},
                        {"back", DesignerIcon::ToBack, texts.toBack}};
    for (const auto& action : layerActions) {
        auto* button = designerIconButton(action.icon, designerText(action.label), this);
        const std::string name = action.name;
        connect(button, &QPushButton::clicked, this, [this, name] {
            if (name == "duplicate") {
                if (_actions.duplicate) _actions.duplicate();
            } else if (_actions.restack) {
                _actions.restack(name);
            }
        });
        layers->addWidget(button);
        _buttons[name] = button;
    }
    layers->addStretch(1);
    column->addLayout(layers);

    auto* remove = new QPushButton(designerText(texts.deleteElement), this);
    remove->setIcon(designerIconPixmap(DesignerIcon::Delete, 16, QColor::fromRgb(print_labels_style::kDanger)));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 12px;"
                                         " padding: 7px 14px; font-weight: 700; }")
                              .arg(QColor::fromRgb(print_labels_style::kDanger).name(),
                                   print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kDanger, 0.35))));
    connect(remove, &QPushButton::clicked, this, [this] {
        if (_actions.remove) _actions.remove();
    });
    column->addWidget(remove);
    _buttons["delete"] = remove;
}

QLineEdit* LabelTemplateElementEditor::addTextField(QVBoxLayout* column, const std::string& key, const QString& label,
                                                    const QString& text) {
    auto* caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px;"));
    auto* edit = new QLineEdit(text, this);
    field_limits::limitField(edit, field_bounds::TextKind::Name);
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& typed) {
        if (_actions.patch) _actions.patch(Json{{key, typed.toStdString()}});
    });
    column->addWidget(caption);
    column->addWidget(edit);
    _texts[key] = edit;
    return edit;
}

QLineEdit* LabelTemplateElementEditor::addNumberText(QVBoxLayout* column, const std::string& key, const QString& label,
                                                     double fallback) {
    const Json stored = print_labels::lenientNumberAt(_element, key, Json(fallback));
    auto* edit = addTextField(column, key, label, QString::fromStdString(print_labels::printedLabelNumber(stored)));
    edit->disconnect(this);
    // A half-typed entry writes the current value back, so it never clears the property.
    connect(edit, &QLineEdit::textEdited, this, [this, key, fallback](const QString& typed) {
        if (!_actions.patch) return;
        const auto number = print_labels::parseLabelNumberText(typed.toStdString());
        _actions.patch(Json{{key, number ? Json(*number) : print_labels::lenientNumberAt(_element, key, Json(fallback))}});
    });
    return edit;
}

void LabelTemplateElementEditor::buildWarnings() {
    while (QLayoutItem* item = _warnings->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const std::string& message : print_labels::labelElementSafetyMessages(designerTexts(), _element)) {
        _warnings->addWidget(designerWarningRow(QString::fromStdString(message), this));
    }
}

void LabelTemplateElementEditor::updateElement(const Json& element) {
    _element = element;
    const struct {
        const char* key;
        double fallback;
    } geometry[] = {{"x", 0}, {"y", 0}, {"w", 20}, {"h", 7}};
    for (const auto& field : geometry) {
        _numbers[field.key]->setValue(
            print_labels::labelMmToInspectorUnit(print_labels::labelElementNum(element, field.key, field.fallback), _unit));
    }
    if (warnings().size() != static_cast<int>(print_labels::labelElementSafetyMessages(designerTexts(), element).size())) {
        buildWarnings();
    }
}

LabelInspectorNumberField* LabelTemplateElementEditor::numberField(const std::string& key) const {
    const auto found = _numbers.find(key);
    return found == _numbers.end() ? nullptr : found->second;
}

QLineEdit* LabelTemplateElementEditor::textField(const std::string& key) const {
    const auto found = _texts.find(key);
    return found == _texts.end() ? nullptr : found->second;
}

QPushButton* LabelTemplateElementEditor::unitButton(const QString& unit) const {
    const auto found = _unitButtons.find(unit);
    return found == _unitButtons.end() ? nullptr : found->second;
}

QPushButton* LabelTemplateElementEditor::actionButton(const std::string& name) const {
    const auto found = _buttons.find(name);
    return found == _buttons.end() ? nullptr : found->second;
}

QStringList LabelTemplateElementEditor::warnings() const {
    QStringList result;
    for (int i = 0; i < _warnings->count(); ++i) {
        if (auto* row = _warnings->itemAt(i)->widget()) result << row->accessibleName();
    }
    return result;
}

void LabelTemplateElementEditor::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (_actions.tap) _actions.tap();
}

}  // namespace shelvora

#include "moc_label_template_element_editor.cpp"
