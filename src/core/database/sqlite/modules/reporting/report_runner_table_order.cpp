#include "core/database/sqlite/modules/reporting/report_runner_detail.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/database/sqlite/modules/reporting/packed_value_rows.h"
#include "core/database/sqlite/larger_page_cache.h"
#include "core/database/sqlite/sqlite_value_order.h"
#include "core/reports/report_export_progress.h"
#include "core/utils/freed_memory.h"

// A long page read in one pass over its table (neighbouring rows in short holds, shared records
// read once), and an export's rows handed on page by page.
namespace shelvora::ReportRunner::report_runner_detail {

namespace {

// How many neighbouring table rows one read of a page in table order looks at.
constexpr long long kRowSpan = 5000;

// A run that holds at least one row in this many of its table's rows is read in table order: a
// read of its rows by position would touch nearly every page of the table anyway.
constexpr long long kDenseShare = 32;

// A page of more rows than this that an index finds is read in table order too: the index finds
// them at scattered places of the table, and at a million copies one statement fetching and sorting
// them takes about 80 microseconds a row.
constexpr long long kScatteredRows = 1000;

// How many rows an export is handed at a time: each page is made (its cells read, in batches each
// under its own hold of the lock, or from the rows kept packed), handed on and let go before the
// next.
constexpr std::size_t kStreamPageRows = 2000;

}  // namespace

std::optional<RowSpan> tableOrderSpan(const WithConnection& withConnection, const Plan& plan,
                                      std::optional<long long> total, const std::string& tenantId) {
    const Dataset& d = *plan.dataset;
    if (d.rowSql.empty() || d.rowTable.empty() || !d.groupBy.empty() || !total) return std::nullopt;
    if (*total > static_cast<long long>(kMaxExportRows) || plan.perPage <= static_cast<long long>(kRowBatch)) {
        return std::nullopt;
    }
    const auto span = tableSpan(withConnection, d);
    if (!span) return std::nullopt;
    if (*total > kScatteredRows || static_cast<unsigned long long>(*total) * kDenseShare > widthOf(*span)) return span;
    bool scans = false;
    withConnection([&](sqlite::Connection& db) { scans = scansTable(db, d, pageIdsSql(plan, tenantId)); });
    return scans ? span : std::nullopt;
}

namespace {

// Whether the column is read once per shared record of the rows (see ReportDatasets::Shared).
bool readsShared(const Dataset& d, const std::string& key) {
    const auto* column = d.column(key);
    return !d.shared.key.empty() && column && namesNone(column->sql, d.shared.rowAliases);
}

// A row's shown cells: an object with the shown columns' keys in order, whose cells are set by
// position.
class RowCells {
public:
    explicit RowCells(const std::vector<std::string>& columns) : _empty(Json::object()) {
        for (const auto& column : columns) _empty[column] = nullptr;
    }
    // A row of null cells.
    Json empty() const { return _empty; }
    static Json& at(Json& row, std::size_t index) {
        return (row.get_ref<Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(index))->second;
    }

private:
    Json _empty;
};

// The columns a read of many rows takes once per shared record, read as the rows' own query reads
// them and kept by the record's key for every later row of the same record.
class SharedCells {
public:
    struct Record {
        std::vector<sqlite::Value> values;  // in the order of `columns`
        std::vector<Json> cells;            // the same as shown cells, unless only values are kept
    };

    // `withCells` false keeps the records' values alone (their cells are made as the rows are
    // handed on).
    SharedCells(const Plan& plan, std::vector<std::string> columns, bool withCells = true)
        : _plan(plan), _columns(std::move(columns)), _withCells(withCells) {}

    // Where the column is among the shared ones, or -1.
    int indexOf(const std::string& key) const {
        const auto found = std::find(_columns.begin(), _columns.end(), key);
        return found == _columns.end() ? -1 : static_cast<int>(found - _columns.begin());
    }

    // The record of that key once read, else null. A record stays where it is once read.
    const Record* find(const sqlite::Value& key) const {
        std::lock_guard lock(_mutex);
        return found(key);
    }

