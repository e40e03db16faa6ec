#include "core/database/sqlite/modules/legacy_migration/legacy_publication.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/database/sqlite/bounded_sort_memory.h"
#include "core/database/sqlite/changed_page_pacing.h"
#include "core/database/sqlite/changed_page_writeout.h"
#include "core/database/sqlite/indexes_set_aside.h"
#include "core/database/sqlite/sort_helper_thread.h"
#include "core/database/sqlite/triggers_set_aside.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"
#include "core/database/sqlite/modules/collection_items/circulation_event_counts.h"
#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_record_triggers_aside.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_row_fields.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_search_triggers_aside.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_tables.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_values.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_tally_triggers_aside.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_written_holdings.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"

namespace shelvora::legacy_store {

namespace {

// Built once after a first migration's mappings instead of kept up as each is written.
constexpr std::string_view kMappingKeyIndex[] = {"legacy_migration_mapping_unique"};

// Each build's sort has a helper thread that writes out one sorted run while the next is read;
// the two runs share the sort's memory bound.
void rebuildIndexes(sqlite::Connection& db, sqlite::IndexesSetAside& indexes) {
    const sqlite::SortHelperThread helper(db);
    const sqlite::BoundedSortMemory sorts(db, sqlite::kIndexBuildSortKiB / 2);
    indexes.restore();
}

// One parent a row may name: pairs of (child column, parent column).
struct ParentLink {
    std::string parent;
    std::vector<std::pair<std::string, std::string>> columns;
};

// How many rows of each table were written, skipped and in conflict, and why (merge report).
struct PublicationCounts {
    std::map<std::string, long long> imported;
    std::map<std::string, long long> skipped;
    std::map<std::string, long long> conflicts;
    Json details = Json::array();
};

Json countsJson(const std::map<std::string, long long>& counts) {
    Json out = Json::object();
    for (const auto& [table, count] : counts) out[table] = count;
    return out;
}

bool heldValue(const Json& row, const std::string& column) {
    const auto found = row.find(column);
    return found != row.end() && !found->is_null();
}

class Publisher {
public:
    Publisher(sqlite::Connection& db, AuditModule& audit, const PublicationRequest& request)
        : _db(db), _audit(audit), _request(request), _tenantId(fieldText(request.run, "tenant_id")),
          _libraryId(fieldText(request.run, "library_id")), _runId(fieldText(request.run, "id")) {}

