#include "features/collection_manager/presentation/print_labels/page_layout_tab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/print_labels/label_manager_texts.h"
#include "core/domain/print_labels/page_layout.h"
#include "features/collection_manager/presentation/print_labels/label_form_grid.h"
#include "features/collection_manager/presentation/print_labels/label_manager_table.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"

namespace shelvora {
namespace {

using print_labels::Json;
using print_labels::LayoutRowAction;

}  // namespace

PageLayoutTab::PageLayoutTab(View view, Actions actions, QWidget* parent)
    : QFrame(parent), _view(std::move(view)), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("print-label-layout-tab"));
    print_labels_style::decorateCard(this);
    const auto& m = managerTexts();
    const auto& t = printLabelsTexts();
    _rows = print_labels::layoutManagerRows(_view.currentLayout, _view.presets, _view.savedTemplates, _view.defaultTemplateId);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(print_labels_style::iconTile(QStringLiteral("▦"), QColor::fromRgb(print_labels_style::kAccent), this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(print_labels_style::titleLabel(printLabelsText(m.layoutTitle), 17, this));
    titles->addWidget(print_labels_style::mutedLabel(printLabelsText(m.layoutSubtitle), this));
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* controls = new QWidget(this);
    auto* bar = new QHBoxLayout(controls);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    _import = new QPushButton(QStringLiteral("⇪  ") + printLabelsText(m.importAction), this);
    _import->setObjectName(QStringLiteral("print-label-layouts-import"));
    print_labels_style::styleOutlinedButton(_import);
    _import->setEnabled(!_view.busy && _view.canManage);
    connect(_import, &QPushButton::clicked, this, [this] {
        if (_actions.importFile) _actions.importFile();
    });
    bar->addWidget(_import);
    _create = new QPushButton(QStringLiteral("+  ") + printLabelsText(m.createLayout), this);
    _create->setObjectName(QStringLiteral("print-label-layouts-create"));
    print_labels_style::styleFilledButton(_create);
    _create->setEnabled(!_view.busy && _view.canManage);
    connect(_create, &QPushButton::clicked, this, [this] {
        if (_actions.create) _actions.create();
    });
    bar->addWidget(_create);
    // Below 600 the buttons go under the bar's title.
    column->addWidget(new LabelResponsiveBar(print_labels_style::titleLabel(QStringLiteral("☰  ") + printLabelsText(m.customLayouts), 14, this),
                                             controls, 600, this));

    if (_rows.empty()) {
        auto* empty = print_labels_style::mutedLabel(printLabelsText(m.noLayouts), this);
        empty->setObjectName(QStringLiteral("print-label-layouts-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(80);
        empty->setStyleSheet(empty->styleSheet() + QStringLiteral(" border: 1px solid %1; border-radius: 16px;")
                                                       .arg(print_labels_style::softBorderColor().name(QColor::HexArgb)));
        column->addWidget(empty);
        column->addStretch(1);
        return;
    }
    std::vector<LabelManagerColumn> columns{{printLabelsText(m.columnTemplate), 240},
                                            {printLabelsText(m.columnMoreDetails), 330, true},
                                            {printLabelsText(m.columnType), 150},
                                            {printLabelsText(m.columnStart), 80},
                                            {printLabelsText(t.columnActions), 96}};
    auto fill = [this](QTableWidget* table, int r) {
        const auto& texts = managerTexts();
        const auto& row = _rows[static_cast<std::size_t>(r)];
        auto* name = new QTableWidgetItem(QString::fromStdString(row.name));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        if (row.isDefault) name->setText(name->text() + QStringLiteral("   ★ ") + printLabelsText(texts.markDefault));
        table->setItem(r, 0, name);
        const std::string details = row.summary ? *row.summary : print_labels::pageLayoutSummary(row.layout);
        table->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(details)));
        table->setItem(r, 3, new QTableWidgetItem(QString::fromStdString(print_labels::labelTextAt(row.layout, "start_position"))));
    };
    auto fillWidgets = [this](QTableWidget* table, int r) {
        const auto& texts = managerTexts();
        const auto& row = _rows[static_cast<std::size_t>(r)];
        table->setCellWidget(r, 2, labelMarkChips({{printLabelsText(row.isProtected ? texts.markProtected : texts.markUserDefined),
                                                    !row.isProtected}}));
    };
    auto rowActions = [this](int r) {
        const auto& texts = managerTexts();
        const auto& row = _rows[static_cast<std::size_t>(r)];
        const Json map = row.templateMap();
        TableActionItems items;
        auto add = [&](std::string_view label, const std::function<void(const Json&)>& action, bool destructive) {
            items.push_back(TableActionItem{printLabelsText(label), {}, [action, map] {
                                                if (action) action(map);
                                            }, destructive, !_view.busy, {}});
        };
        for (LayoutRowAction action : print_labels::layoutRowActions(row)) {
            switch (action) {
                case LayoutRowAction::use: add(texts.useLayout, _actions.use, false); break;
                case LayoutRowAction::copyAndModify:
                    if (_view.canManage) add(texts.copyAndModify, _actions.copyAndModify, false);
                    break;
                case LayoutRowAction::edit:
                    if (_view.canManage) add(texts.edit, _actions.edit, false);
                    break;
                case LayoutRowAction::setDefault:
                    if (_view.canManage) add(texts.setDefault, _actions.setDefault, false);
                    break;
                case LayoutRowAction::exportFile: add(texts.exportAction, _actions.exportFile, false); break;
                case LayoutRowAction::remove:
                    if (_view.canManage) add(printLabelsTexts().deleteAction, _actions.remove, true);
                    break;
            }
        }
        return items;
    };
    _table = new LabelManagerTable(std::move(columns), static_cast<int>(_rows.size()), fill, rowActions,
                                   QStringLiteral("print-label-layouts-table"), this, fillWidgets);
    for (int r = 0; r < static_cast<int>(_rows.size()); ++r) {
        if (_rows[static_cast<std::size_t>(r)].isDefault) _table->markSelected(r);
    }
    column->addWidget(_table);
    column->addStretch(1);
}

}  // namespace shelvora

#include "moc_page_layout_tab.cpp"
