#include "features/migration_remap/presentation/migration_remap_values_table.h"

#include <QEvent>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "core/localization/migration_remap_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kRemapRowHeight = 84;
// Arabic lines are taller: the status badge and a three-line reason need more room.
constexpr int kRemapArabicRowHeight = 112;
const std::vector<int> kRemapColumnWidths{48, 170, 150, 180, 180, 180, 210};
const std::vector<int> kRemapReadOnlyWidths{170, 150, 180, 180, 180, 210};
constexpr int kRemapIdRole = Qt::UserRole + 1;

AppLanguage remapTableLanguage() { return LocalizationScope::current().language(); }
int remapRowHeight() { return remapTableLanguage() == AppLanguage::Arabic ? kRemapArabicRowHeight : kRemapRowHeight; }

std::string remapRowText(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

struct RemapBadgeTone {
    QRgb background;
    QRgb foreground;
};

RemapBadgeTone remapBadgeTone(const std::string& status, bool dark) {
    if (status == "equal") return dark ? RemapBadgeTone{0xFF334155, 0xFFE2E8F0} : RemapBadgeTone{0xFFE2E8F0, 0xFF334155};
    if (status == "safe_change" || status == "baseline_unknown") {
        return dark ? RemapBadgeTone{0xFF134E4A, 0xFF99F6E4} : RemapBadgeTone{0xFFCCFBF1, 0xFF0F766E};
    }
    if (status == "applied") return dark ? RemapBadgeTone{0xFF3B0764, 0xFFE9D5FF} : RemapBadgeTone{0xFFF3E8FF, 0xFF6B21A8};
    if (status == "post_migration_edit" || status == "missing_target" || status == "blocked") {
        return dark ? RemapBadgeTone{0xFF7F1D1D, 0xFFFECACA} : RemapBadgeTone{0xFFFEE2E2, 0xFFB91C1C};
    }
    return dark ? RemapBadgeTone{0xFF1F2937, 0xFFD1D5DB} : RemapBadgeTone{0xFFF3F4F6, 0xFF374151};
}

}  // namespace

MigrationRemapStatusBadge::MigrationRemapStatusBadge(const std::string& status, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("migration-remap-status-") + QString::fromStdString(status));
    const QString label = LocalizationScope::text(remapStatusText(remapTableLanguage(), status));
    setText(label);
    setAccessibleName(label);
    const RemapBadgeTone tone = remapBadgeTone(status, AppTheme::isDarkActive());
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 2px 10px; "
                                 "font-weight: 600; }")
                      .arg(QColor::fromRgba(tone.background).name(), QColor::fromRgba(tone.foreground).name()));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

