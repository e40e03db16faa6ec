#include "features/collection_manager/presentation/print_labels/printer_profiles_tab.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/print_labels/label_manager_texts.h"
#include "features/collection_manager/presentation/print_labels/label_form_grid.h"
#include "features/collection_manager/presentation/print_labels/label_manager_table.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"

namespace shelvora {
namespace {

using print_labels::Json;

}  // namespace

std::vector<Json> localizedPrinterProfilePresets() {
    const auto& m = managerTexts();
    return print_labels::printerProfilePresets({m.presetA4, m.presetRoll, m.presetThermal});
}

PrinterProfilesTab::PrinterProfilesTab(View view, Actions actions, QWidget* parent)
    : QFrame(parent), _view(std::move(view)), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("print-label-printers-tab"));
    print_labels_style::decorateCard(this);
    const auto& m = managerTexts();
    const auto& t = printLabelsTexts();
    _rows = print_labels::printerProfileRows(_view.profiles, localizedPrinterProfilePresets());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* titleBlock = new QWidget(this);
    auto* titleLine = new QHBoxLayout(titleBlock);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(10);
    titleLine->addWidget(print_labels_style::iconTile(QStringLiteral("⎙"), QColor::fromRgb(print_labels_style::kAccent), titleBlock));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(print_labels_style::titleLabel(printLabelsText(m.printersTitle), 17, this));
    titles->addWidget(print_labels_style::mutedLabel(printLabelsText(m.printersSubtitle), this));
    titleLine->addLayout(titles, 1);
    auto* controls = new QWidget(this);
    auto* header = new QHBoxLayout(controls);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    const bool named = _view.printer && !isBlank(_view.printer->name);
    const QString printerText = named ? QString::fromStdString(_view.printer->name) : printLabelsText(m.selectPrinter);
    _printer = new QPushButton(this);
    _printer->setText((_view.loadingPrinters ? QStringLiteral("…  ") : QStringLiteral("⎙  ")) +
                      QFontMetrics(_printer->font()).elidedText(printerText, Qt::ElideRight, 160));
    _printer->setObjectName(QStringLiteral("print-label-printers-pick"));
    _printer->setMaximumWidth(220);
    _printer->setToolTip(printerText);
    print_labels_style::styleOutlinedButton(_printer);
    _printer->setEnabled(!_view.loadingPrinters);
    connect(_printer, &QPushButton::clicked, this, [this] {
        if (_actions.pickPrinter) _actions.pickPrinter();
    });
    header->addWidget(_printer);
    _import = new QPushButton(QStringLiteral("⇪  ") + printLabelsText(m.importAction), this);
    _import->setObjectName(QStringLiteral("print-label-printers-import"));
    print_labels_style::styleOutlinedButton(_import);
    _import->setEnabled(!_view.busy);
    connect(_import, &QPushButton::clicked, this, [this] {
        if (_actions.importFile) _actions.importFile();
    });
    header->addWidget(_import);
    _new = new QPushButton(QStringLiteral("+  ") + printLabelsText(m.newProfile), this);
    _new->setObjectName(QStringLiteral("print-label-printers-new"));
    print_labels_style::styleFilledButton(_new);
    _new->setEnabled(!_view.busy);
    connect(_new, &QPushButton::clicked, this, [this] {
        if (_actions.newProfile) _actions.newProfile();
    });
    header->addWidget(_new);
    column->addWidget(new LabelResponsiveBar(titleBlock, controls, 700, this));

    std::vector<LabelManagerColumn> columns{{printLabelsText(m.columnProfileName), 260}, {printLabelsText(m.paper), 130},
                                            {printLabelsText(m.columnMedia), 110},       {printLabelsText(m.columnDpi), 80},
                                            {printLabelsText(m.columnType), 210},        {printLabelsText(t.columnActions), 96}};
    auto fill = [this](QTableWidget* table, int r) {
        const auto& row = _rows[static_cast<std::size_t>(r)];
        const std::string name = print_labels::labelTextAt(row.profile, "name");
        auto* item = new QTableWidgetItem(QString::fromStdString(name.empty() ? "-" : name));
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        table->setItem(r, 0, item);
        table->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(print_labels::printerProfileText(row.profile, "page_size", "A4"))));
        table->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(print_labels::printerProfileText(row.profile, "media_type", "sheet"))));
        table->setItem(r, 3, new QTableWidgetItem(QString::fromStdString(print_labels::printerProfileText(row.profile, "dpi", "300"))));
    };
    auto fillWidgets = [this](QTableWidget* table, int r) {
        const auto& texts = managerTexts();
        const auto& row = _rows[static_cast<std::size_t>(r)];
        std::vector<std::pair<QString, bool>> chips{{printLabelsText(row.isProtected ? texts.markProtected : texts.markUserDefined), false}};
        if (row.isDefault) chips.push_back({printLabelsText(texts.markDefault), true});
        table->setCellWidget(r, 4, labelMarkChips(chips));
    };
    auto rowActions = [this](int r) {
        const auto& texts = managerTexts();
        const auto& row = _rows[static_cast<std::size_t>(r)];
        const Json profile = row.profile;
        const bool idle = !_view.busy;
        TableActionItems items;
        auto add = [&](std::string_view label, const std::function<void(const Json&)>& action, bool enabled, bool destructive) {
            items.push_back(TableActionItem{printLabelsText(label), {}, [action, profile] {
                                                if (action) action(profile);
                                            }, destructive, enabled, {}});
        };
        add(texts.edit, _actions.edit, idle && !row.isProtected, false);
        add(texts.copyAndModify, _actions.copyAndModify, idle, false);
        add(texts.alignmentTest, _actions.alignmentTest, idle, false);
        add(texts.exportAction, _actions.exportFile, idle, false);
        add(texts.setDefault, _actions.setDefault, idle && !row.isDefault, false);
        add(printLabelsTexts().deleteAction, _actions.remove, idle && !row.isProtected, true);
        return items;
    };
    _table = new LabelManagerTable(std::move(columns), static_cast<int>(_rows.size()), fill, rowActions,
                                   QStringLiteral("print-label-printers-table"), this, fillWidgets);
    for (int r = 0; r < static_cast<int>(_rows.size()); ++r) {
        if (_rows[static_cast<std::size_t>(r)].isDefault) _table->markSelected(r);
    }
    column->addWidget(_table);
    column->addStretch(1);
}

}  // namespace shelvora

#include "moc_printer_profiles_tab.cpp"
