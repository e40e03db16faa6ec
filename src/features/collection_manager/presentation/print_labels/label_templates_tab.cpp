#include "features/collection_manager/presentation/print_labels/label_templates_tab.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/print_labels/label_manager_texts.h"
#include "core/domain/print_labels/label_template.h"
#include "features/collection_manager/domain/print_labels/label_template_rows.h"
#include "features/collection_manager/presentation/print_labels/label_form_grid.h"
#include "features/collection_manager/presentation/print_labels/label_manager_table.h"
#include "features/collection_manager/presentation/print_labels/label_preview.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"

namespace shelvora {
namespace {

using print_labels::Json;
using print_labels::LabelTemplateAction;

QString shownName(const Json& row) {
    const auto& m = managerTexts();
    return print_labels::labelHasValue(row, "name") ? QString::fromStdString(print_labels::labelTextAt(row, "name"))
                                                    : printLabelsText(m.templateFallbackName);
}

QString typeWord(const Json& row) {
    const std::string type = print_labels::labelHasValue(row, "label_type") ? print_labels::labelTextAt(row, "label_type") : "barcode";
    return QString::fromStdString(print_labels::printLabelTypeLabel(
        print_labels::labelTemplateTexts(LocalizationScope::current().language()), type));
}

void styleSegment(QPushButton* button, bool selected) {
    print_labels_style::styleTabButton(button, selected);
    button->setCheckable(true);
    button->setChecked(selected);
}

}  // namespace

LabelTemplatesTab::LabelTemplatesTab(View view, Actions actions, QWidget* parent)
    : QFrame(parent), _view(std::move(view)), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("print-label-templates-tab"));
    _visible = print_labels::visibleLabelTemplateRows(_view.templates, _view.filter);
    _previewed = print_labels::previewedLabelTemplate(_visible, _view.selectedId);
    _split = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _split->setContentsMargins(0, 0, 0, 0);
    _split->setSpacing(16);
    _split->addWidget(buildManager(), 6);
    _split->addWidget(buildPreview(), 4);
}

QPushButton* LabelTemplatesTab::filterButton(const std::string& filter) const {
    return filter == "archived" ? _archived : _active;
}

