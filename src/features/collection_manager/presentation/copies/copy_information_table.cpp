#include "features/collection_manager/presentation/copies/copy_information_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/header_section_overlay.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/copy_viewer_fields.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/presentation/copies/copy_information_copy_delegate.h"
#include "features/collection_manager/presentation/copies/copy_information_keys.h"
#include "features/collection_manager/presentation/copies/copy_information_model.h"

namespace shelvora {

namespace {

constexpr int kNumberColumnWidth = 128;
constexpr int kValueColumnWidth = 336;
constexpr int kMinTableWidth = 1120;
constexpr int kMinRowHeight = 58;
constexpr int kScrollbarGutter = 12;

std::vector<int> copyInformationColumnWidths(int valueColumns) {
    std::vector<int> widths{kNumberColumnWidth};
    widths.insert(widths.end(), static_cast<std::size_t>(valueColumns), kValueColumnWidth);
    return widths;
}

}  // namespace

CopyInformationTable::CopyInformationTable(QWidget* parent) : QWidget(parent) {
    const CopiesDialogTexts& texts = copiesDialogTexts(LocalizationScope::current());
    _copiedTooltip = LocalizationScope::text(texts.copiedToClipboard);
    _model = new CopyInformationModel(this);
    _model->onTicked = [this](std::size_t index, bool ticked) {
        if (onRowSelected) onRowSelected(index, ticked);
    };
    StickyDataTableOptions options;
    options.minTableWidth = kMinTableWidth;
    options.columnWidths = copyInformationColumnWidths(0);
    options.headingRowHeight = kHeadingHeight;
    options.minRowHeight = kMinRowHeight;
    options.maxRowHeight = kRowHeight;
    options.maxBodyHeight = kMaxBodyHeight;
    options.horizontalScrollbarPadding = kScrollbarGutter;
    options.enableMouseDrag = false;
    _viewport = new StickyDataTableViewport(_model, std::move(options), this);
    _viewport->setObjectName(QStringLiteral("copy-information-sticky-table"));
    OperationalTableView* table = _viewport->view();
    table->setObjectName(QStringLiteral("copy-information-table"));
    table->setAccessibleName(LocalizationScope::text(texts.copyInformation));
    table->setShowGrid(true);
    _copyDelegate = new CopyInformationCopyDelegate(_copiedTooltip, table);
    table->setItemDelegate(_copyDelegate);
    connect(_copyDelegate, &CopyInformationCopyDelegate::copyRequested, this,
            [this](const QModelIndex& index) { copyCell(index, false); });
    _keys = new CopyInformationKeys(
        table, [this](const QModelIndex& index) { return _model->hasCopyAction(index); },
        [this](const QModelIndex& index) { copyCell(index, true); });

    QHeaderView* header = table->horizontalHeader();
    _accessionHeading = new QWidget(header);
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
    _accessionOverlay = HeaderSectionOverlay::keep(header, -1, _accessionHeading);

    _tickAll = new QCheckBox(header);
    _tickAll->setObjectName(QStringLiteral("copy-information-tick-all"));
    _tickAll->setAccessibleName(LocalizationScope::text(texts.copyNumber));
    _tickAll->hide();
    connect(_tickAll, &QCheckBox::clicked, this, [this](bool ticked) {
        std::vector<std::size_t> indexes;
        for (const auto& line : _model->entries().lines) indexes.push_back(line.rowIndex);
        if (onAllSelected) onAllSelected(indexes, ticked);
    });
    _tickAllOverlay = HeaderSectionOverlay::keep(header, -1, _tickAll);
    // Tab reaches the heading's controls first, then the rows' actions, as they read.
    setTabOrder(_tickAll, _accessionButton);
    setTabOrder(_accessionButton, table);
}

OperationalTableView* CopyInformationTable::view() const { return _viewport->view(); }

int CopyInformationTable::rowCount() const { return _model->rowCount(); }

std::size_t CopyInformationTable::rowIndexAt(int line) const {
    return _model->entries().lines.at(static_cast<std::size_t>(line)).rowIndex;
}

void CopyInformationTable::setEntries(const std::vector<nlohmann::ordered_json>& columns,
                                      const nlohmann::ordered_json& rows, const std::vector<std::size_t>& indexes,
                                      bool selectionEnabled, const std::set<std::size_t>& selected,
                                      const std::string& dateFormat) {
    const CopiesDialogTexts& texts = copiesDialogTexts(LocalizationScope::current());
    CopyInformationModel::Entries entries;
    entries.notSet = LocalizationScope::text(texts.notSet);
    entries.copiedText = _copiedTooltip;
    entries.selectionEnabled = selectionEnabled;
    entries.tickName = LocalizationScope::text(texts.copyNumber);
    // With the tick-all box the number heading moves aside for it.
    entries.headings << (selectionEnabled ? QString() : LocalizationScope::text(texts.copyNumber));
    int accessionSection = -1;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const QString label = QString::fromStdString(collectionFieldLabel(LocalizationScope::current(), columns[column]));
        if (material_json::trimmedText(columns[column], "key") == "accessionNumber" && accessionSection < 0) {
            accessionSection = static_cast<int>(column) + 1;
            entries.headings << QString();
        } else {
            entries.headings << label;
        }
        entries.copyTooltips.push_back(isCopyInformationCopyableField(columns[column])
                                           ? LocalizationScope::text(texts.copyValue) + QStringLiteral(": ") + label
                                           : QString());
    }
    std::size_t ticked = 0;
    entries.lines.reserve(indexes.size());
    for (const std::size_t index : indexes) {
        CopyInformationModel::Line line;
        line.rowIndex = index;
        line.ticked = selectionEnabled && selected.count(index) > 0;
        ticked += line.ticked ? 1 : 0;
        const auto& row = rows.at(index);
        line.texts.reserve(columns.size());
        for (const auto& column : columns) {
            line.texts.push_back(QString::fromStdString(copyInformationCellText(row, column, texts, dateFormat)));
        }
        entries.lines.push_back(std::move(line));
    }
    _model->setEntries(std::move(entries));
    // "Copy #" 128 wide, each value column 336; at least 1120 in all.
    const int valueColumns = static_cast<int>(columns.size());
    _viewport->setColumns(copyInformationColumnWidths(valueColumns),
                          std::max(kMinTableWidth, kNumberColumnWidth + kValueColumnWidth * valueColumns));
    _accessionHeading->setVisible(accessionSection >= 0);
    _accessionOverlay->setSection(accessionSection);
    _tickAll->setVisible(selectionEnabled);
    _tickAll->setChecked(selectionEnabled && !indexes.empty() && ticked == indexes.size());
    _tickAllOverlay->setSection(selectionEnabled ? 0 : -1);
    placeViewport();
}

