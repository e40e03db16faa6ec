#include "features/collection_manager/presentation/accession_register/accession_register_table.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/stored_value_names.h"
#include "core/widgets/header_section_overlay.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/table_row_context_menu.h"
#include "features/collection_manager/domain/accession_register_query.h"
#include "features/collection_manager/domain/accession_register_selection.h"
#include "features/collection_manager/domain/accession_register_texts.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

struct AccessionTableColumn {
    std::string_view AccessionRegisterTexts::*header;
    int width;
    const char* sortKey;  // empty: not sortable
};

// The fifteen columns in order; the first (tick box) and last (actions) have no text key.
const std::vector<AccessionTableColumn>& accessionTableColumns() {
    static const std::vector<AccessionTableColumn> columns{
        {nullptr, 100, ""},
        {&AccessionRegisterTexts::columnTitle, 280, "title"},
        {&AccessionRegisterTexts::columnAccession, 160, "accessionNumber"},
        {&AccessionRegisterTexts::columnLibrary, 190, "library"},
        {&AccessionRegisterTexts::columnShelfLocation, 160, "shelfLocation"},
        {&AccessionRegisterTexts::columnStatus, 130, "status"},
        {&AccessionRegisterTexts::columnMaterialType, 160, "materialType"},
        {&AccessionRegisterTexts::columnBarcode, 190, ""},
        {&AccessionRegisterTexts::columnRfid, 170, ""},
        {&AccessionRegisterTexts::columnAcquisitionSource, 180, ""},
        {&AccessionRegisterTexts::columnVendor, 180, ""},
        {&AccessionRegisterTexts::columnPrice, 110, ""},
        {&AccessionRegisterTexts::columnPages, 110, ""},
        {&AccessionRegisterTexts::columnLastTransaction, 190, "lastTransaction"},
        {&AccessionRegisterTexts::columnActions, 72, ""}};
    return columns;
}

const AccessionRegisterTexts& accessionTableTexts() { return accessionRegisterTexts(LocalizationScope::current()); }
QString accessionTableText(std::string_view text) { return LocalizationScope::text(text); }

std::string accessionTableValue(const Json& row, const char* key) {
    const std::string text = accessionCellText(row, key);
    return text == "-" ? std::string() : text;
}

QLabel* accessionRichLabel(const QString& html, Qt::Alignment alignment) {
    auto* label = new QLabel(html);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

}  // namespace

QString accessionHighlightedHtml(const std::string& text, const std::string& query) {
    const std::string shown = QString::fromStdString(text).trimmed().isEmpty() ? std::string("-") : text;
    QString html;
    for (const auto& run : accessionHighlightRuns(shown, query)) {
        const QString part = QString::fromStdString(run.text).toHtmlEscaped();
        if (!run.highlighted) {
            html += part;
            continue;
        }
        html += QStringLiteral("<span style=\"color:#14B8A6;background-color:rgba(32,191,169,0.2);font-weight:900\">") +
                part + QStringLiteral("</span>");
    }
    return html;
}

AccessionRegisterTable::AccessionRegisterTable(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("accession-register-table"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _view = new QTableWidget(0, kColumnCount);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->verticalHeader()->hide();
    _view->verticalHeader()->setDefaultSectionSize(72);
    _view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    auto* header = _view->horizontalHeader();
    header->setSectionsClickable(true);
    for (int column = 0; column < kColumnCount; ++column) {
        header->resizeSection(column, accessionTableColumns()[column].width);
    }
    header->setSectionResizeMode(QHeaderView::Fixed);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        const char* key = accessionTableColumns()[column].sortKey;
        if (*key && _callbacks.sort) _callbacks.sort(key);
    });
    // The header's tick box sits over the first section.
    _headerTick = new QCheckBox(header);
    _headerTick->setObjectName(QStringLiteral("accession-select-all"));
    connect(_headerTick, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!_filling && _callbacks.tickAll) _callbacks.tickAll(ticked);
    });
    HeaderSectionOverlay::keep(header, 0, _headerTick);
    // The row's action menu also opens on a right-click of the row.
    new TableRowContextMenu(_view);
    layout->addWidget(_view);
    retranslate();
}