    void run() {
        const sqlite::StatementCacheScope statements(_db);
        // Every record and holding the publication writes gets its search text once, after the
        // derived data, instead of at each record, contributor, holding and copy identifier.
        collection::CatalogSearchTextDeferral recordText(_db);
        collection::HoldingSearchTextDeferral holdingText(_db);
        writeRunRow();
        _holdings.emplace(_db);
        moment("run_written");
        // The new holdings' own derived columns and their part of the kept tally are worked out
        // once, after their copies: while the holdings wait, a copy's insert adds nothing to the
        // tally, and the holdings' recount counts all their copies in one grouped statement.
        std::optional<collection::HoldingUpkeepDeferral> holdingUpkeep;
        // While their upkeep waits, the holdings' plain indexes stay aside until it ends: it writes
        // the columns most of them hold, which kept up meanwhile would be a tree change per
        // holding and index, in no order. The copies' load reads holdings by their keys only.
        std::optional<sqlite::IndexesSetAside> holdingIndexes;
        for (const auto name : kPublicationOrder) {
            const std::string table(name);
            const bool held = _request.bundle.rowCount(table) > 0;
            if (held) {
                if (table == "library_catalogs" && !_request.rowByRowHoldingUpkeep) holdingUpkeep.emplace(_db);
                // A record's, contributor's or copy identifier's search-text triggers only note it
                // for the rewrite after the derived data: noted once for the whole load instead.
                SearchTextTriggersAside searchTriggers(_db, table);
                // A plain load's records count, take their category and reach their holdings once,
                // grouped, after the table.
                std::optional<RecordTriggersAside> recordTriggers;
                if (!_request.merge && !_request.reconcile) recordTriggers.emplace(_db, table);
                // Only the contributors' text triggers read them by their indexes, and only when
                // the text is not put off.
                const bool loadedWithoutIndexes = listed(kIndexesAsideTables, table) ||
                                                  (table == "catalog_contributors" && searchTriggers.tookEvery());
                std::optional<sqlite::IndexesSetAside> plainIndexes;
                auto& indexes = table == "library_catalogs" && holdingUpkeep ? holdingIndexes : plainIndexes;
                if (loadedWithoutIndexes && indexesAside(table, _request.bundle.rowCount(table))) {
                    indexes.emplace(_db, table, std::span<const std::string_view>(kIndexesKeptDuringLoad));
                }
                // The events' counts are added once, grouped, after the events. Only a reconciliation
                // may write an event twice. A plain migration tells each event it writes, so that
                // the counts need no read of the events afterwards.
                std::optional<collection::CirculationEventCountsDeferral> eventCounts;
                if (table == "circulation_events" && !_request.reconcile) {
                    eventCounts.emplace(_db, !_request.merge);
                    if (!_request.merge) _eventCounts = &*eventCounts;
                }
                const bool plainLoad = !_request.merge && !_request.reconcile;
                std::optional<HoldingNotes> holdingNotes;
                if (table == "library_catalogs" && plainLoad) holdingNotes.emplace(*this);
                // A plain load only appends rows: its holdings and copies join the kept tallies in
                // one grouped statement each. Before the holdings' upkeep ends, which counts the
                // copies of the holdings it waited for.
                std::optional<TallyTriggersAside> tallyTriggers;
                if (plainLoad) tallyTriggers.emplace(_db, table);
                // Every holding is written by now: the copies' own triggers give them their costs.
                if (table == "copies" && holdingUpkeep) holdingUpkeep->holdingsWritten();
                publishTable(table);
                _eventCounts = nullptr;
                if (holdingNotes) holdingNotes->finish();
                if (eventCounts) eventCounts->finish();
                if (recordTriggers) recordTriggers->restore();
                if (plainIndexes) rebuildIndexes(_db, *plainIndexes);
                if (tallyTriggers) tallyTriggers->finish();
                searchTriggers.restore();
            }
            if (table == "copies" && holdingUpkeep) {
                holdingUpkeep->finish();
                holdingUpkeep.reset();
                if (holdingIndexes) rebuildIndexes(_db, *holdingIndexes);
                holdingIndexes.reset();
            }
            if (held) moment("table:" + table);
        }
        writeMemberSearchRows();
        refreshDerivedData();
        recordText.finish();
        holdingText.finish();
        moment("derived_data");
        if (_request.reconcile) removeLeftoverLegacyCatalogues();
        recordAudits();
        _holdings->drop();
        _holdings.reset();
        moment("audit");
        writeBookkeeping();
        moment("bookkeeping");
        completeRun();
        moment("before_commit");
    }

private:
    // While the search-text and upkeep deferrals hold their markers, a new holding's triggers of
    // theirs only note its id for the rebuild at their end, yet each sets up its program at every
    // row. A plain load of holdings takes them away and notes all its holdings at its end instead,
    // one statement each, in key order.
    class HoldingNotes {
    public:
        explicit HoldingNotes(Publisher& publisher) : _publisher(publisher) {
            auto& db = publisher._db;
            const auto held = [&db](const char* marker) {
                return db.tableExists(marker) && db.queryValue(std::string("SELECT 1 FROM ") + marker + " LIMIT 1");
            };
            const bool searchText = held("holding_search_deferral") && db.tableExists("holding_search_pending");
            const bool upkeep = held("holding_upkeep_deferral") && db.tableExists("holding_upkeep_pending");
            // Every holding this load inserts is noted for the search-text rebuild, by this or by
            // the trigger, and needs no noting again.
            if (searchText) publisher._holdingsNotedForSearchText = true;
            if (!searchText && !upkeep) return;
            const auto last = db.queryValue("SELECT IFNULL(MAX(rowid), 0) FROM library_catalogs");
            const auto* rowid = last ? std::get_if<std::int64_t>(&last->storage()) : nullptr;
            // Past this the engine picks new rowids at random, and the load's rows are not the last ones.
            if (rowid == nullptr || *rowid >= (std::int64_t{1} << 62)) return;
            _lastRowid = *rowid;
            _holdingsBefore = publisher._holdings->holdings();
            _loadedBefore = publisher.imported("library_catalogs");
            std::vector<std::string_view> triggers;
            if (searchText) triggers.emplace_back("holding_search_text_holding_insert");
            if (upkeep) triggers.emplace_back("holding_upkeep_note_insert");
            _aside.emplace(db, triggers);
        }

        void finish() {
            if (!_aside) return;
            if (_aside->aside("holding_search_text_holding_insert")) note("holding_search_pending");
            if (_aside->aside("holding_upkeep_note_insert")) note("holding_upkeep_pending");
            _aside->restore();
            _aside.reset();
        }

    private:
        // What the trigger would have noted: every holding the load inserted, blank ids too.
        void note(const std::string& pending) {
            auto& db = _publisher._db;
            const std::string into = "INSERT OR IGNORE INTO " + pending + " (library_catalog_id) ";
            const auto noted = _publisher._holdings->holdings() - _holdingsBefore;
            if (noted == _publisher.imported("library_catalogs") - _loadedBefore) {
                _publisher._holdings->insertIdsSince(_holdingsBefore, into);
            } else {
                db.execute(into + "SELECT id FROM library_catalogs WHERE rowid > ? ORDER BY id", {_lastRowid});
            }
        }

        Publisher& _publisher;
        std::optional<sqlite::TriggersSetAside> _aside;
        std::int64_t _lastRowid = 0;
        std::int64_t _holdingsBefore = 0;
        long long _loadedBefore = 0;
    };

    long long imported(const std::string& table) const {
        const auto found = _counts.imported.find(table);
        return found == _counts.imported.end() ? 0 : found->second;
    }

