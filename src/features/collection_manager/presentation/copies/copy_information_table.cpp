#include "features/collection_manager/presentation/copies/copy_information_table.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/header_section_overlay.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/copy_viewer_fields.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "features/collection_manager/domain/material_json_values.h"
#include "features/collection_manager/presentation/copies/copy_information_copy_delegate.h"

namespace shelvora {

CopyInformationTable::CopyInformationTable(QWidget* parent) : QTableWidget(parent) {
    const CopiesDialogTexts& texts = copiesDialogTexts(LocalizationScope::current());
    setObjectName(QStringLiteral("copy-information-table"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setDefaultSectionSize(220);
    horizontalHeader()->setFixedHeight(48);
    // Rows of 58 to 76 high; cells show at most two lines.
    verticalHeader()->setDefaultSectionSize(58);
    verticalHeader()->setMinimumSectionSize(58);
    verticalHeader()->setMaximumSectionSize(76);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    _copyDelegate = new CopyInformationCopyDelegate(LocalizationScope::text(texts.copiedToClipboard), this);
    setItemDelegate(_copyDelegate);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (_filling || item->column() != 0 || !(item->flags() & Qt::ItemIsUserCheckable)) return;
        if (onRowSelected) onRowSelected(rowIndexAt(item->row()), item->checkState() == Qt::Checked);
    });

    _accessionHeading = new QWidget(horizontalHeader());
    auto* headingRow = new QHBoxLayout(_accessionHeading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(4);
    auto* label = new QLabel(LocalizationScope::text(texts.accessionLabel), _accessionHeading);
    label->setObjectName(QStringLiteral("copy-accession-number-heading"));
    label->setFont(AppTheme::textFont(13, QFont::Bold));
    headingRow->addWidget(label);
    _accessionButton = new QToolButton(_accessionHeading);
    _accessionButton->setObjectName(QStringLiteral("copy-accession-settings-shortcut"));
    _accessionButton->setToolTip(LocalizationScope::text(texts.accessionSettings));
    _accessionButton->setAccessibleName(LocalizationScope::text(texts.accessionSettings));
    _accessionButton->setAutoRaise(true);
    _accessionButton->setFixedSize(36, 36);
    _accessionButton->setCursor(Qt::PointingHandCursor);
    _accessionButton->setIcon(ControlIcons::icon(
        ControlIcons::table(16, QColor(AppColors::forTheme(AppTheme::isDarkActive()).mutedText))));
    connect(_accessionButton, &QToolButton::clicked, this, [this] {
        if (onOpenAccessionSettings) onOpenAccessionSettings();
    });
    headingRow->addWidget(_accessionButton);
    _accessionHeading->hide();
    _accessionOverlay = HeaderSectionOverlay::keep(horizontalHeader(), -1, _accessionHeading);

    _tickAll = new QCheckBox(horizontalHeader());
    _tickAll->setObjectName(QStringLiteral("copy-information-tick-all"));
    _tickAll->setAccessibleName(LocalizationScope::text(texts.copyNumber));
    _tickAll->hide();
    connect(_tickAll, &QCheckBox::clicked, this, [this](bool ticked) {
        if (onAllSelected) onAllSelected(_indexes, ticked);
    });
    _tickAllOverlay = HeaderSectionOverlay::keep(horizontalHeader(), -1, _tickAll);
}

void CopyInformationTable::setEntries(const std::vector<nlohmann::ordered_json>& columns,
                                      const nlohmann::ordered_json& rows, const std::vector<std::size_t>& indexes,
                                      bool selectionEnabled, const std::set<std::size_t>& selected,
                                      const std::string& dateFormat) {
    const CopiesDialogTexts& texts = copiesDialogTexts(LocalizationScope::current());
    _filling = true;
    _indexes = indexes;
    clear();
    setColumnCount(static_cast<int>(columns.size()) + 1);
    setRowCount(static_cast<int>(indexes.size()));
    // With the tick-all box the number heading moves aside for it.
    QStringList headings{selectionEnabled ? QString() : LocalizationScope::text(texts.copyNumber)};
    int accessionSection = -1;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (material_json::trimmedText(columns[column], "key") == "accessionNumber" && accessionSection < 0) {
            accessionSection = static_cast<int>(column) + 1;
            headings << QString();
            continue;
        }
        headings << QString::fromStdString(collectionFieldLabel(LocalizationScope::current(), columns[column]));
    }
    setHorizontalHeaderLabels(headings);
    // "Copy #" 128 wide, each value column 336.
    setColumnWidth(0, 128);
    for (int section = 1; section < columnCount(); ++section) setColumnWidth(section, 336);
    const QString notSet = LocalizationScope::text(texts.notSet);
    std::vector<QString> copyTooltips;
    for (const auto& column : columns) {
        copyTooltips.push_back(isCopyInformationCopyableField(column)
                                   ? LocalizationScope::text(texts.copyValue) + QStringLiteral(": ") +
                                         QString::fromStdString(collectionFieldLabel(LocalizationScope::current(), column))
                                   : QString());
    }
    std::size_t ticked = 0;
    for (int line = 0; line < static_cast<int>(indexes.size()); ++line) {
        const std::size_t index = indexes[static_cast<std::size_t>(line)];
        auto* number = new QTableWidgetItem(QStringLiteral("#%1").arg(line + 1));
        number->setFlags(Qt::ItemIsEnabled);
        if (selectionEnabled) {
            number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            number->setCheckState(selected.count(index) ? Qt::Checked : Qt::Unchecked);
            ticked += selected.count(index);
        }
        setItem(line, 0, number);
        const auto& row = rows.at(index);
        for (std::size_t column = 0; column < columns.size(); ++column) {
            auto* cell = new QTableWidgetItem(
                QString::fromStdString(copyCellText(row, columns[column], texts.notSet, dateFormat)));
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (!copyTooltips[column].isEmpty() && cell->text() != notSet) {
                cell->setData(CopyInformationCopyDelegate::kCopyTooltipRole, copyTooltips[column]);
            }
            setItem(line, static_cast<int>(column) + 1, cell);
        }
    }
    _accessionHeading->setVisible(accessionSection >= 0);
    _accessionOverlay->setSection(accessionSection);
    _tickAll->setVisible(selectionEnabled);
    _tickAll->setChecked(selectionEnabled && !indexes.empty() && ticked == indexes.size());
    _tickAllOverlay->setSection(selectionEnabled ? 0 : -1);
    _filling = false;
}

QRect CopyInformationTable::copyButtonRect(int line, int column) const {
    const QModelIndex index = model()->index(line, column);
    if (!index.isValid() || index.data(CopyInformationCopyDelegate::kCopyTooltipRole).toString().isEmpty()) return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.font = index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>() : font();
    return CopyInformationCopyDelegate::buttonIn(option, index);
}

}  // namespace shelvora