    // Reads the records of `keys` not asked for yet, in batches, on `db` (under the hold of the
    // lock the caller is in, or on a connection of its own). A key without a record (no such row,
    // or one outside the record's condition) keeps none: its cells read as NULL, and it is not
    // asked for again. Connections reading at once share the records: one read by either is not
    // read again (but for one both ask for at the same moment).
    void read(sqlite::Connection& db, const std::vector<sqlite::Value>& keys) {
        std::vector<sqlite::Value> missing;
        std::unordered_set<std::string> asked;
        {
            std::lock_guard lock(_mutex);
            for (const auto& key : keys) {
                if (key.isNull() || found(key) || _absent.count(textOf(key))) continue;
                if (asked.insert(textOf(key)).second) missing.push_back(key);
            }
        }
        const Dataset& d = *_plan.dataset;
        for (std::size_t from = 0; from < missing.size(); from += kRowBatch) {
            const std::size_t to = std::min(missing.size(), from + kRowBatch);
            Sql sql;
            sql.text = "SELECT " + d.shared.id + " AS \"__shared\"";
            for (const auto& key : _columns) {
                sql.text += ", ";
                sql.add(d.column(key)->sql, _plan.bindings);
                sql.text += " AS " + quoted(key);
            }
            sql.text += " FROM " + d.shared.from + " WHERE " + d.shared.id + " IN (";
            sql.placeholders(to - from);
            sql.text += ")";
            if (!d.shared.recordCondition.empty()) sql.text += " AND (" + d.shared.recordCondition + ")";
            sql.params.insert(sql.params.end(), missing.begin() + static_cast<std::ptrdiff_t>(from),
                              missing.begin() + static_cast<std::ptrdiff_t>(to));
            sqlite::Statement statement = db.prepare(sql.text);
            statement.bind(sql.params);
            std::vector<std::pair<std::string, Record>> records;
            while (statement.step()) {
                Record record;
                for (std::size_t i = 0; i < _columns.size(); ++i) {
                    record.values.push_back(statement.columnValue(static_cast<int>(i) + 1));
                    if (_withCells) record.cells.push_back(cellValue(record.values.back().toJson(), kindOf(d, _columns[i])));
                }
                records.emplace_back(textOf(statement.columnValue(0)), std::move(record));
            }
            std::lock_guard lock(_mutex);
            for (auto& [key, record] : records) _records.emplace(std::move(key), std::move(record));
        }
        std::lock_guard lock(_mutex);
        for (const auto& key : missing) {
            if (!found(key)) _absent.insert(textOf(key));
        }
    }

    // Lets every record go.
    void clear() {
        std::lock_guard lock(_mutex);
        _records = {};
        _absent = {};
    }

private:
    const Record* found(const sqlite::Value& key) const {
        const auto at = _records.find(textOf(key));
        return at == _records.end() ? nullptr : &at->second;
    }

    // The key as map text: a text as it is, any other value (never equal to a text) as its JSON
    // after a mark no text key starts with.
    static std::string textOf(const sqlite::Value& key) {
        if (const auto* text = std::get_if<std::string>(&key.storage())) return *text;
        return "\x01" + key.toJson().dump();
    }