    // Whether a table that takes `bringing` rows holds no more yet, so that its plain indexes are
    // better built once afterwards than kept up row by row.
    bool indexesAside(const std::string& table, std::int64_t bringing) {
        if (!_db.tableExists(table)) return false;
        // Counted only as far as the bundle's rows: a large library is not read whole to learn that.
        const auto held = _db.queryValue(
            "SELECT COUNT(*) FROM (SELECT 1 FROM " + sqlite::quoteIdentifier(table) + " LIMIT ?)", {bringing + 1});
        const auto* count = held ? std::get_if<std::int64_t>(&held->storage()) : nullptr;
        return count != nullptr && *count <= bringing;
    }

    // Every holding of the bundle gets its copy summary and search-index row; those rows are
    // written once each and read only by their keys meanwhile, so their plain indexes are built
    // once afterwards where the store holds no more of them than the bundle brings holdings.
    // The loads before leave the page cache nine tenths full of changed pages, which it cannot
    // recycle. In a store several times the cache they are written out first, so that the whole
    // cache serves this step's reads of holdings, copies and loans by their keys (random pages of
    // indexes that outgrow a tenth of it), and again once its rows are written, for the search
    // texts' reads that follow. In a smaller store those reads fit, and the pages written out
    // would only be changed and written again later.
    void refreshDerivedData() {
        const bool writeOut = sqlite::storeOutgrowsPageCache(_db, kWriteOutStoreToCache);
        if (writeOut) sqlite::writeOutChangedPages(_db);
        const auto holdings = _holdings->holdings();
        std::optional<sqlite::IndexesSetAside> summaryIndexes;
        std::optional<sqlite::IndexesSetAside> searchIndexes;
        if (indexesAside("library_catalog_copy_summary", holdings)) summaryIndexes.emplace(_db, "library_catalog_copy_summary");
        if (indexesAside("copy_search_index", holdings)) searchIndexes.emplace(_db, "copy_search_index");
        // In a large library the summary and search rows written fill the cache with changed pages
        // long before the last holding: each time it spills they are written out, so that the reads
        // by key keep the whole cache instead of its last tenth (half the pages read at 300k).
        sqlite::ChangedPagePacer pacer(_db);
        collection::refreshLegacyMigrationCollectionDerivedData(
            _db,
            [&](const auto& take) {
                _holdings->forEachHolding([&](const std::string& id) {
                    take(id);
                    pacer.check();
                });
            },
            _holdingsNotedForSearchText);
        if (searchIndexes) rebuildIndexes(_db, *searchIndexes);
        if (summaryIndexes) rebuildIndexes(_db, *summaryIndexes);
        if (writeOut) sqlite::writeOutChangedPages(_db);
    }

    // How many times the page cache a store holds before the derived step writes changed pages
    // out (with the publication's cache, a library of 100k copies comes to about two, one of 300k
    // to about six).
    static constexpr int kWriteOutStoreToCache = 4;

    void moment(const std::string& name) const {
        if (_request.crashPoint) _request.crashPoint(name);
    }

    const std::set<std::string>& columnsOf(const std::string& table) {
        auto found = _columns.find(table);
        if (found == _columns.end()) found = _columns.emplace(table, tableColumns(_db, table)).first;
        return found->second;
    }

    // The row with only the keys the table has as columns.
    Json knownColumns(const std::string& table, const Json& row) {
        const auto& columns = columnsOf(table);
        Json clean = Json::object();
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (columns.count(it.key())) clean[it.key()] = it.value();
        }
        return clean;
    }

    void writeRunRow() {
        Json row = knownColumns("legacy_migration_runs", _request.run);
        row["status"] = "running";
        if (fieldText(row, "started_by").empty()) row["started_by"] = _request.actorId ? Json(*_request.actorId) : Json();
        if (fieldText(row, "started_at").empty()) row["started_at"] = _request.now;
        if (fieldText(row, "created_at").empty()) row["created_at"] = _request.now;
        row["updated_at"] = _request.now;
        _startedBy = fieldText(row, "started_by");
        _db.execute(insertSql("INSERT", "legacy_migration_runs", row), rowParams(row));
    }

    static std::string conflictKey(const std::function<std::string(std::string_view)>& textOf) {
        for (const auto field : kConflictKeyFields) {
            const std::string value = textOf(field);
            if (!value.empty()) return value;
        }
        return "unidentified";
    }

    static std::string conflictKey(const Json& row) {
        return conflictKey([&row](std::string_view field) { return fieldText(row, field); });
    }

    void checkScope(const std::string& table, const Json& row) const {
        if (row.contains("tenant_id") && fieldText(row, "tenant_id") != _tenantId) {
            throw std::runtime_error("Tenant scope mismatch in " + table + ".");
        }
        const std::string library = fieldText(row, "library_id");
        if (!library.empty() && library != _libraryId) {
            throw std::runtime_error("Library scope mismatch in " + table + ".");
        }
    }