void AccessionRegisterTable::retranslate() {
    const auto& texts = accessionTableTexts();
    for (int column = 0; column < kColumnCount; ++column) {
        const auto member = accessionTableColumns()[column].header;
        auto* item = new QTableWidgetItem(member ? accessionTableText(texts.*member) : QString());
        // Re-read on a language change, which turns the direction first: the title heading starts
        // on the reading side.
        item->setTextAlignment(column == 1 ? readingSideAlignment() : Qt::AlignCenter);
        _view->setHorizontalHeaderItem(column, item);
    }
    const int arrow = sortArrowColumn();
    auto* header = _view->horizontalHeader();
    header->setSortIndicatorShown(arrow >= 0);
    if (arrow >= 0) header->setSortIndicator(arrow, _state.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    rebuildRows();
}

int AccessionRegisterTable::sortArrowColumn() const { return accessionSortColumn(_state.sortKey).value_or(-1); }

void AccessionRegisterTable::setState(State state) {
    const bool sameRows = state.rows == _state.rows && state.query == _state.query &&
                          state.sortKey == _state.sortKey && state.sortAscending == _state.sortAscending &&
                          _view->rowCount() == static_cast<int>(state.rows.size());
    _state = std::move(state);
    if (!sameRows) {
        retranslate();
        return;
    }
    // Only the ticks changed: the cells stay.
    _filling = true;
    bool allTicked = _view->rowCount() > 0;
    for (int index = 0; index < _view->rowCount(); ++index) {
        const bool ticked = _state.ticked.contains(accessionRowId(_state.rows[index]));
        if (QCheckBox* tick = rowTick(index)) tick->setChecked(ticked);
        allTicked = allTicked && ticked;
    }
    _headerTick->setChecked(allTicked);
    _filling = false;
}

QCheckBox* AccessionRegisterTable::rowTick(int row) const {
    QWidget* cell = _view->cellWidget(row, 0);
    return cell ? cell->findChild<QCheckBox*>() : nullptr;
}

QWidget* AccessionRegisterTable::highlightCell(const Json& row, const std::string& key) const {
    std::string shown = accessionTableValue(row, key.c_str());
    // Status and material type are stored as keys ("available", "book"); the librarian reads names.
    const AppLanguage language = LocalizationScope::current().language();
    if (key == "status") shown = storedValueName(StoredVocabulary::CopyStatus, shown, language);
    if (key == "materialType") shown = storedValueName(StoredVocabulary::MaterialType, shown, language);
    return accessionRichLabel(accessionHighlightedHtml(shown, _state.query), Qt::AlignHCenter);
}

QWidget* AccessionRegisterTable::identifierCell(const std::vector<std::string>& values, bool strong,
                                                const QString& copiedMessage) const {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(4, 4, 4, 4);
    column->setAlignment(Qt::AlignCenter);
    bool any = false;
    for (const auto& value : values) {
        if (value.empty()) continue;
        any = true;
        auto* line = new QHBoxLayout;
        line->setAlignment(Qt::AlignCenter);
        QLabel* label = accessionRichLabel(accessionHighlightedHtml(value, _state.query), Qt::AlignHCenter);
        label->setWordWrap(false);
        label->setMaximumWidth(180);
        if (strong) label->setStyleSheet(QStringLiteral("font-weight:900"));
        line->addWidget(label);
        CopyIconButtonOptions options;
        options.tooltip = accessionTableText(accessionTableTexts().copy);
        options.copiedTooltip = copiedMessage.isEmpty() ? accessionTableText(accessionTableTexts().copied) : copiedMessage;
        auto* copy = new CopyIconButton(QString::fromStdString(value), options);
        const QString confirmation = options.copiedTooltip;
        auto copied = _callbacks.copied;
        connect(copy, &QToolButton::clicked, copy, [copied, confirmation] {
            if (copied) copied(confirmation);
        });
        line->addWidget(copy);
        column->addLayout(line);
    }
    if (!any) column->addWidget(accessionRichLabel(QStringLiteral("-"), Qt::AlignHCenter));
    return cell;
}

QWidget* AccessionRegisterTable::titleCell(const Json& row) const {
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(12);
    CoverPreviewFrame::Source source;
    const std::string cover = accessionCoverReference(row);
    source.hasImage = !cover.empty();
    source.source = QString::fromStdString(cover);
    auto* thumbnail = new CoverPreviewFrame(source);
    thumbnail->setFixedSize(36, 48);
    thumbnail->setAccessibleName(QString::fromStdString(accessionCellText(row, "title")));
    line->addWidget(thumbnail);
    QLabel* title = accessionRichLabel(accessionHighlightedHtml(accessionTableValue(row, "title"), _state.query),
                                      Qt::AlignLeading);
    title->setStyleSheet(QStringLiteral("font-weight:800"));
    // A Latin title would follow its own direction to the far side of an Arabic cell.
    keepOnReadingSide(title);
    line->addWidget(title, 1);
    return cell;
}

void AccessionRegisterTable::rebuildRows() {
    _filling = true;
    const Json& rows = _state.rows;
    const int count = rows.is_array() ? static_cast<int>(rows.size()) : 0;
    bool allTicked = count > 0;
    _view->clearContents();
    _view->setRowCount(count);
    const QString accessionCopied = accessionTableText(accessionTableTexts().accessionCopied);
    for (int index = 0; index < count; ++index) {
        const Json& row = rows[index];
        const std::string id = accessionRowId(row);
        const bool ticked = _state.ticked.contains(id);
        allTicked = allTicked && ticked;

        auto* tickCell = new QWidget;
        auto* tickLine = new QHBoxLayout(tickCell);
        tickLine->setAlignment(Qt::AlignCenter);
        auto* tick = new QCheckBox;
        tick->setChecked(ticked);
        connect(tick, &QCheckBox::toggled, this, [this, row](bool on) {
            if (!_filling && _callbacks.tickRow) _callbacks.tickRow(row, on);
        });
        tickLine->addWidget(tick);
        _view->setCellWidget(index, 0, tickCell);
        _view->setCellWidget(index, 1, titleCell(row));
        _view->setCellWidget(index, 2, identifierCell({accessionTableValue(row, "accessionNumber")}, true, accessionCopied));
        int column = 3;
        for (const char* key : {"libraryName", "shelfLocation", "status", "materialType"}) {
            _view->setCellWidget(index, column++, highlightCell(row, key));
        }
        _view->setCellWidget(index, 7,
                             identifierCell({accessionTableValue(row, "barcode"), accessionTableValue(row, "qrCode")}, false, {}));
        _view->setCellWidget(index, 8, identifierCell({accessionTableValue(row, "rfidUid")}, false, {}));
        column = 9;
        for (const char* key : {"acquisitionSource", "vendor", "price", "numberOfPages", "lastTransaction"}) {
            _view->setCellWidget(index, column++, highlightCell(row, key));
        }
        TableActionMenuOptions options;
        options.label = accessionTableText(accessionTableTexts().columnActions);
        auto* actions = new TableActionMenu(_callbacks.rowActions ? _callbacks.rowActions(row) : TableActionItems{},
                                            options);
        auto* actionCell = new QWidget;
        auto* actionLine = new QHBoxLayout(actionCell);
        actionLine->setAlignment(Qt::AlignCenter);
        actionLine->setContentsMargins(0, 0, 0, 0);
        actionLine->addWidget(actions);
        _view->setCellWidget(index, 14, actionCell);
    }
    _headerTick->setChecked(allTicked);
    _filling = false;
    // The table shows every row of the page; the page scrolls, not the table.
    int height = _view->horizontalHeader()->height() + 4;
    for (int index = 0; index < count; ++index) height += _view->rowHeight(index);
    _view->setMinimumHeight(std::max(height, 120));
}

}  // namespace shelvora

#include "moc_accession_register_table.cpp"