QRect CopyInformationTable::copyButtonRect(int line, int column) const {
    const QModelIndex index = _model->index(line, column);
    if (!_model->hasCopyAction(index)) return {};
    QStyleOptionViewItem option;
    option.initFrom(view());
    option.rect = view()->visualRect(index);
    option.font = view()->font();
    option.direction = view()->layoutDirection();
    return CopyInformationCopyDelegate::buttonIn(option, index);
}

QModelIndex CopyInformationTable::keyboardAction() const { return _keys->current(); }

void CopyInformationTable::copyCell(const QModelIndex& index, bool fromKeyboard) {
    if (!_model->hasCopyAction(index)) return;
    QGuiApplication::clipboard()->setText(index.data(Qt::DisplayRole).toString());
    // The view tells assistive technology of the changed description itself.
    _model->markCopied(index);
    if (fromKeyboard) {
        const QRect button = copyButtonRect(index.row(), index.column());
        QToolTip::showText(view()->viewport()->mapToGlobal(button.bottomLeft()), _copiedTooltip, view()->viewport(), {},
                           2500);
    }
}

QSize CopyInformationTable::sizeHint() const { return {kMinTableWidth, kHeadingHeight + kMaxBodyHeight + kScrollbarGutter}; }

// The dialog may be short: the rows then scroll in less than their full height.
QSize CopyInformationTable::minimumSizeHint() const { return {0, kHeadingHeight + kMinRowHeight}; }

void CopyInformationTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeViewport();
}

void CopyInformationTable::placeViewport() {
    // The table stands at the top of its place, as tall as its rows up to the cap.
    _viewport->setOfferedHeight(height());
    _viewport->setGeometry(0, 0, width(), _viewport->height());
}

}  // namespace shelvora

#include "moc_copy_information_table.cpp"
