#include "features/collection_manager/presentation/print_labels/label_template_settings_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/flow_layout.h"
#include "features/collection_manager/domain/print_labels/label_designer_rules.h"
#include "features/collection_manager/presentation/print_labels/label_designer_style.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

QLineEdit* settingsField(const QString& label, const QString& text, QWidget* parent, QVBoxLayout* into) {
    auto* caption = new QLabel(label, parent);
    caption->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px;"));
    auto* edit = new QLineEdit(text, parent);
    field_limits::limitField(edit, field_bounds::TextKind::Name);
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    into->addWidget(caption);
    into->addWidget(edit);
    return edit;
}

QCheckBox* settingsSwitch(const QString& label, bool on, QWidget* parent) {
    auto* box = new QCheckBox(label, parent);
    box->setChecked(on);
    box->setCursor(Qt::PointingHandCursor);
    box->setStyleSheet(QStringLiteral("QCheckBox { font-weight: 600; padding: 8px 4px; }"));
    return box;
}

}  // namespace

LabelTemplateSettingsSection::LabelTemplateSettingsSection(const QString& title, int icon, QWidget* parent)
    : QFrame(parent) {
    print_labels_style::decorateCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* mark = new QLabel(this);
    mark->setPixmap(designerIconPixmap(static_cast<DesignerIcon>(icon), 18, QColor::fromRgb(print_labels_style::kAccent)));
    header->addWidget(mark);
    header->addWidget(print_labels_style::titleLabel(title, 15, this), 1);
    column->addLayout(header);
    column->addSpacing(4);
    setAccessibleName(title);
}

void LabelTemplateSettingsSection::addRow(QWidget* widget) { static_cast<QVBoxLayout*>(layout())->addWidget(widget); }

void LabelTemplateSettingsSection::addRow(QLayout* row) { static_cast<QVBoxLayout*>(layout())->addLayout(row); }

LabelTemplateSettingsPanel::LabelTemplateSettingsPanel(const LabelTemplateSettingsValues& values,
                                                       LabelTemplateSettingsActions actions, QWidget* parent)
    : QScrollArea(parent) {
    const auto& texts = designerTexts();
    const auto& types = designerTypeTexts();
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    _content = new QWidget;
    auto* outer = new QHBoxLayout(_content);
    outer->setContentsMargins(0, 0, 0, 24);
    _sectionsBox = new QWidget(_content);
    auto* flow = new FlowLayout(_sectionsBox, 16, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    outer->addWidget(_sectionsBox, 0, Qt::AlignTop);
    outer->addStretch(1);
    setWidget(_content);

    const auto section = [&](std::string_view title, DesignerIcon icon) {
        auto* card = new LabelTemplateSettingsSection(designerText(title), static_cast<int>(icon), _sectionsBox);
        flow->addWidget(card);
        _sections.push_back(card);
        return card;
    };

    auto* basic = section(texts.basic, DesignerIcon::Basic);
    auto* basicColumn = new QVBoxLayout;
    _name = settingsField(designerText(texts.templateName), values.name, basic, basicColumn);
    basic->addRow(basicColumn);
    connect(_name, &QLineEdit::textEdited, this, [action = actions.nameEdited](const QString& text) {
        if (action) action(text);
    });

    auto* shape = section(texts.shape, DesignerIcon::Shape);
    AppSelectFieldOptions typeOptions;
    typeOptions.label = designerText(texts.labelType);
    std::vector<AppSelectItem<std::string>> labelTypes{{"barcode", designerText(types.labelTypeBarcode)},
                                                       {"spine", designerText(types.labelTypeSpine)},
                                                       {"shelf", designerText(types.labelTypeShelf)},
                                                       {"accession", designerText(types.labelTypeAccession)},
                                                       {"barcode_spine", designerText(types.labelTypeBarcodeSpine)}};
    _labelType = new AppSelectField<std::string>(typeOptions, labelTypes, values.labelType,
                                                 [action = actions.labelTypeChosen](std::optional<std::string> type) {
                                                     if (action) action(type);
                                                 },
                                                 shape);
    shape->addRow(_labelType);

    _sizeSection = section(texts.labelSize, DesignerIcon::Size);
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(12);
    auto* widthColumn = new QVBoxLayout;
    auto* heightColumn = new QVBoxLayout;
    _width = settingsField(designerText(texts.widthMm), values.width, _sizeSection, widthColumn);
    _height = settingsField(designerText(texts.heightMm), values.height, _sizeSection, heightColumn);
    _width->setFixedWidth(180);
    _height->setFixedWidth(180);
    sizes->addLayout(widthColumn);
    sizes->addLayout(heightColumn);
    sizes->addStretch(1);
    _sizeSection->addRow(sizes);
    connect(_width, &QLineEdit::textEdited, this, [action = actions.widthEdited](const QString& text) {
        if (action) action(text);
    });
    connect(_height, &QLineEdit::textEdited, this, [action = actions.heightEdited](const QString& text) {
        if (action) action(text);
    });

    auto* layoutSection = section(texts.layout, DesignerIcon::Layout);
    _frontOnly = new QPushButton(designerText(texts.frontOnly), layoutSection);
    _frontOnly->setCheckable(true);
    _frontOnly->setChecked(true);
    // The only layout there is: pressing it again keeps it chosen.
    connect(_frontOnly, &QPushButton::clicked, _frontOnly, [button = _frontOnly] { button->setChecked(true); });
    print_labels_style::styleTabButton(_frontOnly, true);
    auto* frontRow = new QHBoxLayout;
    frontRow->addWidget(_frontOnly);
    frontRow->addStretch(1);
    layoutSection->addRow(frontRow);
    auto* note = print_labels_style::mutedLabel(designerText(texts.frontOnlyNote), layoutSection);
    note->setStyleSheet(note->styleSheet() + QStringLiteral(" font-weight: 600;"));
    layoutSection->addRow(note);

    auto* safety = section(texts.printSafety, DesignerIcon::Safety);
    auto* marginColumn = new QVBoxLayout;
    _safeMargin = settingsField(designerText(texts.safeMargin), values.safeMargin, safety, marginColumn);
    safety->addRow(marginColumn);
    connect(_safeMargin, &QLineEdit::textEdited, this, [action = actions.safeMarginEdited](const QString& text) {
        if (action) action(text);
    });
    _border = settingsSwitch(designerText(texts.showLabelBorder), values.showOutputBorder, safety);
    _guides = settingsSwitch(designerText(texts.showCutGuides), values.showCuttingGuides, safety);
    connect(_border, &QCheckBox::toggled, this, [action = actions.outputBorderSet](bool on) {
        if (action) action(on);
    });
    connect(_guides, &QCheckBox::toggled, this, [action = actions.cuttingGuidesSet](bool on) {
        if (action) action(on);
    });
    safety->addRow(_border);
    safety->addRow(_guides);
    layOut(1120);
}

void LabelTemplateSettingsPanel::setLabelType(const std::string& type) { _labelType->setValue(type); }

void LabelTemplateSettingsPanel::layOut(int available) {
    const auto widths = print_labels::labelSettingsWidths(available);
    for (auto* card : _sections) card->setFixedWidth(card == _sizeSection ? widths.wide : widths.section);
    _sectionsBox->setFixedWidth(widths.content);
}

void LabelTemplateSettingsPanel::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layOut(viewport()->width());
}

}  // namespace shelvora

#include "moc_label_template_settings_panel.cpp"