    const Plan& _plan;
    std::vector<std::string> _columns;
    bool _withCells;
    std::unordered_map<std::string, Record> _records;
    std::unordered_set<std::string> _absent;  // keys asked for that have no record
    mutable std::mutex _mutex;                // over `_records` and `_absent`
};

}  // namespace

namespace {

// The key of a column's part `index` among its dataset's columns read apart.
std::string firstPartKey(const std::string& key, std::size_t index) {
    return "__part_" + std::to_string(index) + "_" + key;
}

// The dataset read with its shared record apart (see ReportDatasets::Shared::rowFrom): the rows
// from their own tables under the base condition without the record's part, and each column of
// several expressions also as one column a part (firstPartKey), so that each part is read where it
// belongs. None when the dataset has no such form.
std::optional<Dataset> recordApartDataset(const Dataset& d) {
    if (d.shared.key.empty() || d.shared.rowFrom.empty()) return std::nullopt;
    Dataset apart = d;
    apart.from = d.shared.rowFrom;
    apart.baseCondition = d.shared.rowBase;
    for (const auto& column : d.columns) {
        for (std::size_t i = 0; i < column.firstOf.size(); ++i) {
            apart.columns.push_back({firstPartKey(column.key, i), column.firstOf[i], column.kind});
        }
    }
    return apart;
}

}  // namespace

Json tableOrderRows(const WithConnection& withConnection, const Plan& whole, const std::string& tenantId,
                    const RowSpan& span, const RowPages* pages) {
    const bool packed = pages != nullptr;
    // A read with the shared record apart, unless its rows' statement would still name a column of
    // the record (a filter, scope or search on the holding or title): then every row is read joined.
    const std::optional<Dataset> apartSet = recordApartDataset(*whole.dataset);
    Plan apartPlan;
    if (apartSet) {
        apartPlan = whole;
        apartPlan.dataset = &*apartSet;
    }
    bool apart = apartSet.has_value();
    const auto partsOf = [&](const std::string& key) -> const std::vector<std::string>& {
        static const std::vector<std::string> kNone;
        const auto* column = whole.dataset->column(key);
        return apart && column ? column->firstOf : kNone;
    };
    // A sort key of several parts is compared as one value: such a run is read joined.
    for (const auto& [column, descending] : whole.sort) {
        if (!partsOf(column).empty()) apart = false;
    }

    // The shown columns and the sort keys (or a column's parts), each read per row or per shared record.
    std::vector<std::string> perRow;
    std::vector<std::string> perShared;
    const auto listsFor = [&](const Plan& plan) {
        const Dataset& d = *plan.dataset;
        perRow.clear();
        perShared.clear();
        const auto need = [&](const std::string& key) {
            auto& list = readsShared(d, key) ? perShared : perRow;
            if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
        };
        for (const auto& column : plan.columns) {
            const auto& parts = partsOf(column);
            if (parts.empty()) need(column);
            for (std::size_t i = 0; i < parts.size(); ++i) need(firstPartKey(column, i));
        }
        for (const auto& [column, descending] : plan.sort) need(column);
    };
    if (apart) {
        listsFor(apartPlan);
        const Only probe{apartSet->rowSql, nullptr, span.first, span.second};
        const Sql sql = rowQuery(apartPlan, perRow, false, apartPlan.window, tenantId, &probe, nullptr, true, true);
        if (!namesNone(sql.text, apartSet->shared.recordAliases)) apart = false;
    }
    if (!apart) listsFor(whole);
    const Plan& plan = apart ? apartPlan : whole;
    const Dataset& d = *plan.dataset;

    std::vector<sqlite::Collation> collations;
    for (const auto& [column, descending] : plan.sort) {
        collations.push_back(isTextKind(kindOf(d, column)) ? sqlite::Collation::NoCase : sqlite::Collation::Binary);
    }
    SharedCells shared(plan, perShared, !packed);
    const bool withShared = apart || !perShared.empty();
    // Where each shown column and sort key is: among the shared record's columns, or not (-1).
    std::vector<int> sharedCell;
    std::vector<ValueKind> kinds;
    // A column of several parts: each part's place among the shared record's columns, or among the
    // row's own parts (as -1 - its place there).
    std::vector<std::vector<int>> firstParts;
    std::vector<std::string> rowParts;
    for (const auto& column : plan.columns) {
        sharedCell.push_back(partsOf(column).empty() ? shared.indexOf(column) : -1);
        kinds.push_back(kindOf(d, column));
        std::vector<int> places;
        for (std::size_t i = 0; i < partsOf(column).size(); ++i) {
            const std::string key = firstPartKey(column, i);
            const int at = shared.indexOf(key);
            if (at >= 0) {
                places.push_back(at);
            } else {
                places.push_back(-1 - static_cast<int>(rowParts.size()));
                rowParts.push_back(key);
            }
        }
        firstParts.push_back(std::move(places));
    }
    std::vector<int> sharedKey;
    for (const auto& [column, descending] : plan.sort) sharedKey.push_back(shared.indexOf(column));
    const RowCells rowCells(plan.columns);

    struct Read {
        Json cells;
        std::vector<sqlite::Value> keys;  // the row's own sort keys; those of its shared record in `record`
        sqlite::Value id;
        const SharedCells::Record* record = nullptr;
    };
    // What one connection read: its rows in the order it read them, with (given `pages`) row i's
    // shown cells (NULL where shared) and its own parts of its columns of several packed. The
    // shared records are read into `shared` by every connection.
    struct Part {
        std::vector<Read> read;
        PackedValueRows packedCells;
        PackedValueRows packedParts;
    };
    std::vector<sqlite::Value> partValues(rowParts.size());
    // Read joined, every pass of the rows over the holdings and records reads them again: they are
    // kept cached. Read apart, each holding is read once and the table's pages pass once in order,
    // so the usual cache serves and a long export holds no more memory than its rows.
    std::optional<sqlite::LargerPageCache> cache;
    if (!apart) cache.emplace(withConnection, kTableOrderCacheKib);

    // The table's ranges of kRowSpan rows (the last to the span's end), taken in turn: one
    // connection from the first on, and where two read (below), the other from the last back.
    const unsigned long long rangeCount = widthOf(span) / static_cast<unsigned long long>(kRowSpan) + 1;
    std::mutex rangesTaken;
    unsigned long long nextFront = 0;
    unsigned long long nextBack = rangeCount;  // one past the last range not taken
    const auto nextRange = [&](bool fromBack) -> std::optional<RowSpan> {
        std::lock_guard lock(rangesTaken);
        if (nextFront >= nextBack) return std::nullopt;
        const unsigned long long taken = fromBack ? --nextBack : nextFront++;
        const auto from = static_cast<long long>(static_cast<unsigned long long>(span.first) +
                                                 taken * static_cast<unsigned long long>(kRowSpan));
        return RowSpan{from, taken + 1 == rangeCount ? span.second : from + kRowSpan - 1};
    };
    const auto stopTaking = [&] {
        std::lock_guard lock(rangesTaken);
        nextBack = nextFront;
    };
    // Reads the ranges `first` (if any) and then those taken from the front or back, on `on`.
    const auto readRanges = [&](const WithConnection& on, Part& part, bool fromBack, std::optional<RowSpan> first) {
        std::vector<sqlite::Value> rowValues(packed ? plan.columns.size() : 0);
        std::vector<sqlite::Value> ownParts(rowParts.size());
        for (auto range = first ? first : nextRange(fromBack); range; range = nextRange(fromBack)) {
            for (long long from = range->first;;) {
                const long long to = range->second;
                const Only only{d.rowSql, nullptr, from, to};
                Sql sql = rowQuery(plan, perRow, false, plan.window, tenantId, &only, nullptr, true, withShared);
                sql.text += " ORDER BY " + d.rowSql + " LIMIT " + std::to_string(kRowBatch);
                std::size_t count = 0;
                long long lastRow = to;
                on([&](sqlite::Connection& db) {
                    sqlite::Statement statement = db.prepare(sql.text);
                    statement.bind(sql.params);
                    std::vector<int> cells;
                    for (std::size_t i = 0; i < plan.columns.size(); ++i) {
                        const bool own = sharedCell[i] < 0 && firstParts[i].empty();
                        cells.push_back(own ? columnIndex(statement, plan.columns[i]) : -1);
                    }
                    std::vector<int> parts;
                    for (const auto& key : rowParts) parts.push_back(columnIndex(statement, key));
                    std::vector<int> keys;
                    for (std::size_t k = 0; k < plan.sort.size(); ++k) {
                        keys.push_back(sharedKey[k] < 0 ? columnIndex(statement, plan.sort[k].first) : -1);
                    }
                    const int idIndex = columnIndex(statement, "__id");
                    const int rowIndex = columnIndex(statement, "__row");
                    const int sharedIndex = withShared ? columnIndex(statement, "__shared") : -1;
                    // The rows of this read whose shared record is not read yet, with its key.
                    std::vector<std::pair<std::size_t, sqlite::Value>> unresolved;
                    while (statement.step()) {
                        Read row{packed ? Json() : rowCells.empty(), {}, statement.columnValue(idIndex)};
                        if (packed) {
                            for (std::size_t i = 0; i < cells.size(); ++i) {
                                rowValues[i] = cells[i] >= 0 ? statement.columnValue(cells[i]) : sqlite::Value();
                            }
                            part.packedCells.append(rowValues);
                        } else {
                            for (std::size_t i = 0; i < cells.size(); ++i) {
                                if (cells[i] >= 0) RowCells::at(row.cells, i) = cellValue(statement.columnValue(cells[i]).toJson(), kinds[i]);
                            }
                        }
                        if (!parts.empty()) {
                            for (std::size_t i = 0; i < parts.size(); ++i) ownParts[i] = statement.columnValue(parts[i]);
                            part.packedParts.append(ownParts);
                        }
                        for (const int key : keys) row.keys.push_back(key < 0 ? sqlite::Value() : statement.columnValue(key));
                        if (withShared) {
                            sqlite::Value key = statement.columnValue(sharedIndex);
                            row.record = shared.find(key);
                            if (!row.record) unresolved.emplace_back(part.read.size(), std::move(key));
                        }
                        part.read.push_back(std::move(row));
                        lastRow = statement.columnInt(rowIndex);
                        ++count;
                    }
                    if (!unresolved.empty()) {
                        std::vector<sqlite::Value> missing;
                        for (const auto& [at, key] : unresolved) missing.push_back(key);
                        shared.read(db, missing);
                        for (const auto& [at, key] : unresolved) part.read[at].record = shared.find(key);
                    }
                });
                // A full batch may stop short of the range's end: the next read starts after its last row.
                if (count < kRowBatch || lastRow >= to) break;
                from = lastRow + 1;
            }
        }
    };

    std::vector<Part> parts(1);
    // An export read apart over more than two ranges is read on connections of its own, two at
    // once, each on a thread: each reads (and decrypts) its ranges' pages while the other does,
    // and neither holds the store's lock or fills the store's cache. Where only one can be opened,
    // the store's connection reads beside it; where none, alone. A run read joined keeps its
    // larger cache on the store's connection alone.
    std::vector<sqlite::Connection> readers;
    if (packed && apart && pages->openReader && widthOf(span) > 2 * static_cast<unsigned long long>(kRowSpan)) {
        readers.reserve(2);
        try {
            while (readers.size() < 2) readers.push_back(pages->openReader());
        } catch (const std::exception&) {
            // Those opened read; the store's connection takes the place of one not opened.
        }
    }
    if (!readers.empty()) {
        parts.emplace_back();
        std::exception_ptr readerFailed;
        ReportExportProgress* const progress = report_export_progress::current();
        const auto on = [](sqlite::Connection& reader) -> WithConnection {
            return [&reader](const std::function<void(sqlite::Connection&)>& work) {
                report_export_progress::checkpoint();
                work(reader);
            };
        };
        const WithConnection fromBack = on(readers.front());
        const WithConnection fromFront = readers.size() > 1 ? on(readers.back()) : withConnection;
        // The second thread's first range is its own before it starts, so that each connection
        // reads its share however late the thread begins.
        const std::optional<RowSpan> last = nextRange(true);
        std::thread second;
        try {
            second = std::thread([&] {
                std::optional<ReportExportProgressScope> scope;
                if (progress) scope.emplace(*progress);
                try {
                    readRanges(fromBack, parts[1], true, last);
                } catch (...) {
                    readerFailed = std::current_exception();
                    stopTaking();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: every range is read here, the last one first.
            parts.pop_back();
        }
        try {
            readRanges(fromFront, parts[0], false, second.joinable() ? std::nullopt : last);
        } catch (...) {
            stopTaking();
            if (second.joinable()) second.join();
            throw;
        }
        if (second.joinable()) second.join();
        // Their caches are let go before the rows are made.
        readers.clear();
        // The first failure either connection met ends the run as it would alone.
        if (readerFailed) std::rethrow_exception(readerFailed);
    } else {
        readRanges(withConnection, parts[0], false, std::nullopt);
    }
    static const sqlite::Value kNull;
    const auto keyOf = [&](const Read& row, std::size_t k) -> const sqlite::Value& {
        if (sharedKey[k] < 0) return row.keys[k];
        return row.record ? row.record->values[static_cast<std::size_t>(sharedKey[k])] : kNull;
    };
    // Row i of the whole read is row i - start of the part it falls in, each part's after the
    // one before.
    std::vector<std::size_t> partStarts;
    std::size_t readCount = 0;
    for (const auto& part : parts) {
        partStarts.push_back(readCount);
        readCount += part.read.size();
    }
    const auto located = [&](std::size_t i) -> std::pair<Part*, std::size_t> {
        std::size_t at = parts.size() - 1;
        while (partStarts[at] > i) --at;
        return {&parts[at], i - partStarts[at]};
    };
    const auto rowAt = [&](std::size_t i) -> Read& {
        const auto [part, at] = located(i);
        return part->read[at];
    };
    // Read apart, a row whose record was not read is not one of the run's: the joined read leaves it out.
    std::vector<std::size_t> order;
    order.reserve(readCount);
    for (std::size_t i = 0; i < readCount; ++i) {
        if (!apart || rowAt(i).record) order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Read& first = rowAt(a);
        const Read& second = rowAt(b);
        for (std::size_t k = 0; k < collations.size(); ++k) {
            const int c = sqlite::compareForOrder(keyOf(first, k), keyOf(second, k), collations[k]);
            if (c != 0) return plan.sort[k].second ? c > 0 : c < 0;
        }
        return sqlite::compareForOrder(first.id, second.id, sqlite::Collation::Binary) < 0;
    });
    // The value of a column of several parts: its first part that is not NULL.
    const auto firstValue = [&](const Read& row, std::size_t c) -> const sqlite::Value& {
        for (const int at : firstParts[c]) {
            const sqlite::Value* value = at >= 0 ? (row.record ? &row.record->values[static_cast<std::size_t>(at)] : &kNull)
                                                 : &partValues[static_cast<std::size_t>(-1 - at)];
            if (!value->isNull()) return *value;
        }
        return kNull;
    };
    const auto offset = static_cast<std::size_t>((plan.page - 1) * plan.perPage);
    const std::size_t end = std::min(order.size(), offset + static_cast<std::size_t>(plan.perPage));
    if (packed) {
        report_export_progress::checkpoint();
        Json page = Json::array();
        std::vector<sqlite::Value> rowValues(plan.columns.size());
        for (std::size_t i = offset; i < end; ++i) {
            const auto [part, at] = located(order[i]);
            const Read& row = part->read[at];
            part->packedCells.read(at, rowValues);
            if (!rowParts.empty()) part->packedParts.read(at, partValues);
            Json cells = rowCells.empty();
            for (std::size_t c = 0; c < sharedCell.size(); ++c) {
                const sqlite::Value* value = &rowValues[c];
                if (sharedCell[c] >= 0) value = row.record ? &row.record->values[static_cast<std::size_t>(sharedCell[c])] : &kNull;
                if (!firstParts[c].empty()) value = &firstValue(row, c);
                if (!value->isNull()) RowCells::at(cells, c) = cellValue(value->toJson(), kinds[c]);
            }
            page.push_back(std::move(cells));
            if (page.size() == kStreamPageRows) pages->page(std::exchange(page, Json::array()));
        }
        if (!page.empty()) pages->page(std::move(page));
        if (parts.size() > 1) {
            // What the second thread read lies in its own part of the heap, which the writers on
            // this thread (a PDF, a workbook, made once the last page is in) would not reuse.
            order = {};
            parts = {};
            shared.clear();
            returnFreedMemory();
        }
        return Json();
    }
    // The page's rows, with the cells of their shared records.
    Json rows = Json::array();
    for (std::size_t i = offset; i < end; ++i) {
        const auto [part, at] = located(order[i]);
        Read& row = part->read[at];
        if (!rowParts.empty()) part->packedParts.read(at, partValues);
        for (std::size_t c = 0; c < sharedCell.size(); ++c) {
            if (sharedCell[c] >= 0 && row.record) {
                RowCells::at(row.cells, c) = row.record->cells[static_cast<std::size_t>(sharedCell[c])];
            }
            if (!firstParts[c].empty()) {
                const sqlite::Value& value = firstValue(row, c);
                if (!value.isNull()) RowCells::at(row.cells, c) = cellValue(value.toJson(), kinds[c]);
            }
        }
        rows.push_back(std::move(row.cells));
    }
    return rows;
}

void streamRows(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId,
                std::optional<long long> total, const RowPages& pages) {
    // Finding the rows of a large run takes a while: a stop asked meanwhile is heard before it
    // and before the first page is read (the writers check again as they write).
    report_export_progress::checkpoint();
    if (const auto parts = groupRanges(withConnection, plan)) {
        Json rows = groupedPageRows(withConnection, plan, tenantId, *parts);
        for (std::size_t from = 0; from < rows.size(); from += kStreamPageRows) {
            Json page = Json::array();
            for (std::size_t i = from; i < rows.size() && i < from + kStreamPageRows; ++i) page.push_back(std::move(rows[i]));
            pages.page(std::move(page));
        }
        return;
    }
    if (const auto span = tableOrderSpan(withConnection, plan, total, tenantId)) {
        tableOrderRows(withConnection, plan, tenantId, *span, &pages);
        return;
    }
    PageKeys keys;
    if (auto ranged = rangedPageIds(withConnection, plan, tenantId)) {
        keys = std::move(*ranged);
    } else {
        keys = pageIds(withConnection, plan, tenantId);
    }
    report_export_progress::checkpoint();
    const bool withRows = keys.rows.size() == keys.ids.size();
    for (std::size_t from = 0; from < keys.ids.size(); from += kStreamPageRows) {
        const auto first = static_cast<std::ptrdiff_t>(from);
        const auto last = static_cast<std::ptrdiff_t>(std::min(keys.ids.size(), from + kStreamPageRows));
        PageKeys part;
        part.ids.assign(keys.ids.begin() + first, keys.ids.begin() + last);
        if (withRows) part.rows.assign(keys.rows.begin() + first, keys.rows.begin() + last);
        pages.page(pageRows(withConnection, plan, tenantId, part));
    }
}

}  // namespace shelvora::ReportRunner::report_runner_detail