    bool rowExists(const std::string& table, const std::string& id) {
        return _db.queryValue("SELECT 1 FROM " + sqlite::quoteIdentifier(table) + " WHERE \"id\" = ? LIMIT 1", {id})
            .has_value();
    }

    // A constraint failure of a plain insert names the table and the row.
    void insertOrFail(const std::string& table, const Json& row) {
        try {
            _db.execute(insertSql("INSERT", table, row), rowParams(row));
        } catch (const sqlite::TransactionAbortedError&) {
            throw;
        } catch (const sqlite::SqliteError& error) {
            if (!error.isConstraintViolation()) throw;
            throw std::runtime_error("The migrated record " + conflictKey(row) + " of " + table +
                                     " conflicts with a record the library already holds (" + error.what() + ").");
        }
    }

    bool insertIgnoring(const std::string& table, const Json& row) {
        _db.execute(insertSql("INSERT OR IGNORE", table, row), rowParams(row));
        return _db.changes() > 0;
    }

    void updateById(const std::string& table, const Json& row, const std::vector<std::string>& columns) {
        std::string sets;
        sqlite::Params params;
        for (const auto& column : columns) {
            if (!row.contains(column)) continue;
            if (!sets.empty()) sets += ", ";
            sets += sqlite::quoteIdentifier(column) + " = ?";
            params.push_back(boundValue(row.at(column)));
        }
        if (sets.empty()) return;
        params.push_back(fieldText(row, "id"));
        _db.execute("UPDATE " + sqlite::quoteIdentifier(table) + " SET " + sets + " WHERE \"id\" = ?", params);
    }

    // An existing material type of the organization gains the legacy fields and keeps the rest.
    bool updatedExistingMaterialType(const Json& row) {
        const std::string id = fieldText(row, "id");
        if (id.empty()) return false;
        if (!_db.queryValue("SELECT 1 FROM collection_material_types WHERE id = ? AND tenant_id = ?", {id, _tenantId})) {
            return false;
        }
        updateById("collection_material_types", row, {"data_fields_json", "updated_at"});
        return true;
    }

    const std::vector<ParentLink>& parentsOf(const std::string& table) {
        auto found = _parents.find(table);
        if (found != _parents.end()) return found->second;
        std::vector<ParentLink> links;
        std::map<long long, ParentLink> declared;
        for (const auto& key : _db.query("SELECT * FROM pragma_foreign_key_list(?)", {table})) {
            auto& link = declared[key.value("id", 0LL)];
            link.parent = key.value("table", std::string());
            link.columns.emplace_back(key.value("from", std::string()), key.value("to", std::string("id")));
        }
        for (auto& [id, link] : declared) {
            if (_db.tableExists(link.parent)) links.push_back(std::move(link));
        }
        const auto& columns = columnsOf(table);
        for (const auto& key : kParentKeys) {
            if (key.table != table || !columns.count(std::string(key.column))) continue;
            const std::string parent(key.parent);
            if (!_db.tableExists(parent) || !columnsOf(parent).count("id")) continue;
            links.push_back({parent, {{std::string(key.column), "id"}}});
        }
        return _parents.emplace(table, std::move(links)).first->second;
    }

    // The first parent the row names that is not there (or was itself skipped), else empty.
    std::string missingDependency(const std::string& table, const Json& row) {
        for (const auto& link : parentsOf(table)) {
            bool held = true;
            for (const auto& [from, to] : link.columns) {
                if (!heldValue(row, from) || trimmedText(row.at(from)).empty()) held = false;
            }
            if (!held) continue;
            if (link.columns.size() == 1 && link.columns.front().second == "id" &&
                _skippedKeys.count(link.parent + "|" + trimmedText(row.at(link.columns.front().first)))) {
                return link.parent;
            }
            std::string where;
            sqlite::Params params;
            for (const auto& [from, to] : link.columns) {
                if (!where.empty()) where += " AND ";
                where += sqlite::quoteIdentifier(to) + " = ?";
                params.push_back(boundValue(row.at(from)));
            }
            if (!_db.queryValue("SELECT 1 FROM " + sqlite::quoteIdentifier(link.parent) + " WHERE " + where + " LIMIT 1",
                                params)) {
                return link.parent;
            }
        }
        return {};
    }

    void skipRow(const std::string& table, const Json& row, const std::string& reason, bool conflict,
                 const std::string& dependency = {}) {
        ++_counts.skipped[table];
        if (conflict) ++_counts.conflicts[table];
        Json detail{{"entity", table}, {"source_key", conflictKey(row)}, {"reason", reason}};
        if (!dependency.empty()) detail["dependency"] = dependency;
        _counts.details.push_back(std::move(detail));
    }

