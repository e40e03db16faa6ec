#include "features/collection_manager/presentation/copies/copy_information_table.h"

#include <QHeaderView>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/copy_viewer_fields.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"

namespace shelvora {

CopyInformationTable::CopyInformationTable(QWidget* parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("copy-information-table"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setDefaultSectionSize(220);
    horizontalHeader()->setFixedHeight(48);
    verticalHeader()->setDefaultSectionSize(58);
    setWordWrap(true);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (_filling || item->column() != 0 || !(item->flags() & Qt::ItemIsUserCheckable)) return;
        if (onRowSelected) onRowSelected(rowIndexAt(item->row()), item->checkState() == Qt::Checked);
    });
}

void CopyInformationTable::setEntries(const std::vector<nlohmann::ordered_json>& columns,
                                      const nlohmann::ordered_json& rows, const std::vector<std::size_t>& indexes,
                                      bool selectionEnabled, const std::set<std::size_t>& selected) {
    const CopiesDialogTexts& texts = copiesDialogTexts(LocalizationScope::current());
    _filling = true;
    _indexes = indexes;
    clear();
    setColumnCount(static_cast<int>(columns.size()) + 1);
    setRowCount(static_cast<int>(indexes.size()));
    QStringList headings{LocalizationScope::text(texts.copyNumber)};
    for (const auto& field : columns) {
        headings << QString::fromStdString(collectionFieldLabel(LocalizationScope::current(), field));
    }
    setHorizontalHeaderLabels(headings);
    setColumnWidth(0, 128);
    for (int line = 0; line < static_cast<int>(indexes.size()); ++line) {
        const std::size_t index = indexes[static_cast<std::size_t>(line)];
        auto* number = new QTableWidgetItem(QStringLiteral("#%1").arg(line + 1));
        number->setFlags(Qt::ItemIsEnabled);
        if (selectionEnabled) {
            number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            number->setCheckState(selected.count(index) ? Qt::Checked : Qt::Unchecked);
        }
        setItem(line, 0, number);
        const auto& row = rows.at(index);
        for (std::size_t column = 0; column < columns.size(); ++column) {
            auto* cell = new QTableWidgetItem(QString::fromStdString(copyCellText(row, columns[column], texts.notSet)));
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(line, static_cast<int>(column) + 1, cell);
        }
    }
    _filling = false;
}

}  // namespace shelvora
