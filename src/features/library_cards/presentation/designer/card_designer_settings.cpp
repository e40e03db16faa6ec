#include "features/library_cards/presentation/designer/card_designer_settings.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/library_card_texts_designer.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "features/library_cards/presentation/designer/card_designer_fields.h"
#include "features/library_cards/presentation/designer/card_designer_style.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using library_cards::DesignerField;

constexpr int kTwoColumnsFrom = 880;
constexpr int kContentMaxWidth = 1120;

QFrame* group(const QString& title, QWidget* parent, QVBoxLayout** body) {
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("settingsGroup"));
    frame->setStyleSheet(QStringLiteral("QFrame#settingsGroup { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(QColor::fromRgb(colours.surface).name(), QColor::fromRgb(colours.border).name()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto* header = new QLabel(title, frame);
    header->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 900;").arg(QColor::fromRgb(colours.mutedText).name()));
    column->addWidget(header);
    *body = column;
    return frame;
}

std::pair<QPushButton*, QPushButton*> segments(const QString& off, const QString& on, QWidget* parent, QVBoxLayout* body) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* first = new QPushButton(off, parent);
    auto* second = new QPushButton(on, parent);
    for (QPushButton* button : {first, second}) {
        button->setCheckable(true);
        button->setStyleSheet(card_designer_style::segment());
        row->addWidget(button, 1);
    }
    body->addLayout(row);
    return {first, second};
}

QString presetLabel(const LibraryCardDesignerTexts& texts, const std::string& id) {
    if (id == "cr80") return card_designer_style::text(texts.presetCr80) + QStringLiteral(" (8.56 x 5.40 cm)");
    if (id == "school-landscape") return card_designer_style::text(texts.presetSchoolLandscape) + QStringLiteral(" (9.00 x 5.50 cm)");
    if (id == "portrait") return card_designer_style::text(texts.presetPortrait) + QStringLiteral(" (5.40 x 8.56 cm)");
    return card_designer_style::text(texts.presetCustom);
}

}  // namespace

CardDesignerSettings::CardDesignerSettings(AppLanguage language, CardDesignerSettingsActions actions, QWidget* parent)
    : QWidget(parent), _texts(libraryCardDesignerTexts(language)), _actions(std::move(actions)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* holder = new QWidget(scroll);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    _content = new QWidget(holder);
    _content->setMaximumWidth(kContentMaxWidth);
    centre->addStretch(0);
    centre->addWidget(_content, 1);
    centre->addStretch(0);
    scroll->setWidget(holder);
    _grid = new QGridLayout(_content);
    _grid->setSpacing(16);
    _grid->setContentsMargins(0, 0, 0, 0);

    const auto edited = [this](DesignerField field) {
        return [this, field](const QString& text) {
            if (_actions.edited) _actions.edited(field, text.toStdString());
        };
    };
    QVBoxLayout* body = nullptr;
    QFrame* basic = group(card_designer_style::text(_texts.basic), _content, &body);
    body->addWidget(new QLabel(card_designer_style::text(_texts.templateName), basic));
    _name = new QLineEdit(basic);
    field_limits::limitField(_name, "Template name", field_bounds::TextKind::Name);
    _name->setAccessibleName(card_designer_style::text(_texts.templateName));
    body->addWidget(_name);
    body->addWidget(new QLabel(card_designer_style::text(_texts.optionalDescription), basic));
    _description = new QLineEdit(basic);
    field_limits::limitField(_description, "Description", field_bounds::TextKind::Notes);
    _description->setAccessibleName(card_designer_style::text(_texts.optionalDescription));
    body->addWidget(_description);
    connect(_name, &QLineEdit::textEdited, this, edited(DesignerField::Name));
    connect(_description, &QLineEdit::textEdited, this, edited(DesignerField::Description));

    QFrame* shape = group(card_designer_style::text(_texts.shape), _content, &body);
    std::tie(_square, _rounded) = segments(card_designer_style::text(_texts.square), card_designer_style::text(_texts.rounded), shape, body);
    connect(_square, &QPushButton::clicked, this, [this] { if (_actions.roundedChosen) _actions.roundedChosen(false); });
    connect(_rounded, &QPushButton::clicked, this, [this] { if (_actions.roundedChosen) _actions.roundedChosen(true); });
    _radius = new CardStepperField(card_designer_style::text(_texts.cornerRadius), edited(DesignerField::Radius), shape);
    body->addWidget(_radius);

    QFrame* size = group(card_designer_style::text(_texts.cardSize), _content, &body);
    std::vector<AppSelectItem<std::string>> presets;
    for (const auto& preset : library_cards::cardSizePresets()) presets.push_back({preset.id, presetLabel(_texts, preset.id)});
    _preset = new AppSelectField<std::string>(AppSelectFieldOptions{.label = card_designer_style::text(_texts.presetSize), .labelAbove = true},
                                              presets, std::string("custom"), [this](std::optional<std::string> id) {
                                                  if (id && *id != "custom" && _actions.presetChosen) _actions.presetChosen(*id);
                                              }, size);
    _preset->setObjectName(QStringLiteral("cardPresetSelect"));
    std::vector<AppSelectItem<std::string>> units;
    for (const char* unit : {"cm", "mm", "inch"}) units.push_back({unit, QString::fromLatin1(unit)});
    _unit = new AppSelectField<std::string>(AppSelectFieldOptions{.label = card_designer_style::text(_texts.unit), .labelAbove = true}, units,
                                            std::string("cm"), [this](std::optional<std::string> unit) {
                                                if (unit && _actions.unitChosen) _actions.unitChosen(*unit);
                                            }, size);
    _unit->setObjectName(QStringLiteral("cardUnitSelect"));
    _width = new CardStepperField(card_designer_style::text(_texts.width), edited(DesignerField::Width), size);
    _height = new CardStepperField(card_designer_style::text(_texts.height), edited(DesignerField::Height), size);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(12);
    sizeRow->addWidget(_preset, 1);
    for (QWidget* field : std::initializer_list<QWidget*>{_unit, _width, _height}) {
        field->setMinimumWidth(140);
        sizeRow->addWidget(field);
    }
    body->addLayout(sizeRow);

    QFrame* layout = group(card_designer_style::text(_texts.layout), _content, &body);
    std::tie(_frontOnly, _frontAndBack) = segments(card_designer_style::text(_texts.frontOnly), card_designer_style::text(_texts.frontAndBack), layout, body);
    connect(_frontOnly, &QPushButton::clicked, this, [this] { if (_actions.hasBackChosen) _actions.hasBackChosen(false); });
    connect(_frontAndBack, &QPushButton::clicked, this, [this] { if (_actions.hasBackChosen) _actions.hasBackChosen(true); });
    body->addStretch(1);

    QFrame* safety = group(card_designer_style::text(_texts.printSafety), _content, &body);
    _margin = new CardStepperField(card_designer_style::text(_texts.safeMargin), edited(DesignerField::SafeMargin), safety);
    body->addWidget(_margin);
    _groups = {basic, shape, size, layout, safety};
    arrange();
}