    // Publishes one row; false when the merge skipped it.
    bool publishRow(const std::string& table, const Json& row) {
        const bool reference = isReferenceTable(table);
        if (_request.merge) {
            if (const auto dependency = missingDependency(table, row); !dependency.empty()) {
                skipRow(table, row, "missing_dependency", true, dependency);
                return false;
            }
            if (insertIgnoring(table, row)) return true;
            if (reference) {
                skipRow(table, row, "existing_reference_reused", false);
            } else {
                const std::string id = fieldText(row, "id");
                if (!id.empty()) _skippedKeys.insert(table + "|" + id);
                skipRow(table, row, "existing_or_ambiguous_business_key", true);
            }
            return false;
        }
        if (_request.reconcile) {
            const std::string id = fieldText(row, "id");
            if (id.empty()) throw std::runtime_error("Reconciliation requires a stable identity for " + table + ".");
            if (!rowExists(table, id)) {
                insertOrFail(table, row);
                return true;
            }
            std::vector<std::string> columns;
            for (auto it = row.begin(); it != row.end(); ++it) {
                if (it.key() != "id" && it.key() != "created_at") columns.push_back(it.key());
            }
            updateById(table, row, columns);
            return true;
        }
        if (!reference) {
            insertOrFail(table, row);
            return true;
        }
        // A reference row may already be there under its own id; any other reason for the insert
        // to add nothing would leave the rows that name this id pointing at nothing.
        if (!insertIgnoring(table, row)) {
            const std::string id = fieldText(row, "id");
            if (id.empty() || !rowExists(table, id)) {
                throw std::runtime_error("The migrated record " + conflictKey(row) + " of " + table +
                                         " could not be written: the library already holds a record with its unique "
                                         "values.");
            }
        }
        return true;
    }

    void publishTable(const std::string& table) {
        if (!_db.tableExists(table)) throw std::runtime_error("Current local schema is missing " + table + ".");
        // A plain migration inserts most rows as they come: no copy of the row is made.
        const bool direct = !_request.merge && !_request.reconcile && !isReferenceTable(table);
        long long& imported = _counts.imported[table];
        if (direct) {
            _request.bundle.forEachFields(BundleList::tableRows, table, [&](RowFields& source) {
                if (!source.isObject()) return;
                // Noted before the insert takes the values: a row that fails fails the publication.
                markPublished(table, source);
                insertDirect(table, source);
                if (_eventCounts != nullptr) noteEvent(source);
                moment("row");
                ++imported;
            });
            if (imported == 0) _counts.imported.erase(table);
            return;
        }
        _request.bundle.forEachRow(table, [&](const Json& source) {
            if (!source.is_object()) return;
            Json row = knownColumns(table, source);
            checkScope(table, row);
            bool published = false;
            if (table == "collection_material_types" && updatedExistingMaterialType(row)) {
                published = true;
            } else {
                published = publishRow(table, row);
            }
            moment("row");
            if (!published) {
                // A holding the merge skipped still gets its derived data refreshed.
                if (table == "library_catalogs") noteHolding(fieldText(source, "id"), false);
                return;
            }
            ++imported;
            if (marked(table)) {
                readRowFields(source, _markedRow);
                markPublished(table, _markedRow);
            }
        });
        if (imported == 0) _counts.imported.erase(table);
    }

    // Every holding of the bundle, written or not, gets its derived data refreshed; a written one
    // its audit entry.
    void noteHolding(const std::string& id, bool written) {
        if (!id.empty()) _holdings->holding(id, written);
    }

    static bool marked(const std::string& table) {
        return table == "library_catalogs" || table == "copies" || table == "members";
    }

    // What the later steps need of a written row, kept as it is written so the bundle is read once.
    void markPublished(const std::string& table, const RowFields& source) {
        if (!marked(table)) return;
        std::string id = source.text("id");
        if (id.empty()) return;
        if (table == "library_catalogs") {
            noteHolding(id, true);
        } else if (table == "copies") {
            _holdings->copy(source.text("library_catalog_id"), id, source.json("accession_number"));
        } else if (_publishedMemberIds.insert(id).second) {
            _publishedMembers.emplace_back(std::move(id), source.text("search_index"));
        }
    }

    // The row's values for the table's columns, bound straight from the bundle; the statement
    // text is made once per table and set of columns.
    void insertDirect(const std::string& table, RowFields& source) {
        const auto& columns = columnsOf(table);
        const bool tenantHeld = columns.count("tenant_id") && source.contains("tenant_id");
        if (tenantHeld && source.text("tenant_id") != _tenantId) {
            throw std::runtime_error("Tenant scope mismatch in " + table + ".");
        }
        if (columns.count("library_id")) {
            const std::string library = source.text("library_id");
            if (!library.empty() && library != _libraryId) throw std::runtime_error("Library scope mismatch in " + table + ".");
        }
        try {
            insertBound(table, source, {});
        } catch (const sqlite::TransactionAbortedError&) {
            throw;
        } catch (const sqlite::SqliteError& error) {
            if (!error.isConstraintViolation()) throw;
            takeBackBound(source);
            const std::string key = conflictKey([&](std::string_view field) {
                return columns.count(std::string(field)) ? source.text(field) : std::string();
            });
            throw std::runtime_error("The migrated record " + key + " of " + table +
                                     " conflicts with a record the library already holds (" + error.what() + ").");
        }
    }