void LabelTemplatesTab::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    _split->setDirection(event->size().width() >= 980 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

QWidget* LabelTemplatesTab::buildManager() {
    const auto& m = managerTexts();
    const auto& t = printLabelsTexts();
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("printLabelTemplateManager"));
    print_labels_style::decorateCard(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* titleBlock = new QWidget(panel);
    auto* titleLine = new QHBoxLayout(titleBlock);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(8);
    titleLine->addWidget(print_labels_style::iconTile(QStringLiteral("▤"), QColor::fromRgb(print_labels_style::kAccent), titleBlock));
    titleLine->addWidget(print_labels_style::titleLabel(printLabelsText(m.templatesTitle), 17, titleBlock));
    titleLine->addStretch(1);
    auto* controls = new QWidget(panel);
    auto* header = new QHBoxLayout(controls);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    _active = new QPushButton(printLabelsText(m.filterActive), panel);
    _active->setObjectName(QStringLiteral("print-label-templates-active"));
    _archived = new QPushButton(printLabelsText(m.filterArchived), panel);
    _archived->setObjectName(QStringLiteral("print-label-templates-archived"));
    for (auto [button, value] : {std::pair{_active, "active"}, std::pair{_archived, "archived"}}) {
        styleSegment(button, _view.filter == value);
        button->setEnabled(!_view.busy);
        connect(button, &QPushButton::clicked, this, [this, filter = std::string(value)] {
            if (_actions.setFilter) _actions.setFilter(filter);
        });
        header->addWidget(button);
    }
    const bool archivedView = _view.filter == "archived";
    _import = new QPushButton(QStringLiteral("⇪  ") + printLabelsText(m.importAction), panel);
    _import->setObjectName(QStringLiteral("print-label-templates-import"));
    print_labels_style::styleOutlinedButton(_import);
    _import->setEnabled(!_view.busy && !archivedView && _view.canCreate);
    connect(_import, &QPushButton::clicked, this, [this] {
        if (_actions.importFile) _actions.importFile();
    });
    header->addWidget(_import);
    _new = new QPushButton(QStringLiteral("+  ") + printLabelsText(m.newTemplate), panel);
    _new->setObjectName(QStringLiteral("print-label-templates-new"));
    print_labels_style::styleFilledButton(_new);
    _new->setEnabled(!_view.busy && !archivedView && _view.canCreate);
    connect(_new, &QPushButton::clicked, this, [this] {
        if (_actions.copyAndModify) _actions.copyAndModify(print_labels::builtInBarcodeTemplate());
    });
    header->addWidget(_new);
    // The buttons go below the title on a panel narrower than 720.
    column->addWidget(new LabelResponsiveBar(titleBlock, controls, 720, panel));

    if (_visible.empty()) {
        auto* empty = new QFrame(panel);
        empty->setObjectName(QStringLiteral("print-label-templates-empty"));
        empty->setStyleSheet(QStringLiteral("QFrame#print-label-templates-empty { border: 1px dashed %1; border-radius: 16px; }")
                                 .arg(print_labels_style::softBorderColor().name(QColor::HexArgb)));
        auto* box = new QVBoxLayout(empty);
        box->setContentsMargins(20, 28, 20, 28);
        auto* text = print_labels_style::mutedLabel(printLabelsText(archivedView ? m.noArchivedTemplates : m.noActiveTemplates), empty);
        text->setAlignment(Qt::AlignCenter);
        box->addWidget(text);
        column->addWidget(empty);
        column->addStretch(1);
        return panel;
    }

    std::vector<LabelManagerColumn> columns{{printLabelsText(m.columnTemplateName), 220},
                                            {printLabelsText(m.columnLabelType), 150},
                                            {printLabelsText(m.columnStatus), 230},
                                            {printLabelsText(t.columnActions), 96}};
    auto fill = [this](QTableWidget* table, int r) {
        const Json& row = _visible[static_cast<std::size_t>(r)];
        auto* name = new QTableWidgetItem(shownName(row));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setForeground(QColor::fromRgb(print_labels_style::kAccent));
        if (print_labels::isArchivedLabelTemplate(row)) name->setFlags(Qt::NoItemFlags);
        table->setItem(r, 0, name);
        table->setItem(r, 1, new QTableWidgetItem(typeWord(row)));
    };
    auto fillWidgets = [this](QTableWidget* table, int r) {
        const auto& texts = managerTexts();
        const Json& row = _visible[static_cast<std::size_t>(r)];
        const auto marks = print_labels::labelTemplateMarks(row);
        std::vector<std::pair<QString, bool>> chips;
        if (marks.isDefault) chips.push_back({printLabelsText(texts.markDefault), true});
        if (marks.isProtected) chips.push_back({printLabelsText(texts.markProtected), false});
        if (marks.isArchived) chips.push_back({printLabelsText(texts.markArchived), false});
        if (marks.isActive) chips.push_back({printLabelsText(texts.markActive), true});
        table->setCellWidget(r, 2, labelMarkChips(chips));
    };
    auto rowActions = [this](int r) {
        const auto& texts = managerTexts();
        const Json row = _visible[static_cast<std::size_t>(r)];
        TableActionItems items;
        auto add = [&](std::string_view label, const std::function<void(const Json&)>& action) {
            items.push_back(TableActionItem{printLabelsText(label), {}, [action, row] {
                                                if (action) action(row);
                                            }, false, !_view.busy, {}});
        };
        for (LabelTemplateAction action : print_labels::labelTemplateActions(row)) {
            switch (action) {
                case LabelTemplateAction::copyAndModify:
                    if (_view.canCreate) add(texts.copyAndModify, _actions.copyAndModify);
                    break;
                case LabelTemplateAction::edit:
                    if (_view.canUpdate) add(texts.edit, _actions.edit);
                    break;
                case LabelTemplateAction::duplicate:
                    if (_view.canCreate) add(texts.duplicate, _actions.duplicate);
                    break;
                case LabelTemplateAction::setDefault:
                    if (_view.canUpdate) add(texts.setDefault, _actions.setDefault);
                    break;
                case LabelTemplateAction::archive:
                    if (_view.canUpdate) add(texts.archive, _actions.archive);
                    break;
                case LabelTemplateAction::restore:
                    if (_view.canUpdate) add(texts.restore, _actions.restore);
                    break;
                case LabelTemplateAction::exportFile:
                    add(texts.exportAction, _actions.exportFile);
                    break;
            }
        }
        return items;
    };
    _table = new LabelManagerTable(std::move(columns), static_cast<int>(_visible.size()), fill, rowActions,
                                   QStringLiteral("print-label-templates-table"), panel, fillWidgets);
    for (int r = 0; r < static_cast<int>(_visible.size()); ++r) {
        const Json& row = _visible[static_cast<std::size_t>(r)];
        if (_view.selectedId && print_labels::labelHasValue(row, "id") && print_labels::labelTextAt(row, "id") == *_view.selectedId) {
            _table->markSelected(r);
        }
    }
    connect(_table->table(), &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (c != 0 || r < 0 || r >= static_cast<int>(_visible.size())) return;
        const Json& row = _visible[static_cast<std::size_t>(r)];
        if (print_labels::isArchivedLabelTemplate(row)) return;
        if (_actions.choose) _actions.choose(row);
    });
    column->addWidget(_table);
    column->addStretch(1);
    return panel;
}