CardStepperField* CardDesignerSettings::field(DesignerField which) const {
    switch (which) {
        case DesignerField::Width: return _width;
        case DesignerField::Height: return _height;
        case DesignerField::Radius: return _radius;
        case DesignerField::SafeMargin: return _margin;
        default: return nullptr;
    }
}

void CardDesignerSettings::showState(const library_cards::CardDesignerState& state) {
    const auto text = [&](DesignerField field) { return QString::fromStdString(state.fieldText(field)); };
    if (_name->text() != text(DesignerField::Name)) _name->setText(text(DesignerField::Name));
    if (_description->text() != text(DesignerField::Description)) _description->setText(text(DesignerField::Description));
    const QString unit = QString::fromStdString(state.cardUnit());
    const double step = library_cards::designerUnitStep(state.cardUnit());
    _radius->setUnit(unit, step, 0);
    _width->setUnit(unit, step, step);
    _height->setUnit(unit, step, step);
    _margin->setUnit(unit, step, 0);
    _radius->setText(text(DesignerField::Radius));
    _width->setText(text(DesignerField::Width));
    _height->setText(text(DesignerField::Height));
    _margin->setText(text(DesignerField::SafeMargin));
    _radius->setFieldEnabled(state.draft().roundedCorners);
    _square->setChecked(!state.draft().roundedCorners);
    _rounded->setChecked(state.draft().roundedCorners);
    _frontOnly->setChecked(!state.draft().hasBack);
    _frontAndBack->setChecked(state.draft().hasBack);
    if (_unit->value() != state.cardUnit()) _unit->setValue(state.cardUnit());
    const std::string preset = state.selectedPreset();
    if (_preset->value() != preset) _preset->setValue(preset);
}

void CardDesignerSettings::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void CardDesignerSettings::arrange() {
    const bool two = std::min(width(), kContentMaxWidth) >= kTwoColumnsFrom;
    if (_arranged && two == _twoColumns) return;
    _arranged = true;
    _twoColumns = two;
    for (QWidget* widget : _groups) _grid->removeWidget(widget);
    if (two) {
        _grid->addWidget(_groups[0], 0, 0);
        _grid->addWidget(_groups[1], 0, 1);
        _grid->addWidget(_groups[2], 1, 0, 1, 2);
        _grid->addWidget(_groups[3], 2, 0);
        _grid->addWidget(_groups[4], 2, 1);
    } else {
        for (int i = 0; i < static_cast<int>(_groups.size()); ++i) _grid->addWidget(_groups[i], i, 0, 1, 2);
    }
    _grid->setRowStretch(5, 1);
}

}  // namespace shelvora

#include "moc_card_designer_settings.cpp"