    // The event just written counts for its library and kind: its keys are the values the insert
    // took, still in _params.
    void noteEvent(const RowFields& source) {
        static const sqlite::Value none;
        const sqlite::Value* tenant = &none;
        const sqlite::Value* library = &none;
        const sqlite::Value* type = &none;
        for (std::size_t i = 0; i < _boundFields.size(); ++i) {
            const auto& key = source[_boundFields[i]].key;
            if (key == "tenant_id") {
                tenant = &_params[i];
            } else if (key == "library_id") {
                library = &_params[i];
            } else if (key == "event_type") {
                type = &_params[i];
            }
        }
        _eventCounts->added(*tenant, *library, *type);
    }

    // Inserts the source's values for the table's columns, with `fixed` in place of the source's
    // own values of those columns. The values move from the source into the statement, which
    // reads them in place: no copy of the row or of its texts is made. They stay in _params until
    // the next row is bound.
    void insertBound(const std::string& table, RowFields& source,
                     std::vector<std::pair<std::string_view, sqlite::Value>> fixed) {
        auto& insert = insertFor(table, source, fixed);
        sqlite::Params& params = _params;
        params.clear();
        for (const auto field : _boundFields) params.push_back(std::move(source[field].value));
        for (auto& [column, value] : fixed) params.push_back(std::move(value));
        insert.bindInPlace(params);
        while (insert.step()) {
        }
        insert.reset();
    }

    // The values the last insert took go back to its row, which names the record for a failure.
    void takeBackBound(RowFields& source) {
        for (std::size_t i = 0; i < _boundFields.size(); ++i) source[_boundFields[i]].value = std::move(_params[i]);
    }

    // The insert of the source's fields that are the table's columns, then the `fixed` ones; notes
    // in _boundFields which of the source's fields it binds. The rows of a list mostly name the same
    // fields in the same order as the row before: those reuse its insert without a lookup.
    sqlite::Statement& insertFor(const std::string& table, const RowFields& source,
                                 const std::vector<std::pair<std::string_view, sqlite::Value>>& fixed) {
        auto& last = _lastInsert;
        if (last.insert != nullptr && last.table == table) {
            const bool sameLayout = last.layout == source.layout() && last.fields.size() == source.size();
            if (sameLayout ? sameFixed(last, fixed) : sameFields(last, source, fixed)) {
                last.layout = source.layout();
                return *last.insert;
            }
        }
        const auto& columns = columnsOf(table);
        const auto isFixed = [&fixed](const std::string& column) {
            return std::any_of(fixed.begin(), fixed.end(), [&](const auto& value) { return value.first == column; });
        };
        std::string& key = _statementKey;
        key.assign(table);
        key += '\x1e';
        _boundFields.clear();
        for (std::size_t i = 0; i < source.size(); ++i) {
            const auto& field = source[i];
            if (!columns.count(field.key) || isFixed(field.key)) continue;
            key += field.key;
            key += '\x1f';
            _boundFields.push_back(i);
        }
        for (const auto& [column, value] : fixed) {
            key += column;
            key += '\x1f';
        }
        auto found = _inserts.find(key);
        if (found == _inserts.end()) {
            const std::string statement = insertSqlOf(table, key.substr(table.size() + 1));
            found = _inserts.emplace(key, sqlite::Statement(_db, statement)).first;
        }
        last.table = table;
        last.layout = source.layout();
        last.fields.clear();
        for (std::size_t i = 0; i < source.size(); ++i) last.fields.push_back(source[i].key);
        last.fixed.clear();
        for (const auto& [column, value] : fixed) last.fixed.emplace_back(column);
        last.insert = &found->second;
        return found->second;
    }

    struct LastInsert {
        std::string table;
        // The source's field names and the fixed columns, in order.
        std::vector<std::string> fields;
        std::vector<std::string> fixed;
        // The layout of the last row with those fields (see RowFields::layout).
        std::uint64_t layout = 0;
        sqlite::Statement* insert = nullptr;
    };

    static bool sameFixed(const LastInsert& last, const std::vector<std::pair<std::string_view, sqlite::Value>>& fixed) {
        if (last.fixed.size() != fixed.size()) return false;
        for (std::size_t i = 0; i < fixed.size(); ++i) {
            if (last.fixed[i] != fixed[i].first) return false;
        }
        return true;
    }

    static bool sameFields(const LastInsert& last, const RowFields& source,
                           const std::vector<std::pair<std::string_view, sqlite::Value>>& fixed) {
        if (last.fields.size() != source.size()) return false;
        for (std::size_t i = 0; i < source.size(); ++i) {
            if (last.fields[i] != source[i].key) return false;
        }
        return sameFixed(last, fixed);
    }

    // The insert for the columns named in `key`, each followed by \x1f.
    static std::string insertSqlOf(const std::string& table, const std::string& key) {
        Json columns = Json::object();
        std::size_t start = 0;
        for (auto end = key.find('\x1f'); end != std::string::npos; start = end + 1, end = key.find('\x1f', start)) {
            columns[key.substr(start, end - start)] = nullptr;
        }
        return insertSql("INSERT", table, columns);
    }

