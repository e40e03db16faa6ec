#include "features/collection_manager/presentation/print_labels/page_layout_editor_card.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/print_labels/label_manager_texts.h"
#include "core/domain/print_labels/page_layout.h"
#include "features/collection_manager/presentation/print_labels/label_form_grid.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using print_labels::Json;

}  // namespace

PageLayoutEditorCard::PageLayoutEditorCard(print_labels::LayoutEditorOpening opening, QWidget* parent)
    : PrintLabelDialogCard(QStringLiteral("▦"), QColor::fromRgb(print_labels_style::kAccent),
                           printLabelsText(opening.editing ? managerTexts().editLayout : managerTexts().createLayout),
                           printLabelsText(printLabelsTexts().close), parent),
      _opening(std::move(opening)) {
    setObjectName(QStringLiteral("print-label-layout-editor"));
    const auto& m = managerTexts();
    const auto& t = printLabelsTexts();
    _draft = print_labels::normalizedPageLayout(_opening.layout);
    _setDefault = _opening.setDefault;

    auto* form = new QWidget(this);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(14);

    auto* first = print_labels_style::outlinedCard(form, QStringLiteral("layoutEditorFirstGroup"));
    auto* firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(16, 16, 16, 16);
    firstColumn->setSpacing(14);
    _name = new QLineEdit(QString::fromStdString(_opening.name), first);
    field_limits::limitField(_name, "Layout name", field_bounds::TextKind::Name);
    _name->setObjectName(QStringLiteral("print-label-layout-name"));
    connect(_name, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(_name, &QLineEdit::returnPressed, this, [this] { save(); });
    firstColumn->addWidget(print_labels_style::captioned(printLabelsText(m.layoutName), _name, first));
    auto* grid = new LabelFormGrid(2, 620, first);
    AppSelectFieldOptions dense;
    dense.dense = true;
    dense.hideLabel = true;
    _media = new AppSelectField<std::string>(dense, {{"sheet", printLabelsText(m.sheet)}, {"roll", printLabelsText(m.roll)}},
                                             print_labels::pageLayoutMediaType(_draft),
                                             [this](std::optional<std::string> value) { chooseMediaType(value.value_or("sheet")); }, first);
    _paper = new AppSelectField<std::string>(dense, print_labels_style::labelPaperItems(), print_labels::labelTextAt(_draft, "paper"),
                                             [this](std::optional<std::string> value) { choosePaper(value.value_or("A4")); }, first);
    _orientation = new AppSelectField<std::string>(
        dense, {{"portrait", printLabelsText(m.portrait)}, {"landscape", printLabelsText(m.landscape)}},
        print_labels::labelTextAt(_draft, "orientation"),
        [this](std::optional<std::string> value) { chooseOrientation(value.value_or("portrait")); }, first);
    QWidget* firstControls[] = {print_labels_style::captioned(printLabelsText(m.mediaType), _media, first),
                                print_labels_style::captioned(printLabelsText(m.paperRoll), _paper, first),
                                print_labels_style::captioned(printLabelsText(m.orientation), _orientation, first),
                                numberControl(printLabelsText(m.columns), "columns", 1, 20, true, first),
                                numberControl(printLabelsText(m.rows), "rows", 1, 40, true, first),
                                numberControl(printLabelsText(m.startPosition), "start_position", 1, 400, true, first)};
    for (QWidget* control : firstControls) grid->addControl(control);
    firstColumn->addWidget(grid);
    formColumn->addWidget(first);

    auto* second = print_labels_style::outlinedCard(form, QStringLiteral("layoutEditorSecondGroup"));
    auto* secondColumn = new QVBoxLayout(second);
    secondColumn->setContentsMargins(16, 16, 16, 16);
    auto* secondGrid = new LabelFormGrid(2, 620, second);
    secondColumn->addWidget(secondGrid);
    const std::pair<std::string_view, const char*> gaps[] = {{m.columnGap, "column_gap"}, {m.rowGap, "row_gap"},
                                                             {m.marginTop, "margin_top"}, {m.marginLeft, "margin_left"},
                                                             {m.marginRight, "margin_right"}, {m.marginBottom, "margin_bottom"}};
    for (int i = 0; i < 6; ++i) {
        secondGrid->addControl(numberControl(printLabelsText(gaps[i].first), gaps[i].second, 0, std::nullopt, false, second));
    }
    formColumn->addWidget(second);
    formColumn->addStretch(1);

    auto* summary = print_labels_style::outlinedCard(this, QStringLiteral("layoutEditorSummary"));
    summary->setMinimumWidth(260);
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(16, 16, 16, 16);
    summaryColumn->setSpacing(10);
    auto* title = print_labels_style::titleLabel(QString(), 15, summary);
    title->setWordWrap(true);
    _summary["title"] = title;
    summaryColumn->addWidget(title);
    const std::pair<std::string_view, const char*> lines[] = {
        {m.paper, "paper"}, {m.pageSize, "page_size"}, {m.layoutDetails, "details"}, {m.startPosition, "start"}};
    for (const auto& [caption, key] : lines) {
        auto* line = new QHBoxLayout;
        line->addWidget(print_labels_style::mutedLabel(printLabelsText(caption), summary), 1);
        auto* value = new QLabel(summary);
        value->setObjectName(QStringLiteral("layout-summary-%1").arg(QString::fromUtf8(key)));
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        value->setStyleSheet(QStringLiteral("font-weight: 700;"));
        _summary[key] = value;
        line->addWidget(value);
        summaryColumn->addLayout(line);
    }
    _default = new QCheckBox(printLabelsText(m.setDefault), summary);
    _default->setObjectName(QStringLiteral("print-label-layout-set-default"));
    _default->setChecked(_setDefault);
    connect(_default, &QCheckBox::toggled, this, [this](bool on) { _setDefault = on; });
    summaryColumn->addWidget(_default);
    summaryColumn->addWidget(print_labels_style::mutedLabel(printLabelsText(t.sameLayoutNote), summary));
    summaryColumn->addStretch(1);

    placeFormAndSummary(form, summary);
    _save = addCancelAndPrimary(printLabelsText(_opening.id ? t.save : m.createLayout), QStringLiteral("print-label-layout-save"), [this] { save(); });
    refresh();
}

QWidget* PageLayoutEditorCard::numberControl(const QString& label, const std::string& key, double minimum,
                                             std::optional<double> maximum, bool whole, QWidget* parent) {
    auto* field = new QLineEdit(QString::fromStdString(print_labels::printedLabelNumber(_draft[key])), parent);
    field_limits::limitField(field, "Layout value", field_bounds::TextKind::Number);
    field->setObjectName(QStringLiteral("layout-field-%1").arg(QString::fromStdString(key)));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(field, &QLineEdit::textEdited, this, [this, key, minimum, maximum, whole](const QString& text) {
        const auto value = print_labels::layoutFieldNumber(text.toStdString(), minimum, maximum, whole);
        if (value) patch(key, *value);
    });
    _numbers[key] = field;
    return print_labels_style::captioned(label, field, parent);
}

QLineEdit* PageLayoutEditorCard::numberField(const std::string& key) const {
    const auto it = _numbers.find(key);
    return it == _numbers.end() ? nullptr : it->second;
}

QLabel* PageLayoutEditorCard::summaryValue(const std::string& which) const {
    const auto it = _summary.find(which);
    return it == _summary.end() ? nullptr : it->second;
}

void PageLayoutEditorCard::patch(const std::string& key, const Json& value) {
    _draft = print_labels::patchedPageLayout(_draft, key, value);
    refresh();
}

void PageLayoutEditorCard::chooseMediaType(const std::string& media) {
    _draft = print_labels::pageLayoutWithMediaType(_draft, media);
    // The grid fields follow a roll's single slot.
    for (const char* key : {"columns", "rows"}) {
        _numbers[key]->setText(QString::fromStdString(print_labels::printedLabelNumber(_draft[key])));
    }
    refresh();
}

void PageLayoutEditorCard::choosePaper(const std::string& paper) { patch("paper", paper); }

void PageLayoutEditorCard::chooseOrientation(const std::string& orientation) { patch("orientation", orientation); }

void PageLayoutEditorCard::refresh() {
    const QString name = _name->text().trimmed();
    _summary["title"]->setText(name.isEmpty() ? printLabelsText(_opening.editing ? managerTexts().editLayout : managerTexts().createLayout)
                                              : name);
    _summary["paper"]->setText(QString::fromStdString(print_labels::labelTextAt(_draft, "paper")));
    _summary["page_size"]->setText(QString::fromStdString(print_labels::pageLayoutSizeText(_draft)));
    _summary["details"]->setText(QString::fromStdString(print_labels::pageLayoutDetailsText(_draft)));
    _summary["start"]->setText(QString::fromStdString(print_labels::labelTextAt(_draft, "start_position")));
    _media->setValue(print_labels::pageLayoutMediaType(_draft));
    _paper->setValue(print_labels::labelTextAt(_draft, "paper"));
    _orientation->setValue(print_labels::labelTextAt(_draft, "orientation"));
    _save->setEnabled(!name.isEmpty());
}

void PageLayoutEditorCard::save() {
    _result = print_labels::layoutEditorResult(_name->text().toStdString(), _draft, _setDefault, _opening.id, _opening.createdAt);
    if (_result && finish) finish(true);
}

std::optional<Json> openPageLayoutEditor(QWidget* context, const print_labels::LayoutEditorOpening& opening, bool dismissible) {
    auto* card = new PageLayoutEditorCard(opening);
    std::optional<Json> result;
    runPrintLabelDialogCard(context, card, QSize(980, 660), [&] { result = card->result(); }, dismissible);
    return result;
}

}  // namespace shelvora

#include "moc_page_layout_editor_card.cpp"
