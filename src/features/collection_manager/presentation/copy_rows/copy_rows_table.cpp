#include "features/collection_manager/presentation/copy_rows/copy_rows_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

#include "features/collection_manager/domain/copy_rows_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/table_icons.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kNumberWidth = 88;
constexpr int kImageWidth = 140;
constexpr int kActionsWidth = 88;
constexpr int kRowSpacing = 8;
// Rows made beyond the visible ones on each side, so small scrolls show ready rows.
constexpr int kOverscanRows = 2;

QString tableText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString columnKey(const Json& field) { return QString::fromStdString(material_json::trimmedText(field, "key")); }

}  // namespace

CopyRowsTable::CopyRowsTable(std::vector<Json> columns, const CopyCellContext* context, Callbacks callbacks,
                             QWidget* parent)
    : QScrollArea(parent), _columns(std::move(columns)), _context(context), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("copy-rows-table"));
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    int fieldsWidth = 0;
    for (const Json& field : _columns) fieldsWidth += columnWidth(field) + kRowSpacing;
    _contentWidth = std::max<int>(760, std::max<int>(kNumberWidth + fieldsWidth + kImageWidth + kActionsWidth + 40,
                                                     208 * static_cast<int>(_columns.size()) + 380));
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("copyRowsTableContent"));
    _header = buildHeader();
    _header->setParent(_content);
    setWidget(_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateVisibleRows(); });
    setMinimumHeight(kHeaderHeight + 2 * 88 + 24);
}

int CopyRowsTable::columnWidth(const Json& field) const {
    if (material_json::trimmedText(field, "type") == "Long Text") return 260;
    // The accession cell also holds the "Auto" pill and the settings button beside the number.
    return material_json::trimmedText(field, "key") == "accessionNumber" ? 240 : 180;
}

bool CopyRowsTable::hasRowActions() const {
    return _callbacks.onDuplicate || _callbacks.onClear || _callbacks.onDelete;
}

int CopyRowsTable::rowHeight() const { return _errors.empty() ? 84 : 126; }

QWidget* CopyRowsTable::buildHeader() {
    const CopyRowsTexts& texts = copyRowsTexts(LocalizationScope::current());
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("copyRowsTableHeader"));
    header->setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(kRowSpacing);
    auto addHeading = [&](const QString& text, int width) {
        auto* label = new QLabel(text, header);
        label->setFixedWidth(width);
        label->setWordWrap(true);
        label->setMaximumHeight(kHeaderHeight);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        row->addWidget(label);
    };
    if (_callbacks.onRowTicked) {
        auto* numberHeading = new QWidget(header);
        numberHeading->setFixedWidth(kNumberWidth);
        auto* numberRow = new QHBoxLayout(numberHeading);
        numberRow->setContentsMargins(0, 0, 0, 0);
        numberRow->setSpacing(6);
        _tickAll = new QCheckBox(numberHeading);
        _tickAll->setObjectName(QStringLiteral("copy-rows-tick-all"));
        _tickAll->setAccessibleName(tableText(texts.copyNumberColumn));
        connect(_tickAll, &QCheckBox::clicked, this, [this](bool ticked) {
            if (_callbacks.onAllTicked) _callbacks.onAllTicked(ticked);
        });
        numberRow->addWidget(_tickAll);
        auto* label = new QLabel(tableText(texts.copyNumberColumn), numberHeading);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        numberRow->addWidget(label, 1);
        row->addWidget(numberHeading);
    } else {
        addHeading(tableText(texts.copyNumberColumn), kNumberWidth);
    }
    for (const Json& field : _columns) {
        const QString heading = QString::fromStdString(collectionFieldLabel(LocalizationScope::current(), field));
        if (!_callbacks.onAccessionHeading || columnKey(field) != QLatin1String("accessionNumber")) {
            addHeading(heading, columnWidth(field));
            continue;
        }
        // The numbering settings are one press away from the column they shape.
        auto* cell = new QWidget(header);
        cell->setFixedWidth(columnWidth(field));
        auto* cellRow = new QHBoxLayout(cell);
        cellRow->setContentsMargins(0, 0, 0, 0);
        cellRow->setSpacing(4);
        auto* label = new QLabel(heading, cell);
        label->setObjectName(QStringLiteral("copy-accession-number-heading"));
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        cellRow->addWidget(label);
        _accessionHeading = new QToolButton(cell);
        _accessionHeading->setObjectName(QStringLiteral("copy-accession-settings-shortcut"));
        _accessionHeading->setToolTip(tableText(texts.accessionSettings));
        _accessionHeading->setAccessibleName(tableText(texts.accessionSettings));
        _accessionHeading->setAutoRaise(true);
        _accessionHeading->setFixedSize(36, 36);
        _accessionHeading->setIcon(ControlIcons::icon(
            ControlIcons::table(16, QColor(AppColors::forTheme(AppTheme::isDarkActive()).mutedText))));
        connect(_accessionHeading, &QToolButton::clicked, this, [this] {
            if (_callbacks.onAccessionHeading) _callbacks.onAccessionHeading();
        });
        cellRow->addWidget(_accessionHeading);
        cellRow->addStretch(1);
        row->addWidget(cell);
    }
    addHeading(tableText(texts.shelfLocationImage), kImageWidth);
    if (hasRowActions()) addHeading(tableText(texts.actions), kActionsWidth);
    row->addStretch(1);
    return header;
}