    // Only the members this publication wrote get a search row: a member a merge skipped keeps
    // the one it has.
    void writeMemberSearchRows() {
        if (_publishedMembers.empty() || !_db.tableExists("member_search_fts")) return;
        members::ensureMemberSearchFtsKeys(_db);
        for (const auto& [id, searchText] : _publishedMembers) {
            members::replaceMemberSearchFtsRow(_db, searchText, id, _tenantId);
        }
    }

    void removeLeftoverLegacyCatalogues() {
        if (!_db.tableExists("library_catalogs") || !_db.tableExists("copies")) return;
        _db.execute(
            "DELETE FROM library_catalogs WHERE tenant_id = ? AND library_id = ? "
            "AND (local_metadata_json LIKE '%\"legacy_category\"%' OR local_metadata_json LIKE '%\"legacy_group_key\"%') "
            "AND NOT EXISTS (SELECT 1 FROM copies c WHERE c.library_catalog_id = library_catalogs.id)",
            {_tenantId, _libraryId});
        const bool catalogs = _db.tableExists("catalogs") && columnsOf("catalogs").count("source");
        if (!catalogs || !_db.tableExists("tenant_catalogs")) return;
        _db.execute(
            "DELETE FROM tenant_catalogs WHERE tenant_id = ? "
            "AND catalog_id IN (SELECT id FROM catalogs WHERE source = 'legacy_migration') "
            "AND NOT EXISTS (SELECT 1 FROM library_catalogs lc WHERE lc.tenant_catalog_id = tenant_catalogs.id)",
            {_tenantId});
        for (const char* child : {"catalog_publications", "catalog_contributors", "catalog_classifications"}) {
            if (!_db.tableExists(child)) continue;
            _db.execute("DELETE FROM " + sqlite::quoteIdentifier(child) +
                        " WHERE catalog_id IN (SELECT c.id FROM catalogs c WHERE c.source = 'legacy_migration' "
                        "AND NOT EXISTS (SELECT 1 FROM tenant_catalogs tc WHERE tc.catalog_id = c.id))");
        }
        _db.execute(
            "DELETE FROM catalogs WHERE source = 'legacy_migration' "
            "AND NOT EXISTS (SELECT 1 FROM tenant_catalogs tc WHERE tc.catalog_id = catalogs.id)");
    }

    void recordAudits() {
        const auto count = static_cast<std::size_t>(_holdings->writtenHoldings());
        if (count == 0) return;
        const std::string sourceFile = fieldText(_request.run, "source_file_name");
        // The entries are asked for in order, one each: the cursor moves on with them.
        auto written = _holdings->writtenHoldingsWithCopies();
        _audit.recordAudits(_db, count, [&](std::size_t) {
            auto holding = written.next();
            if (!holding) throw std::logic_error("The written holdings ran out before their audit entries.");
            Json itemIds = std::move(holding->itemIds);
            Json accessions = std::move(holding->accessions);
            AuditRecord record;
            record.auditableId = holding->id;
            record.auditableType = "collection_item";
            record.event = "MIGRATE";
            record.tenantId = _tenantId;
            if (!_startedBy.empty()) record.userId = _startedBy;
            record.newValues = Json{{"migration_run_id", _runId},
                                    {"source_file_name", sourceFile},
                                    {"migrated_item_ids", std::move(itemIds)},
                                    {"accession_numbers", std::move(accessions)}};
            record.correlationId = _runId;
            return record;
        });
    }

    // The mappings, messages and source records, bound straight from the bundle's rows; the
    // warnings are counted on the way.
    void writeBookkeeping() {
        const auto writer = [this](const std::string& table, bool withTenant) {
            return [this, table, withTenant](RowFields& source) {
                if (!source.isObject()) return;
                std::vector<std::pair<std::string_view, sqlite::Value>> fixed{{"migration_run_id", _runId}};
                if (withTenant) fixed.emplace_back("tenant_id", _tenantId);
                if (source.text("created_at").empty()) fixed.emplace_back("created_at", _request.now);
                insertBound(table, source, std::move(fixed));
            };
        };
        {
            // A library's first migration brings every mapping the table will hold: its lookup
            // indexes are built once afterwards, and so is the unique index over the mappings'
            // source and target, whose keys arrive in no order (kept up, a tree search per row
            // that reads a page from the file once the index outgrows the cache). Its sorted
            // build checks every mapping at once. The key stays: the ids are checked as written.
            std::optional<sqlite::IndexesSetAside> mappingIndexes;
            if (indexesAside("legacy_migration_mappings", _request.bundle.mappingCount())) {
                mappingIndexes.emplace(_db, "legacy_migration_mappings", std::span<const std::string_view>(),
                                       std::span<const std::string_view>(kMappingKeyIndex));
            }
            const auto writeMapping = writer("legacy_migration_mappings", true);
            _request.bundle.forEachFields(BundleList::mappings, {}, [&](RowFields& mapping) {
                try {
                    writeMapping(mapping);
                } catch (const sqlite::TransactionAbortedError&) {
                    throw;
                } catch (const sqlite::SqliteError& error) {
                    if (!error.isUniqueViolation()) throw;
                    takeBackBound(mapping);
                    throw repeatedMapping(mapping.text("source_table"), mapping.text("source_key"),
                                          mapping.text("target_table"));
                }
            });
            if (mappingIndexes) {
                try {
                    rebuildIndexes(_db, *mappingIndexes);
                } catch (const sqlite::TransactionAbortedError&) {
                    throw;
                } catch (const sqlite::SqliteError& error) {
                    if (!error.isUniqueViolation()) throw;
                    throwRepeatedMapping();
                    throw;
                }
            }
        }
        const auto writeMessage = writer("legacy_migration_messages", false);
        _request.bundle.forEachFields(BundleList::messages, {}, [&](RowFields& message) {
            if (message.isObject() && message.text("severity") == "warning") ++_warnings;
            writeMessage(message);
        });
        _request.bundle.forEachFields(BundleList::sourceRecords, {}, writer("legacy_migration_source_records", true));
    }

