#include "core/database/sqlite/modules/collection_items/bulk_import_accessions.h"

#include <unordered_set>

#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_identifier_reads.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

struct AccessionGroup {
    std::string libraryId;
    Json settings;
    std::string code;
    std::string separator;
    std::string seriesKey;
    std::vector<Json*> copyRows;
};

std::string settingText(const Json& settings, const char* key) {
    const Json& value = member(settings, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::int64_t settingInt(const Json& settings, const char* key, std::int64_t fallback) {
    const Json& value = member(settings, key);
    return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

sqlite::Value nullIfEmpty(const std::string& text) {
    if (text.empty()) return nullptr;
    return text;
}

// The accession numbers that rows of the run bring for each library: no drawn number repeats one.
std::map<std::string, std::unordered_set<std::string>> suppliedAccessions(const std::vector<FastImportRow>& rows) {
    std::map<std::string, std::unordered_set<std::string>> supplied;
    for (const auto& row : rows) {
        for (const auto& [libraryId, copies] : row.copyRowsByLibrary) {
            for (const auto& copy : copies) {
                if (const auto number = nullableText(copy, "accessionNumber")) {
                    supplied[libraryId].insert(normalizeCopyIdentifier(*number));
                }
            }
        }
    }
    return supplied;
}

// Draws the group's numbers: consecutive ones after the series, skipping those the library or
// the run already holds (one set query per round). Answers the last number drawn.
std::int64_t drawNumbers(sqlite::Connection& db, const std::string& tenantId, const AccessionGroup& group,
                         std::int64_t next, std::unordered_set<std::string>& reserved) {
    std::size_t filled = 0;
    std::int64_t last = next - 1;
    while (filled < group.copyRows.size()) {
        struct Candidate {
            std::string text;
            std::string normalized;
        };
        std::vector<Candidate> candidates;
        std::vector<std::string> values;
        for (std::size_t i = filled; i < group.copyRows.size(); ++i) {
            Candidate candidate;
            candidate.text = formatAutoAccession(group.settings, next++, group.code, group.separator);
            candidate.normalized = normalizeCopyIdentifier(candidate.text);
            values.push_back(candidate.normalized);
            candidates.push_back(std::move(candidate));
        }
        const auto taken = takenCopyIdentifierValues(db, tenantId, group.libraryId, "accession", values);
        for (const auto& candidate : candidates) {
            if (taken.contains(candidate.normalized) || !reserved.insert(candidate.normalized).second) continue;
            (*group.copyRows[filled++])["accessionNumber"] = candidate.text;
        }
        last = next - 1;
    }
    return last;
}

}  // namespace

void fastImportApplyAutoAccessions(sqlite::Connection& db, const std::string& tenantId,
                                   const std::string& accessionMode, std::vector<FastImportRow>& rows,
                                   const std::string& now) {
    std::vector<AccessionGroup> groups;
    std::map<std::string, std::size_t> groupIndex;
    for (auto& row : rows) {
        const Json settings = normalizeAccessionSettingsWithMode(member(row.payload, "accessionSettings"), accessionMode);
        if (settingText(settings, "mode") != "auto") continue;
        std::string code;
        if (member(settings, "useCategoryCode") == true) {
            code = categoryCode(accessionCategorySource(row.payload), settingInt(settings, "categoryCodeCharacters", 4));
        }
        const std::string separator = code.empty() ? std::string() : settingText(settings, "separator");
        const std::string seriesKey = join({"accession", settingText(settings, "prefix"), code,
                                            settingText(settings, "postfix"), separator,
                                            std::to_string(settingInt(settings, "totalDigits", 5))},
                                           "|");
        for (const auto& libraryId : row.libraryIds) {
            for (auto& copy : row.copyRowsByLibrary[libraryId]) {
                if (nullableText(copy, "accessionNumber")) continue;
                const std::string key = libraryId + "|" + seriesKey;
                auto [it, opened] = groupIndex.try_emplace(key, groups.size());
                if (opened) groups.push_back({libraryId, settings, code, separator, seriesKey, {}});
                groups[it->second].copyRows.push_back(&copy);
            }
        }
    }
    if (groups.empty()) return;

    auto supplied = suppliedAccessions(rows);
    for (const auto& group : groups) {
        const auto series = db.queryOne(
            "SELECT id, last_number FROM catalog_identifier_sequences WHERE tenant_id = ? AND scope = 'library' AND "
            "scope_id = ? AND identifier_type = 'accession' AND series_key = ?",
            {tenantId, group.libraryId, group.seriesKey});
        const std::int64_t first = series ? boundedInt((*series)["last_number"], 0, INT64_MAX - 1, 0) + 1
                                          : settingInt(group.settings, "startingNumber", 1);
        const std::int64_t last = drawNumbers(db, tenantId, group, first, supplied[group.libraryId]);

        const sqlite::Value prefix = nullIfEmpty(settingText(group.settings, "prefix"));
        const sqlite::Value suffix = nullIfEmpty(settingText(group.settings, "postfix"));
        const std::int64_t digits = settingInt(group.settings, "totalDigits", 5);
        if (series) {
            db.execute("UPDATE catalog_identifier_sequences SET series_prefix = ?, series_suffix = ?, separator = ?, "
                       "total_digits = ?, last_number = ?, pattern_json = ?, updated_at = ? WHERE id = ?",
                       {prefix, suffix, nullIfEmpty(group.separator), digits, last, group.settings.dump(), now,
                        scalarText((*series)["id"])});
            continue;
        }
        db.execute("INSERT INTO catalog_identifier_sequences (id, tenant_id, scope, scope_id, library_id, "
                   "identifier_type, series_key, series_prefix, series_suffix, separator, total_digits, last_number, "
                   "pattern_json, created_at, updated_at) VALUES (?, ?, 'library', ?, ?, 'accession', ?, ?, ?, ?, ?, "
                   "?, ?, ?, ?)",
                   {newId(), tenantId, group.libraryId, group.libraryId, group.seriesKey, prefix, suffix,
                    nullIfEmpty(group.separator), digits, last, group.settings.dump(), now, now});
    }
}

}  // namespace shelvora::collection
