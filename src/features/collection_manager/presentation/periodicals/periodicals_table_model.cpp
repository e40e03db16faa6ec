#include "features/collection_manager/presentation/periodicals/periodicals_table_model.h"

#include <algorithm>

#include "core/localization/stored_value_names.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/periodical_schedule.h"
#include "features/collection_manager/domain/periodicals_page_rules.h"
#include "features/collection_manager/domain/periodicals_page_texts.h"
#include "features/collection_manager/presentation/periodicals/periodical_cover_cache.h"

namespace shelvora {

namespace {

QString periodicalCellText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
QString periodicalCellText(const std::string& text) { return QString::fromStdString(text); }
QString periodicalCellOrDash(const std::string& text) { return text.empty() ? QStringLiteral("-") : periodicalCellText(text); }
// A stored frequency or status in the interface language; "-" for none.
QString periodicalStoredName(StoredVocabulary vocabulary, const std::string& stored) {
    if (trimView(stored).empty() || stored == "-") return QStringLiteral("-");
    return periodicalCellText(storedValueName(vocabulary, stored, LocalizationScope::current().language()));
}

}  // namespace

PeriodicalsTableModel::PeriodicalsTableModel(PeriodicalCoverCache* covers, QObject* parent)
    : QAbstractTableModel(parent), _covers(covers) {
    // A cover that arrived repaints the title cells of the rows that show it.
    connect(_covers, &PeriodicalCoverCache::loaded, this, [this](const QString& address) {
        const int titleColumn = static_cast<int>(std::find(_columns.begin(), _columns.end(), "title") - _columns.begin());
        if (titleColumn >= static_cast<int>(_columns.size())) return;
        for (int r = 0; r < rowCount(); ++r) {
            if (QString::fromStdString(periodicals::periodicalCoverImageValue(_rows[static_cast<std::size_t>(r)])) == address) {
                emit dataChanged(index(r, titleColumn), index(r, titleColumn), {Qt::DecorationRole});
            }
        }
    });
}

void PeriodicalsTableModel::setContent(std::vector<SessionCollectionRow> rows, std::vector<std::string> columns,
                                       CalendarDate today, const PeriodicalsPageTexts* texts, bool loading) {
    beginResetModel();
    _rows = std::move(rows);
    _columns = std::move(columns);
    _today = today;
    _texts = texts;
    _loading = loading;
    endResetModel();
}

void PeriodicalsTableModel::setSelection(std::set<std::string> selected, bool locked,
                                         std::function<void(const std::string&, bool)> onToggle) {
    _selected = std::move(selected);
    _locked = locked;
    _onToggle = std::move(onToggle);
    const int titleColumn = static_cast<int>(std::find(_columns.begin(), _columns.end(), "title") - _columns.begin());
    if (!_rows.empty() && titleColumn < static_cast<int>(_columns.size())) {
        emit dataChanged(index(0, titleColumn), index(static_cast<int>(_rows.size()) - 1, titleColumn), {Qt::CheckStateRole});
    }
}

Qt::ItemFlags PeriodicalsTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < static_cast<int>(_columns.size()) && _columns[static_cast<std::size_t>(index.column())] == "title") {
        result |= Qt::ItemIsUserCheckable;
        if (_locked) result &= ~Qt::ItemIsEnabled;
    }
    return result;
}

bool PeriodicalsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= static_cast<int>(_rows.size()) || _locked) return false;
    const std::string& id = _rows[static_cast<std::size_t>(index.row())].id;
    const bool on = value.toInt() == Qt::Checked;
    if (on) {
        _selected.insert(id);
    } else {
        _selected.erase(id);
    }
    emit dataChanged(index, index, {Qt::CheckStateRole});
    if (_onToggle) _onToggle(id, on);
    return true;
}

int PeriodicalsTableModel::rowCount(const QModelIndex& parent) const {
    // A running load hides the rows; the page shows "Loading..." instead.
    return parent.isValid() || _loading ? 0 : static_cast<int>(_rows.size());
}

int PeriodicalsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_columns.size());
}