    static std::runtime_error repeatedMapping(const std::string& sourceTable, const std::string& sourceKey,
                                              const std::string& targetTable) {
        return std::runtime_error("The migrated mapping of " + sourceTable + " record " + sourceKey + " to " +
                                  targetTable + " appears twice in legacy_migration_mappings.");
    }

    // After the unique index's build refused a repeated key: the first mapping that repeats one.
    // Mappings without a target table never conflict, as in the index.
    void throwRepeatedMapping() {
        const auto repeated = _db.queryOne(
            "SELECT source_table, source_key, target_table FROM legacy_migration_mappings "
            "WHERE migration_run_id = ? AND target_table IS NOT NULL "
            "GROUP BY source_table, source_key, target_table HAVING COUNT(*) > 1 LIMIT 1",
            {_runId});
        if (!repeated) return;
        const auto text = [&](const char* column) {
            const auto& value = repeated->at(column);
            return value.is_string() ? value.get<std::string>() : value.dump();
        };
        throw repeatedMapping(text("source_table"), text("source_key"), text("target_table"));
    }

    void completeRun() {
        Json migrated = Json::object();
        if (_request.merge || _request.reconcile) {
            migrated = countsJson(_counts.imported);
        } else {
            for (const auto& table : _request.bundle.tableNames()) {
                migrated[table] = static_cast<long long>(_request.bundle.rowCount(table));
            }
        }
        Json report = _request.bundle.report();
        if (_request.merge) report["merge"] = true;
        if (_request.reconcile) report["reconciliation"] = true;
        if (_request.merge || _request.reconcile) report["imported_counts"] = countsJson(_counts.imported);
        if (_request.merge) {
            report["skipped_counts"] = countsJson(_counts.skipped);
            report["conflict_counts"] = countsJson(_counts.conflicts);
            report["conflict_details"] = _counts.details;
        }
        _db.execute(
            "UPDATE legacy_migration_runs SET status = 'completed', migrated_counts_json = ?, warning_count = ?, "
            "error_count = 0, report_json = ?, completed_at = ?, updated_at = ? WHERE id = ?",
            {migrated.dump(), _warnings, report.dump(), _request.now, _request.now, _runId});
    }

    sqlite::Connection& _db;
    AuditModule& _audit;
    const PublicationRequest& _request;
    std::string _tenantId;
    std::string _libraryId;
    std::string _runId;
    std::string _startedBy;
    std::unordered_map<std::string, std::set<std::string>> _columns;
    std::unordered_map<std::string, std::vector<ParentLink>> _parents;
    // The inserts bound straight from the bundle, prepared once each for the whole publication:
    // by the bookkeeping, the connection's own statement cache is full of the derived data's.
    std::unordered_map<std::string, sqlite::Statement> _inserts;
    // The key and values of the insert being bound, and which of the row's fields the values came
    // from, kept for their room from row to row.
    std::string _statementKey;
    sqlite::Params _params;
    std::vector<std::size_t> _boundFields;
    // The layout of the last row inserted and its insert (one of _inserts, whose entries stay put).
    LastInsert _lastInsert;
    RowFields _markedRow;
    // While a plain migration writes the events: the counts told of each one.
    collection::CirculationEventCountsDeferral* _eventCounts = nullptr;
    // Whether the holdings' load noted each holding it wrote for the search-text rebuild.
    bool _holdingsNotedForSearchText = false;
    std::unordered_set<std::string> _skippedKeys;
    // The holdings and copies the publication went through, for its later steps.
    std::optional<WrittenHoldings> _holdings;
    // The written members' ids and search text, in bundle order.
    std::vector<std::pair<std::string, std::string>> _publishedMembers;
    std::unordered_set<std::string> _publishedMemberIds;
    long long _warnings = 0;
    PublicationCounts _counts;
};

}  // namespace

void publishLegacyBundle(sqlite::Connection& db, AuditModule& audit, const PublicationRequest& request) {
    Publisher(db, audit, request).run();
}

}  // namespace shelvora::legacy_store