MigrationRemapValuesTable::MigrationRemapValuesTable(std::optional<Selection> selection, QWidget* parent)
    : QWidget(parent), _selection(std::move(selection)) {
    setObjectName(QStringLiteral("migration-remap-values-table"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool selecting = _selection.has_value();
    const auto& widths = selecting ? kRemapColumnWidths : kRemapReadOnlyWidths;
    _model = new QStandardItemModel(0, static_cast<int>(widths.size()), this);
    StickyDataTableOptions options;
    options.columnWidths = widths;
    double width = 0;
    for (int w : widths) width += w;
    options.minTableWidth = width;
    options.minRowHeight = remapRowHeight();
    options.maxRowHeight = remapRowHeight();
    options.maxBodyHeight = 420;
    options.showCheckboxColumn = selecting;
    if (selecting) options.onSelectAll = [this](bool) { pressHeading(); };
    _table = new StickyDataTableViewport(_model, std::move(options), this);
    _table->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _table->view()->setSelectionBehavior(QAbstractItemView::SelectItems);
    _table->view()->setWordWrap(true);
    layout->addWidget(_table);
    connect(_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (_refreshing || !_selection || item->column() != 0) return;
        const int row = item->row();
        if (row < 0 || row >= static_cast<int>(_rows.size())) return;
        const Json& finding = _rows[static_cast<std::size_t>(row)];
        const bool ticked = item->checkState() == Qt::Checked;
        if (_busy || !isSelectable(finding) || !_selection->select) {
            refreshTicks();
            return;
        }
        // The box follows the selection the page hands back, not the click.
        _selection->select(finding, ticked);
    });
    refreshHeadings();
}

bool MigrationRemapValuesTable::isSelectable(const Json& row) { return MigrationRemapCoordinator::isSelectable(row); }

bool MigrationRemapValuesTable::isTicked(const Json& row) const {
    if (!_selection) return false;
    const std::string id = remapRowText(row, "id");
    if (_selection->allMatching) return !_selection->excluded.contains(id);
    return _selection->selected.contains(id);
}

Qt::CheckState MigrationRemapValuesTable::headingState() const {
    int selectable = 0;
    int ticked = 0;
    for (const Json& row : _rows) {
        if (!isSelectable(row)) continue;
        ++selectable;
        if (isTicked(row)) ++ticked;
    }
    if (selectable == 0 || ticked == 0) return Qt::Unchecked;
    return ticked == selectable ? Qt::Checked : Qt::PartiallyChecked;
}

bool MigrationRemapValuesTable::headingEnabled() const {
    if (!_selection || _busy || !_selection->selectVisible) return false;
    for (const Json& row : _rows) {
        if (isSelectable(row)) return true;
    }
    return false;
}

void MigrationRemapValuesTable::pressHeading() {
    if (!headingEnabled()) return;
    std::vector<Json> selectable;
    for (const Json& row : _rows) {
        if (isSelectable(row)) selectable.push_back(row);
    }
    // A fully ticked page is cleared; any other page is ticked whole.
    _selection->selectVisible(selectable, headingState() != Qt::Checked);
}

QString MigrationRemapValuesTable::display(const Json& value, const MigrationRemapTexts& texts) {
    if (value.is_null() || value.is_discarded()) return QStringLiteral("—");
    if (value.is_array()) return LocalizationScope::text(texts.sourceReference);
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (!value.is_object()) return QString::fromStdString(value.dump());
    const auto present = value.find("present");
    if (present != value.end() && present->is_boolean() && !present->get<bool>()) return QStringLiteral("—");
    const auto shown = value.find("display");
    if (shown != value.end() && shown->is_string()) return QString::fromStdString(shown->get<std::string>());
    const auto inner = value.find("value");
    if (present != value.end() && present->is_boolean() && present->get<bool>() && inner != value.end()) {
        return display(*inner, texts);
    }
    const auto reference = value.find("legacy_ref");
    if (reference != value.end() && reference->is_object()) {
        const auto referenced = reference->find("value");
        if (referenced != reference->end() && (referenced->is_string() || referenced->is_number())) {
            const QString shownReference = referenced->is_string() ? QString::fromStdString(referenced->get<std::string>())
                                                                   : QString::fromStdString(referenced->dump());
            return LocalizationScope::text(texts.sourceReference) + QStringLiteral(": ") + shownReference;
        }
    }
    return LocalizationScope::text(texts.sourceReference);
}

void MigrationRemapValuesTable::setRows(const std::vector<Json>& rows, std::optional<Selection> selection, bool busy) {
    const bool sameRows = rows == _rows;
    const bool busyChanged = busy != _busy;
    if (selection) _selection = std::move(selection);
    _busy = busy;
    if (!sameRows) {
        _rows = rows;
        rebuildModel();
    } else if (busyChanged) {
        rebuildModel();
    } else {
        refreshTicks();
    }
}

void MigrationRemapValuesTable::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        _table->setRowHeight(remapRowHeight());
        refreshHeadings();
        rebuildModel();
    }
}