void CopyRowsTable::setRows(const Json& rows, const EntryAccessionSettings& accession,
                            const EntryBarcodeSettings& barcode, const std::map<std::string, std::string>& errors) {
    // Generated cells change their kind (read-only, badge): their rows are made anew. A change of
    // the error rows' height only moves the rows, so the field being typed in keeps its editor.
    const bool cellsChange =
        accession.autoGenerate != _accession.autoGenerate || barcode.autoGenerate != _barcode.autoGenerate;
    _rows = rows.is_array() ? rows : Json::array();
    _accession = accession;
    _barcode = barcode;
    _errors = errors;
    if (cellsChange) dropAllRows();
    for (auto it = _built.begin(); it != _built.end();) {
        if (it->first >= _rows.size()) {
            it->second.widget->deleteLater();
            it = _built.erase(it);
        } else {
            updateRow(it->first, it->second);
            it->second.widget->setGeometry(0, kHeaderHeight + static_cast<int>(it->first) * rowHeight(), _contentWidth,
                                           rowHeight());
            ++it;
        }
    }
    _content->resize(_contentWidth, kHeaderHeight + static_cast<int>(_rows.size()) * rowHeight() + 8);
    _header->setGeometry(0, 0, _contentWidth, kHeaderHeight);
    refreshTickAll();
    updateVisibleRows();
}

void CopyRowsTable::dropAllRows() {
    for (auto& [index, built] : _built) built.widget->deleteLater();
    _built.clear();
}

std::vector<std::size_t> CopyRowsTable::builtRows() const {
    std::vector<std::size_t> rows;
    for (const auto& [index, built] : _built) rows.push_back(index);
    return rows;
}

CompactCopyField* CopyRowsTable::cell(std::size_t row, const QString& key) const {
    const auto built = _built.find(row);
    if (built == _built.end()) return nullptr;
    const auto found = built->second.cells.find(key);
    return found == built->second.cells.end() ? nullptr : found->second.first;
}

void CopyRowsTable::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    updateVisibleRows();
}

void CopyRowsTable::updateVisibleRows() {
    if (_rows.empty()) {
        dropAllRows();
        return;
    }
    const int height = rowHeight();
    const int top = std::max(0, verticalScrollBar()->value() - kHeaderHeight);
    const int bottom = verticalScrollBar()->value() + viewport()->height();
    const long long last = static_cast<long long>(_rows.size()) - 1;
    const long long first = std::clamp<long long>(top / height - kOverscanRows, 0, last);
    const long long end = std::clamp<long long>(bottom / height + kOverscanRows, 0, last);
    for (auto it = _built.begin(); it != _built.end();) {
        const auto index = static_cast<long long>(it->first);
        // A row holding the focus stays until the focus leaves it.
        const bool focused = it->second.widget->isAncestorOf(QApplication::focusWidget());
        if ((index < first || index > end) && !focused) {
            it->second.widget->deleteLater();
            it = _built.erase(it);
        } else {
            ++it;
        }
    }
    for (long long index = first; index <= end; ++index) {
        const auto row = static_cast<std::size_t>(index);
        if (_built.count(row)) continue;
        BuiltRow built = buildRow(row);
        built.widget->setGeometry(0, kHeaderHeight + static_cast<int>(index) * height, _contentWidth, height);
        built.widget->show();
        _built.emplace(row, built);
    }
}