QWidget* LabelTemplatesTab::buildPreview() {
    const auto& m = managerTexts();
    const auto& t = printLabelsTexts();
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("printLabelTemplatePreview"));
    print_labels_style::decorateCard(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(print_labels_style::titleLabel(printLabelsText(t.preview), 17, panel));
    Json normalized;
    try {
        normalized = print_labels::normalizeLabelTemplate(_previewed);
    } catch (const std::exception&) {
        normalized = print_labels::normalizeLabelTemplate(print_labels::builtInBarcodeTemplate());
    }
    const Json sample = print_labels::previewSampleForMode(print_labels::builtInPreviewSamples(), "ideal");
    auto* stage = new QHBoxLayout;
    stage->addStretch(1);
    auto* label = new LabelPreview(sample, normalized, 4.2, panel);
    label->setObjectName(QStringLiteral("print-label-template-preview"));
    stage->addWidget(label);
    stage->addStretch(1);
    column->addLayout(stage);
    auto* name = print_labels_style::titleLabel(shownName(_previewed), 16, panel);
    name->setObjectName(QStringLiteral("print-label-template-preview-name"));
    name->setWordWrap(true);
    column->addWidget(name);
    const auto marks = print_labels::labelTemplateMarks(_previewed);
    std::vector<std::pair<QString, bool>> chips{{typeWord(_previewed), true}};
    if (marks.isDefault) chips.push_back({printLabelsText(m.markDefault), true});
    if (marks.isProtected) chips.push_back({printLabelsText(m.markProtected), false});
    column->addWidget(labelMarkChips(chips, panel));
    const auto metrics = print_labels::labelTemplateMetrics(_previewed);
    column->addWidget(print_labels_style::metricChip(printLabelsText(m.labelSize), QString::fromStdString(metrics.labelSize), panel));
    column->addWidget(print_labels_style::metricChip(printLabelsText(m.safeMargin), QString::fromStdString(metrics.safeMargin), panel));
    column->addWidget(print_labels_style::metricChip(printLabelsText(m.elements), QString::number(metrics.elements), panel));
    column->addStretch(1);
    return panel;
}

}  // namespace shelvora

#include "moc_label_templates_tab.cpp"