QString PeriodicalsTableModel::headerText(const std::string& key) const {
    if (!_texts) return periodicalCellText(key);
    const auto& t = *_texts;
    if (key == "title") return periodicalCellText(t.columnTitle);
    if (key == "recordArrival") return periodicalCellText(t.columnRecordArrival);
    if (key == "copies") return periodicalCellText(t.columnCopies);
    if (key == "type") return periodicalCellText(t.columnType);
    if (key == "frequency") return periodicalCellText(t.columnFrequency);
    if (key == "latestIssueDate") return periodicalCellText(t.columnLatestIssueDate);
    if (key == "upcomingDate") return periodicalCellText(t.columnUpcomingDate);
    if (key == "currentShelfLocation") return periodicalCellText(t.columnCurrentShelfLocation);
    if (key == "status") return periodicalCellText(t.columnStatus);
    if (key == "monthlyCost") return periodicalCellText(t.columnMonthlyCost);
    if (key == "actions") return periodicalCellText(t.columnActions);
    return periodicalCellText(key);
}

QString PeriodicalsTableModel::cellText(const SessionCollectionRow& row, const std::string& key) const {
    using namespace periodicals;
    if (key == "title") return periodicalCellOrDash(row.title);
    if (key == "recordArrival") {
        const std::string latest = periodicalLatestIssueDateText(row);
        if (shouldShowPeriodicalArrivalActions(row, _today)) {
            return _texts ? periodicalCellText(_texts->dueToday) + (latest == "-" ? QString() : QStringLiteral(" · ") + periodicalCellText(latest)) : periodicalCellText(latest);
        }
        const std::string noArrival = periodicalLatestNoArrivalDateText(row);
        if (noArrival == "-" || !_texts) return periodicalCellText(latest);
        return periodicalCellText(_texts->noArrival) + QStringLiteral(" (") + periodicalCellText(noArrival) + QStringLiteral(")");
    }
    if (key == "copies") return QString::number(periodicalCurrentIssueCount(row, _today));
    if (key == "type") return periodicalCellOrDash(row.type.empty() ? row.typeKey : row.type);
    if (key == "frequency") return periodicalStoredName(StoredVocabulary::Frequency, periodicalFrequencyText(row));
    if (key == "latestIssueDate") return periodicalCellText(periodicalLatestIssueDateText(row));
    if (key == "upcomingDate") return periodicalCellText(periodicalUpcomingDateText(row));
    if (key == "currentShelfLocation") {
        return periodicalCurrentIssueCount(row, _today) == 0 ? QStringLiteral("-") : periodicalCellOrDash(row.currentShelfLocation);
    }
    if (key == "status") return periodicalStoredName(StoredVocabulary::CopyStatus, row.status);
    if (key == "monthlyCost") return periodicalCellText(periodicalMonthlyCostText(row, _today));
    if (key == "actions") return {};
    return QStringLiteral("-");
}

QVariant PeriodicalsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(_rows.size()) || index.column() >= static_cast<int>(_columns.size())) {
        return {};
    }
    const auto& key = _columns[static_cast<std::size_t>(index.column())];
    // The arrival cell's own widget shows its buttons, date or pill; the text stays its tooltip.
    if (role == Qt::DisplayRole && key == "recordArrival") return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return cellText(_rows[static_cast<std::size_t>(index.row())], key);
    if (role == Qt::DecorationRole && key == "title") {
        const auto& row = _rows[static_cast<std::size_t>(index.row())];
        return _covers->thumbnail(QString::fromStdString(periodicals::periodicalCoverImageValue(row)),
                                  QString::fromStdString(row.typeKey), QSize(kCoverWidth, kCoverHeight), 12);
    }
    if (role == Qt::CheckStateRole && key == "title") {
        return _selected.count(_rows[static_cast<std::size_t>(index.row())].id) ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::TextAlignmentRole) {
        const bool start = key == "title" || key == "frequency" || key == "currentShelfLocation";
        return QVariant::fromValue(Qt::AlignVCenter | (start ? Qt::AlignLeading : Qt::AlignHCenter));
    }
    return {};
}

QVariant PeriodicalsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(_columns.size())) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) return headerText(_columns[static_cast<std::size_t>(section)]).toUpper();
    return {};
}

}  // namespace shelvora

#include "moc_periodicals_table_model.cpp"