void MigrationRemapValuesTable::refreshHeadings() {
    const auto& texts = migrationRemapTexts(remapTableLanguage());
    QStringList headings;
    if (_selection) headings << QString();
    headings << LocalizationScope::text(texts.columnRecord) << LocalizationScope::text(texts.columnField) << LocalizationScope::text(texts.columnSource)
             << LocalizationScope::text(texts.columnCurrent) << LocalizationScope::text(texts.columnProposed) << LocalizationScope::text(texts.columnStatus);
    _model->setHorizontalHeaderLabels(headings);
    if (_selection) {
        _model->setHeaderData(0, Qt::Horizontal, LocalizationScope::text(texts.selectVisible), Qt::ToolTipRole);
        _model->setHeaderData(0, Qt::Horizontal, LocalizationScope::text(texts.selectVisible), Qt::AccessibleTextRole);
    }
}

void MigrationRemapValuesTable::rebuildModel() {
    const auto& texts = migrationRemapTexts(remapTableLanguage());
    const AppLanguage language = remapTableLanguage();
    _refreshing = true;
    _model->removeRows(0, _model->rowCount());
    const int offset = _selection ? 1 : 0;
    _model->setRowCount(static_cast<int>(_rows.size()));
    for (int r = 0; r < static_cast<int>(_rows.size()); ++r) {
        const Json& row = _rows[static_cast<std::size_t>(r)];
        const Json label = row.contains("label") && !row["label"].is_null() ? row["label"] : row.value("source_key", Json());
        const QString record = display(label, texts);
        const QString field = LocalizationScope::text(remapFieldText(language, remapRowText(row, "field")));
        if (_selection) {
            auto* tick = new QStandardItem;
            const bool selectable = isSelectable(row);
            Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
            if (selectable && !_busy) flags |= Qt::ItemIsEnabled;
            tick->setFlags(selectable ? flags : Qt::ItemFlags());
            tick->setCheckState(isTicked(row) ? Qt::Checked : Qt::Unchecked);
            tick->setData(QString::fromStdString(remapRowText(row, "id")), kRemapIdRole);
            const QString name = LocalizationScope::text(texts.selectField).arg(field, record);
            tick->setData(name, Qt::AccessibleTextRole);
            tick->setToolTip(name);
            _model->setItem(r, 0, tick);
        }
        const QString cells[] = {record, field, display(row.value("source_value", Json()), texts),
                                 display(row.value("current", Json()), texts),
                                 display(row.value("proposed", Json()), texts)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QStandardItem(cells[c]);
            item->setToolTip(cells[c]);
            // Values may be selected and copied, never edited.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            _model->setItem(r, offset + c, item);
        }
        auto* statusItem = new QStandardItem;
        statusItem->setFlags(Qt::ItemIsEnabled);
        _model->setItem(r, offset + 5, statusItem);
        auto* cell = new QWidget;
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(8, 6, 8, 6);
        cellLayout->setSpacing(4);
        cellLayout->addWidget(new MigrationRemapStatusBadge(remapRowText(row, "status"), cell), 0, Qt::AlignLeading);
        if (row.contains("reason") && !row["reason"].is_null()) {
            auto* note = new QLabel(LocalizationScope::text(texts.reasonNote), cell);
            note->setObjectName(QStringLiteral("migration-remap-reason-note"));
            note->setWordWrap(true);
            AppTheme::setTextRole(note, TextRole::LabelSmall);
            cellLayout->addWidget(note);
        }
        cellLayout->addStretch(1);
        _table->view()->setIndexWidget(_model->index(r, offset + 5), cell);
    }
    _refreshing = false;
}

void MigrationRemapValuesTable::refreshTicks() {
    if (!_selection) return;
    _refreshing = true;
    for (int r = 0; r < _model->rowCount() && r < static_cast<int>(_rows.size()); ++r) {
        QStandardItem* tick = _model->item(r, 0);
        if (!tick) continue;
        const Qt::CheckState state = isTicked(_rows[static_cast<std::size_t>(r)]) ? Qt::Checked : Qt::Unchecked;
        if (tick->checkState() != state) tick->setCheckState(state);
    }
    _refreshing = false;
}

}  // namespace shelvora

#include "moc_migration_remap_values_table.cpp"