CopyRowsTable::BuiltRow CopyRowsTable::buildRow(std::size_t index) {
    BuiltRow built;
    built.widget = new QWidget(_content);
    built.widget->setObjectName(QStringLiteral("copy-row-%1").arg(index));
    auto* row = new QHBoxLayout(built.widget);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(kRowSpacing);
    built.number = new QLabel(built.widget);
    QFont bold = built.number->font();
    bold.setBold(true);
    built.number->setFont(bold);
    if (_callbacks.onRowTicked) {
        auto* numberCell = new QWidget(built.widget);
        numberCell->setFixedWidth(kNumberWidth);
        auto* numberRow = new QHBoxLayout(numberCell);
        numberRow->setContentsMargins(0, 0, 0, 0);
        numberRow->setSpacing(6);
        built.tick = new QCheckBox(numberCell);
        built.tick->setObjectName(QStringLiteral("copy-row-tick-%1").arg(index));
        connect(built.tick, &QCheckBox::clicked, this, [this, index](bool ticked) {
            if (_callbacks.onRowTicked) _callbacks.onRowTicked(index, ticked);
        });
        numberRow->addWidget(built.tick);
        built.number->setParent(numberCell);
        numberRow->addWidget(built.number, 1);
        row->addWidget(numberCell);
    } else {
        built.number->setFixedWidth(kNumberWidth);
        row->addWidget(built.number);
    }
    const Json& data = _rows[index];
    for (const Json& field : _columns) {
        const QString key = columnKey(field);
        CompactCopyField::Options options;
        options.field = field;
        options.value = data.is_object() && data.contains(key.toStdString()) ? data.at(key.toStdString()) : Json("");
        options.accession = _accession;
        options.barcode = _barcode;
        options.onChanged = [this, index, key](const Json& value) {
            if (_callbacks.onCellChanged) _callbacks.onCellChanged(index, key.toStdString(), value);
        };
        options.onAccessionSettings = _callbacks.onAccessionSettings;
        options.onBarcodeSettings = _callbacks.onBarcodeSettings;
        options.onSubmitted = [this, index, key](const QString&) { moveDown(index, key); };
        options.shelfLibraryId = QString::fromStdString(material_json::trimmedText(data, "libraryId"));
        options.context = _context;
        auto* cell = new CompactCopyField(std::move(options));
        cell->setObjectName(QStringLiteral("row:%1:%2").arg(index).arg(key));
        auto* frame = new CopyFieldValidation(cell, built.widget);
        frame->setFixedWidth(columnWidth(field));
        row->addWidget(frame);
        built.cells[key] = {cell, frame};
    }
    row->addWidget(new RackImageButton(data, _context, built.widget));
    row->itemAt(row->count() - 1)->widget()->setFixedWidth(kImageWidth);
    if (!hasRowActions()) {
        row->addStretch(1);
        updateRow(index, built);
        return built;
    }
    const CopyRowsTexts& texts = copyRowsTexts(LocalizationScope::current());
    const QColor muted = palette().color(QPalette::PlaceholderText);
    TableActionItems actions;
    actions.push_back(TableActionItem{tableText(texts.duplicateRow), {}, [this, index] {
                                          if (_callbacks.onDuplicate) _callbacks.onDuplicate(index);
                                      }});
    actions.push_back(TableActionItem{tableText(texts.clearRow), {}, [this, index] {
                                          if (_callbacks.onClear) _callbacks.onClear(index);
                                      }});
    actions.push_back(TableActionItem{tableText(texts.deleteRow), QIcon(TableIcons::deleteBin(16, muted)), [this, index] {
                                          if (_callbacks.onDelete) _callbacks.onDelete(index);
                                      }, true});
    auto* menu = new TableActionMenu(std::move(actions), {}, built.widget);
    menu->setObjectName(QStringLiteral("copy-row-actions-%1").arg(index));
    row->addWidget(menu);
    row->addStretch(1);
    updateRow(index, built);
    return built;
}

void CopyRowsTable::updateRow(std::size_t index, BuiltRow& built) {
    built.number->setText(QStringLiteral("# %1").arg(index + 1));
    if (built.tick) built.tick->setChecked(_ticked.count(index) > 0);
    const Json& data = _rows[index];
    for (auto& [key, cell] : built.cells) {
        const std::string name = key.toStdString();
        cell.first->setValue(data.is_object() && data.contains(name) ? data.at(name) : Json(""));
        const auto error = _errors.find(std::to_string(index) + "." + name);
        cell.second->setMessage(error == _errors.end() ? QString() : QString::fromStdString(error->second));
    }
}

void CopyRowsTable::setTicked(const std::set<std::size_t>& rows) {
    _ticked = rows;
    for (auto& [index, built] : _built) {
        if (built.tick) built.tick->setChecked(_ticked.count(index) > 0);
    }
    refreshTickAll();
}

void CopyRowsTable::refreshTickAll() {
    if (!_tickAll) return;
    std::size_t ticked = 0;
    for (const std::size_t index : _ticked) ticked += index < _rows.size() ? 1 : 0;
    _tickAll->setChecked(!_rows.empty() && ticked == _rows.size());
}

QCheckBox* CopyRowsTable::tickBox(std::size_t row) const {
    const auto built = _built.find(row);
    return built == _built.end() ? nullptr : built->second.tick;
}

void CopyRowsTable::moveDown(std::size_t row, const QString& key) {
    if (row + 1 >= _rows.size() && _callbacks.onAppendRow) _callbacks.onAppendRow();
    QPointer<CopyRowsTable> self(this);
    QTimer::singleShot(0, this, [self, row, key] {
        if (self) self->focusField(row + 1, key);
    });
}

void CopyRowsTable::focusField(std::size_t row, const QString& key) {
    if (row >= _rows.size()) return;
    const int y = kHeaderHeight + static_cast<int>(row) * rowHeight();
    if (y < verticalScrollBar()->value() || y + rowHeight() > verticalScrollBar()->value() + viewport()->height()) {
        verticalScrollBar()->setValue(std::max(0, y - static_cast<int>(viewport()->height() * 0.2)));
    }
    updateVisibleRows();
    if (CompactCopyField* target = cell(row, key); target && target->focusTarget()) {
        target->focusTarget()->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace shelvora

#include "moc_copy_rows_table.cpp"
