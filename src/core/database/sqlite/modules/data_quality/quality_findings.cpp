#include "core/database/sqlite/modules/data_quality/quality_findings.h"

#include "core/database/sqlite/modules/data_quality/quality_copy_tally.h"
#include "core/database/sqlite/modules/data_quality/quality_entry_keys.h"
#include "core/database/sqlite/modules/data_quality/quality_finding_keys.h"
#include "core/database/sqlite/modules/data_quality/quality_source_tally.h"
#include "core/database/sqlite/modules/data_quality/quality_sources.h"
#include "core/database/sqlite/sqlite_index_statistics.h"
#include "core/domain/data_quality/quality_rules.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace shelvora::data_quality {
namespace {

using Json = nlohmann::ordered_json;

std::string stageText(const Json& spec, const char* key) {
    const auto it = spec.find(key);
    return it != spec.end() && it->is_string() ? it->get<std::string>() : std::string();
}

long long stageInteger(const sqlite::Row& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

bool stageVisible(long long records, long long minimum, bool requireVariants, bool hasVariants) {
    return records >= minimum && (!requireVariants || hasVariants);
}

// A source index with statistics of its own, also when an earlier opening made it without them:
// unmeasured, the planner takes it for more selective than the measured ones, and other pages'
// joins of copies to their holdings then read a whole organization per holding.
void sourceIndex(sqlite::Connection& db, const std::string& name, const std::string& definition) {
    sqlite::createIndexWithStatistics(db, name, definition);
    if (db.tableExists("sqlite_stat1") && !db.queryValue("SELECT 1 FROM sqlite_stat1 WHERE idx = ?", {name})) {
        db.execute("ANALYZE " + name);
    }
}

}  // namespace

void ensureQualityReviewTables(sqlite::Connection& db) {
    db.execute(
        "CREATE TABLE IF NOT EXISTS data_quality_scan_counts ("
        "scan_id TEXT NOT NULL, category TEXT NOT NULL, "
        "total INTEGER NOT NULL DEFAULT 0, confirmed INTEGER NOT NULL DEFAULT 0, candidates INTEGER NOT NULL DEFAULT 0, "
        "PRIMARY KEY(scan_id, category)) WITHOUT ROWID");
    db.execute(
        "CREATE TABLE IF NOT EXISTS data_quality_visible_findings ("
        "scan_id TEXT NOT NULL, category TEXT NOT NULL, finding_id INTEGER NOT NULL, "
        "PRIMARY KEY(scan_id, category, finding_id)) WITHOUT ROWID");
    // Earlier stores also indexed the visible findings by scan and finding alone, for the page of
    // all checks; it merges the categories' runs instead, and removing a scan had one more row to
    // take out per visible finding.
    db.execute("DROP INDEX IF EXISTS dq_visible_scan_page");
    // Earlier stores also indexed the findings by key hash alone and by category: no statement
    // reads either (the unique key serves every lookup by key), and removing a scan had to take
    // each finding out of both, the key hash index in scattered pages.
    db.execute("DROP INDEX IF EXISTS dq_findings_lookup");
    db.execute("DROP INDEX IF EXISTS dq_findings_page");
    ensureQualityFindingKeys(db);
    ensureQualityEntryKeys(db);
    // The sources walk a library's rows in id order after a cursor. The catalogue records' index
    // also holds what their count reads, so that a start counts them without reading the rows.
    if (db.tableExists("copies")) sourceIndex(db, "dq_copies_scan", "copies(tenant_id, library_id, id)");
    if (db.tableExists("library_catalogs")) {
        db.execute("DROP INDEX IF EXISTS dq_library_catalogs_scan");
        sourceIndex(db, "dq_library_catalogs_scope", "library_catalogs(tenant_id, library_id, id, deleted_at, catalog_id)");
    }
    ensureQualityCopyTally(db);
    ensureQualitySourceTallies(db);
}

namespace {

// Rows of one multi-row statement: a batch of 100 members stages about 500 specs, which took
// about 2,000 statements one spec at a time.
constexpr std::size_t kStagedRowsPerStatement = 100;

// "(?, ?), (?, ?)": `rows` groups of `columns` placeholders.
std::string stageValueRows(std::size_t rows, std::size_t columns) {
    std::string group = "(";
    for (std::size_t c = 0; c < columns; ++c) group += c == 0 ? "?" : ", ?";
    group += ")";
    std::string text;
    for (std::size_t r = 0; r < rows; ++r) text += (r == 0 ? "" : ", ") + group;
    return text;
}

// Runs `run(first, count)` over [0, total) in runs of kStagedRowsPerStatement.
template <typename Run>
void stageInChunks(std::size_t total, Run&& run) {
    for (std::size_t first = 0; first < total; first += kStagedRowsPerStatement) {
        run(first, std::min(kStagedRowsPerStatement, total - first));
    }
}

std::string stageFindingKey(const std::string& category, const std::string& rule, const std::string& keyHash) {
    return category + '\x1f' + rule + '\x1f' + keyHash;
}

struct StagedFinding {
    long long id = 0;
    std::string category;
    bool confirmed = false;
    long long minimum = 0;
    bool requireVariants = false;
    long long records = 0;
    bool hadVariants = false;
    std::string firstVariantHash;
    long long added = 0;
    bool hasVariants = false;
    long long lastEntryId = 0;  // of the finding's records stored so far
};

std::string stageEntryJson(const Json& spec) {
    const auto entity = spec.find("entity");
    return (entity != spec.end() ? *entity : Json::object()).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void stageQualitySpecs(sqlite::Connection& db, const std::string& scanId, const std::vector<Json>& specs) {
    if (specs.empty()) return;
    // The findings as stored, read once per key; a key met for the first time (in this batch and
    // every earlier one) makes its finding from its first spec, and a later spec of the same key
    // leaves the stored row as it is.
    std::vector<std::string> specKeys;
    specKeys.reserve(specs.size());
    std::vector<const Json*> distinctSpecs;
    std::unordered_map<std::string, StagedFinding> findings;
    for (const Json& spec : specs) {
        specKeys.push_back(stageFindingKey(stageText(spec, "category"), stageText(spec, "rule"), stageText(spec, "key_hash")));
        if (findings.try_emplace(specKeys.back()).second) distinctSpecs.push_back(&spec);
    }
    // A stored finding under its key; the key hash is kept with the finding's key alone.
    const auto keep = [&](const sqlite::Row& row, const std::string& keyHash) {
        auto& finding =
            findings[stageFindingKey(row.at("category").get<std::string>(), row.at("rule").get<std::string>(), keyHash)];
        finding.id = stageInteger(row, "id");
        finding.category = row.at("category").get<std::string>();
        finding.confirmed = row.at("confidence") == "confirmed";
        finding.minimum = stageInteger(row, "minimum_count");
        finding.requireVariants = stageInteger(row, "require_variants") != 0;
        finding.records = stageInteger(row, "record_count");
        finding.hadVariants = stageInteger(row, "has_variants") != 0;
        finding.hasVariants = finding.hadVariants;
        finding.firstVariantHash = row.at("first_variant_hash").get<std::string>();
    };
    const std::string stored =
        "id, category, rule, confidence, minimum_count, require_variants, record_count, has_variants, "
        "first_variant_hash";
    stageInChunks(distinctSpecs.size(), [&](std::size_t first, std::size_t count) {
        sqlite::Params params;
        for (std::size_t i = first; i < first + count; ++i) {
            for (const char* key : {"category", "rule", "key_hash"}) params.emplace_back(stageText(*distinctSpecs[i], key));
        }
        params.emplace_back(scanId);
        for (const auto& row : db.query("SELECT k.key_hash, f.id, f.category, f.rule, f.confidence, f.minimum_count, "
                                        "f.require_variants, f.record_count, f.has_variants, f.first_variant_hash "
                                        "FROM (VALUES " +
                                            stageValueRows(count, 3) +
                                            ") AS wanted CROSS JOIN data_quality_finding_keys k ON k.category = "
                                            "wanted.column1 AND k.rule = wanted.column2 AND k.key_hash = "
                                            "wanted.column3 AND k.scan_id = ? CROSS JOIN data_quality_findings f ON "
                                            "f.id = k.finding_id",
                                        params)) {
            keep(row, row.at("key_hash").get<std::string>());
        }
    });
    std::vector<const Json*> unseen;
    for (const Json* spec : distinctSpecs) {
        if (findings[stageFindingKey(stageText(*spec, "category"), stageText(*spec, "rule"), stageText(*spec, "key_hash"))]
                .id == 0) {
            unseen.push_back(spec);
        }
    }
    // New findings take the ids after the newest one ever made, given here rather than by the
    // engine, so that each is known by its spec without reading its key back.
    const auto newest = db.queryValue(
        "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'data_quality_findings'), 0), "
        "COALESCE((SELECT MAX(id) FROM data_quality_findings), 0))");
    const long long firstNewId = std::get<std::int64_t>(newest->storage()) + 1;
    stageInChunks(unseen.size(), [&](std::size_t first, std::size_t count) {
        sqlite::Params params;
        sqlite::Params keys{scanId};
        for (std::size_t i = first; i < first + count; ++i) {
            const Json& spec = *unseen[i];
            const long long id = firstNewId + static_cast<long long>(i);
            for (const sqlite::Value& value :
                 {sqlite::Value(id), sqlite::Value(scanId), sqlite::Value(stageText(spec, "category")),
                  sqlite::Value(stageText(spec, "rule")), sqlite::Value(stageText(spec, "confidence")),
                  sqlite::Value(stageText(spec, "severity")), sqlite::Value(spec.value("minimum_count", 1)),
                  sqlite::Value(spec.value("require_variants", false)),
                  sqlite::Value(stageText(spec, "first_variant_hash")), sqlite::Value(stageText(spec, "evidence_json"))}) {
                params.push_back(value);
            }
            for (const char* key : {"category", "rule", "key_hash"}) keys.emplace_back(stageText(spec, key));
            keys.emplace_back(id);
        }
        for (const auto& row : db.query("INSERT INTO data_quality_findings (id, scan_id, category, rule, confidence, "
                                        "severity, minimum_count, require_variants, first_variant_hash, evidence_json) "
                                        "VALUES " +
                                            stageValueRows(count, 10) + " RETURNING " + stored,
                                        params)) {
            keep(row, stageText(*unseen[static_cast<std::size_t>(stageInteger(row, "id") - firstNewId)], "key_hash"));
        }
        // The key's primary key refuses a second finding of one key.
        db.execute("INSERT INTO data_quality_finding_keys (scan_id, category, rule, key_hash, finding_id) SELECT ?, "
                   "column1, column2, column3, column4 FROM (VALUES " +
                       stageValueRows(count, 4) + ")",
                   keys);
    });

    // A record is counted once per finding: entries already stored, or met earlier in this batch,
    // add nothing.
    std::set<std::pair<long long, std::string>> counted;
    stageInChunks(specs.size(), [&](std::size_t first, std::size_t count) {
        sqlite::Params params;
        for (std::size_t i = first; i < first + count; ++i) {
            params.emplace_back(findings[specKeys[i]].id);
            params.emplace_back(stageText(specs[i], "entity_key"));
        }
        for (const auto& row : db.query("SELECT e.finding_id, e.entity_key FROM (VALUES " + stageValueRows(count, 2) +
                                            ") AS wanted CROSS JOIN data_quality_entries e ON e.finding_id = "
                                            "wanted.column1 AND e.entity_key = wanted.column2",
                                        params)) {
            counted.emplace(stageInteger(row, "finding_id"), row["entity_key"].get<std::string>());
        }
    });
    std::vector<std::size_t> newEntries;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        auto& finding = findings[specKeys[i]];
        if (finding.id == 0) continue;
        if (!counted.emplace(finding.id, stageText(specs[i], "entity_key")).second) continue;
        newEntries.push_back(i);
        ++finding.added;
        finding.hasVariants = finding.hasVariants || stageText(specs[i], "first_variant_hash") != finding.firstVariantHash;
    }
    // A finding's records are numbered on from its last stored one, in the order they are staged.
    std::vector<StagedFinding*> numbered;
    for (const Json* spec : distinctSpecs) {
        auto& finding = findings[stageFindingKey(stageText(*spec, "category"), stageText(*spec, "rule"),
                                                 stageText(*spec, "key_hash"))];
        if (finding.added > 0 && finding.records > 0) numbered.push_back(&finding);
    }
    stageInChunks(numbered.size(), [&](std::size_t first, std::size_t count) {
        sqlite::Params params;
        for (std::size_t n = first; n < first + count; ++n) params.emplace_back(numbered[n]->id);
        std::unordered_map<long long, long long> last;
        for (const auto& row : db.query("SELECT wanted.column1 AS finding_id, (SELECT MAX(e.id) FROM data_quality_entries "
                                        "e WHERE e.finding_id = wanted.column1) AS last FROM (VALUES " +
                                            stageValueRows(count, 1) + ") AS wanted",
                                        params)) {
            last[stageInteger(row, "finding_id")] = stageInteger(row, "last");
        }
        for (std::size_t n = first; n < first + count; ++n) numbered[n]->lastEntryId = last[numbered[n]->id];
    });
    stageInChunks(newEntries.size(), [&](std::size_t first, std::size_t count) {
        sqlite::Params params;
        for (std::size_t n = first; n < first + count; ++n) {
            const Json& spec = specs[newEntries[n]];
            auto& finding = findings[specKeys[newEntries[n]]];
            params.emplace_back(++finding.lastEntryId);
            params.emplace_back(finding.id);
            params.emplace_back(stageText(spec, "entity_key"));
            params.emplace_back(stageEntryJson(spec));
        }
        db.execute("INSERT OR IGNORE INTO data_quality_entries (id, finding_id, entity_key, entity_json) VALUES " +
                       stageValueRows(count, 4),
                   params);
    });

    // Record counts and variants of the findings that gained records; those that become visible
    // with them are listed and counted under their category.
    std::vector<const StagedFinding*> grown;
    std::vector<const StagedFinding*> shown;
    std::map<std::string, std::pair<long long, long long>> shownByCategory;  // confirmed, candidates
    for (const Json* spec : distinctSpecs) {
        const auto& finding = findings[stageFindingKey(stageText(*spec, "category"), stageText(*spec, "rule"),
                                                       stageText(*spec, "key_hash"))];
        if (finding.added == 0) continue;
        grown.push_back(&finding);
        if (stageVisible(finding.records, finding.minimum, finding.requireVariants, finding.hadVariants) ||
            !stageVisible(finding.records + finding.added, finding.minimum, finding.requireVariants,
                          finding.hasVariants)) {
            continue;
        }
        shown.push_back(&finding);
        auto& tally = shownByCategory[finding.category];
        ++(finding.confirmed ? tally.first : tally.second);
    }
    stageInChunks(grown.size(), [&](std::size_t first, std::size_t count) {
        sqlite::Params params;
        for (std::size_t n = first; n < first + count; ++n) {
            params.emplace_back(grown[n]->id);
            params.emplace_back(grown[n]->added);
            params.emplace_back(grown[n]->hasVariants);
        }
        db.execute("UPDATE data_quality_findings SET record_count = record_count + grown.column2, has_variants = "
                   "grown.column3 FROM (VALUES " + stageValueRows(count, 3) +
                       ") AS grown WHERE data_quality_findings.id = grown.column1",
                   params);
    });
    stageInChunks(shown.size(), [&](std::size_t first, std::size_t count) {
        sqlite::Params params;
        for (std::size_t n = first; n < first + count; ++n) {
            params.emplace_back(scanId);
            params.emplace_back(shown[n]->category);
            params.emplace_back(shown[n]->id);
        }
        db.execute("INSERT INTO data_quality_visible_findings (scan_id, category, finding_id) VALUES " +
                       stageValueRows(count, 3),
                   params);
    });
    for (const auto& [category, tally] : shownByCategory) {
        db.execute(
            "INSERT INTO data_quality_scan_counts (scan_id, category, total, confirmed, candidates) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(scan_id, category) DO UPDATE SET total = total + excluded.total, "
            "confirmed = confirmed + excluded.confirmed, candidates = candidates + excluded.candidates",
            {scanId, category, tally.first + tally.second, tally.first, tally.second});
    }
}

bool removeQualityScanStep(sqlite::Connection& db, const std::string& scanId, int rowsPerTransaction) {
    sqlite::StatementCacheScope cache(db);
    // Each table goes in its own order, front to back, so that a step dirties a few neighbouring
    // pages of each: first the keys in key order, then the findings in id order with their entries
    // and visible rows. Every step starts again from the keys, so that a key staged while the scan
    // was being removed goes too, and a removal stopped midway is taken up where it stopped.
    const auto bound = db.queryOne(
        "SELECT category, rule, key_hash FROM data_quality_finding_keys WHERE scan_id = ? "
        "ORDER BY category, rule, key_hash LIMIT 1 OFFSET ?",
        {scanId, std::max(1, rowsPerTransaction) - 1});
    if (bound) {
        db.execute("DELETE FROM data_quality_finding_keys WHERE scan_id = ? AND (category, rule, key_hash) <= (?, ?, ?)",
                   {scanId, bound->at("category").get<std::string>(), bound->at("rule").get<std::string>(),
                    bound->at("key_hash").get<std::string>()});
        return false;
    }
    db.execute("DELETE FROM data_quality_finding_keys WHERE scan_id = ?", {scanId});
    if (db.changes() > 0) return false;
    // A step takes the scan's first findings, a quarter of its rows, and removes their entries (at
    // most what is left of the rows once the findings and their visible rows are counted), in key
    // order; when none of their entries is left, the same step removes them and their visible rows,
    // so that the rows of one step never exceed its share.
    const std::int64_t findings = std::max(1, rowsPerTransaction / 4);
    const std::int64_t entries = std::max<std::int64_t>(1, rowsPerTransaction - 2 * findings);
    const auto removeScan = [&] {
        // Once the findings are gone, no visible row of the scan is left but one of a category
        // the rules no longer make.
        db.execute("DELETE FROM data_quality_visible_findings WHERE scan_id = ?", {scanId});
        db.execute("DELETE FROM data_quality_scan_counts WHERE scan_id = ?", {scanId});
        db.execute("DELETE FROM data_quality_scans WHERE id = ?", {scanId});
        return true;
    };
    const auto last = db.queryValue(
        "SELECT MAX(id) FROM (SELECT id FROM data_quality_findings WHERE scan_id = ? ORDER BY id LIMIT ?)",
        {scanId, findings});
    if (!last || last->isNull()) return removeScan();
    const std::int64_t through = std::get<std::int64_t>(last->storage());
    const std::string taken = "SELECT id FROM data_quality_findings WHERE scan_id = ? AND id <= ?";
    // The first entry past the step's share, if their findings hold more. The entries are read in
    // their key order (the bound on the entity key, which every text key meets, keeps the read on
    // the primary key rather than the page index), so a step reads its share and no more however
    // many records one finding holds.
    const auto beyond = db.queryOne(
        "SELECT f.id AS finding_id, e.entity_key FROM data_quality_findings f CROSS JOIN data_quality_entries e "
        "ON e.finding_id = f.id AND e.entity_key >= '' WHERE f.scan_id = ? AND f.id <= ? "
        "ORDER BY f.id, e.entity_key LIMIT 1 OFFSET ?",
        {scanId, through, entries});
    if (beyond) {
        // Two key ranges: the whole findings before it, then its own finding's entries before it.
        const long long beyondFinding = beyond->at("finding_id").get<long long>();
        db.execute("DELETE FROM data_quality_entries WHERE finding_id IN (SELECT id FROM data_quality_findings "
                   "WHERE scan_id = ? AND id < ?)",
                   {scanId, beyondFinding});
        db.execute("DELETE FROM data_quality_entries WHERE finding_id = ? AND entity_key < ?",
                   {beyondFinding, beyond->at("entity_key").get<std::string>()});
        return false;
    }
    db.execute("DELETE FROM data_quality_entries WHERE finding_id IN (" + taken + ")", {scanId, through});
    // The visible rows are kept by category: one id range per category.
    sqlite::Params visible{scanId};
    for (const auto category : kQualityCategories) visible.emplace_back(std::string(category));
    visible.emplace_back(through);
    db.execute("DELETE FROM data_quality_visible_findings WHERE scan_id = ? AND category IN (" +
                   placeholders(kQualityCategories.size()) + ") AND finding_id <= ?",
               visible);
    db.execute("DELETE FROM data_quality_findings WHERE scan_id = ? AND id <= ?", {scanId, through});
    return db.changes() < findings && removeScan();
}

}  // namespace shelvora::data_quality
