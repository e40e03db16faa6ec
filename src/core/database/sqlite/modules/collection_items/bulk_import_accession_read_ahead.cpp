#include "core/database/sqlite/modules/collection_items/bulk_import_accession_read_ahead.h"

#include <algorithm>
#include <cstdint>

#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/modules/collection_items/copy_identifier_probe.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

// The series an import hold draws from at once: a job numbering by category code draws from
// many, and the read stays a few statements a hold.
constexpr int kSeriesRead = 4;
// Bounds on the work of one read ahead: the numbers of a hold, the entries of one range read.
constexpr std::size_t kMostNumbers = 5000;
constexpr int kMostEntries = 4096;
// The entries read on each side of a span. An insert that fills a leaf rebalances it with up to
// two neighbours on either side, and those lie outside the span: this many entries reach past
// two leaves of any accession index (a leaf of the shortest keys holds a few hundred).
constexpr int kEntriesBeside = 1024;
// How many holds' numbers one read ahead covers.
constexpr std::size_t kHoldsAhead = 8;

enum class Order { written, normalized, folded };
// What a range read is bound to before the span's ends.
enum class Scope { library, organization, none };
// Which part of the index a read takes: the span, or the entries just before or after it.
enum class Part { span, before, after };

struct SpanRead {
    std::string sql;
    Order order;
    Scope scope;
    Part part;
};

// One accession index, named so that no other index serves its reads without statistics; the
// partial indexes' conditions are repeated so that they can serve.
struct AccessionIndex {
    const char* table;
    const char* index;
    const char* scope;  // the terms before the key's, each ending in " AND "
    std::string key;
    const char* condition;  // after the key's terms, each beginning with " AND "
    Order order;
    Scope bound;
};

// Each index is counted over the span and over a bounded run of entries on either side of it.
// A count names no column, so the engine reads the index's pages only, never a row, even where
// the index lacks a column of the table's terms (a partial index's condition is its own).
const std::vector<SpanRead>& spanReads() {
    static const std::vector<SpanRead> reads = [] {
        const std::string normalizedKey = copyIdentifierColumnKey("accession_number");
        const std::vector<AccessionIndex> indexes = {
            {"copies", "idx_copies_library_accession", "tenant_id = ? AND library_id = ? AND ", "accession_number", "",
             Order::written, Scope::library},
            {"copies", "idx_copies_library_live_accession", "tenant_id = ? AND library_id = ? AND ", "accession_number",
             " AND deleted_at IS NULL", Order::written, Scope::library},
            {"copies", "idx_copies_library_accession_number_key", "tenant_id = ? AND library_id = ? AND ", normalizedKey,
             " AND deleted_at IS NULL", Order::normalized, Scope::library},
            {"copies", "idx_copies_register_order", "tenant_id = ? AND library_id = ? AND ",
             "accession_number COLLATE NOCASE", " AND deleted_at IS NULL AND accession_number <> ''", Order::folded,
             Scope::library},
            {"copies", "copies_register_accession_order", "tenant_id = ? AND ", "accession_number COLLATE NOCASE",
             " AND deleted_at IS NULL", Order::folded, Scope::organization},
            {"copy_identifiers", "idx_copy_identifier_value_current_active_lookup",
             "tenant_id = ? AND library_id = ? AND identifier_type = 'accession' AND ", "normalized_value", "",
             Order::normalized, Scope::library},
            {"copy_identifiers", "idx_copy_identifier_current_unique",
             "tenant_id = ? AND library_id = ? AND identifier_type = 'accession' AND ", "current_lookup_key", "",
             Order::normalized, Scope::library},
            {"copy_identifiers", "copy_identifiers_current_value_search", "", "LOWER(value)",
             " AND is_current = 1 AND removed_at IS NULL", Order::folded, Scope::none},
        };
        std::vector<SpanRead> all;
        for (const auto& index : indexes) {
            const std::string from = "SELECT COUNT(*) FROM (SELECT 1 FROM " + std::string(index.table) + " INDEXED BY " +
                                     index.index + " WHERE " + index.scope + index.key;
            const std::string beside = " LIMIT " + std::to_string(kEntriesBeside) + ")";
            all.push_back({from + " BETWEEN ? AND ?" + index.condition + " LIMIT " + std::to_string(kMostEntries) + ")",
                           index.order, index.bound, Part::span});
            all.push_back({from + " < ?" + index.condition + " ORDER BY " + index.key + " DESC" + beside, index.order,
                           index.bound, Part::before});
            all.push_back({from + " > ?" + index.condition + " ORDER BY " + index.key + beside, index.order, index.bound,
                           Part::after});
        }
        return all;
    }();
    return reads;
}

std::string folded(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void widen(std::string& first, std::string& last, const std::string& value, bool opened) {
    if (!opened || value < first) first = value;
    if (!opened || value > last) last = value;
}

}  // namespace

std::vector<AccessionKeySpan> nextAccessionKeySpans(const std::string& libraryId, const std::string& seriesKey,
                                                   const Json& pattern, long long lastNumber, std::size_t count) {
    // "accession|prefix|code|postfix|separator|digits", as the bulk numbering keys its series.
    const auto parts = split(seriesKey, '|');
    if (count == 0 || parts.size() != 6 || parts[0] != "accession" || lastNumber < 0 || !pattern.is_object()) {
        return {};
    }
    std::vector<AccessionKeySpan> spans;
    std::size_t length = 0;
    const long long bounded = static_cast<long long>(std::min(count, kMostNumbers));
    for (long long i = 1; i <= bounded && lastNumber <= INT64_MAX - i; ++i) {
        const std::string text = formatAutoAccession(pattern, lastNumber + i, parts[2], parts[4]);
        const bool opened = !spans.empty() && text.size() == length;
        if (!opened) {
            spans.push_back({libraryId, {}, {}, {}, {}, {}, {}});
            length = text.size();
        }
        auto& span = spans.back();
        widen(span.first, span.last, text, opened);
        widen(span.firstNormalized, span.lastNormalized, normalizeCopyIdentifier(text), opened);
        widen(span.firstFolded, span.lastFolded, folded(text), opened);
    }
    return spans;
}

void readAheadNextAccessions(sqlite::Connection& reader, const std::string& tenantId, const std::string& since,
                             std::size_t count, AccessionsReadAhead& done) {
    std::vector<AccessionKeySpan> spans;
    const std::size_t wanted = std::min(count, kMostNumbers);
    for (const auto& row : reader.query(
             "SELECT id, scope_id, series_key, pattern_json, last_number FROM catalog_identifier_sequences WHERE "
             "tenant_id = ? AND scope = 'library' AND identifier_type = 'accession' AND updated_at >= ? "
             "ORDER BY updated_at DESC LIMIT ?",
             {tenantId, since, static_cast<long long>(kSeriesRead)})) {
        const Json& stored = member(row, "last_number");
        if (!stored.is_number_integer()) continue;
        const long long last = stored.get<long long>();
        if (last < 0 || last > INT64_MAX - static_cast<long long>(kMostNumbers)) continue;
        const auto read = done.find(scalarText(member(row, "id")));
        if (read != done.end() && last <= read->second - static_cast<long long>(wanted)) continue;
        const auto next = nextAccessionKeySpans(scalarText(member(row, "scope_id")), scalarText(member(row, "series_key")),
                                                mapFromJson(member(row, "pattern_json")), last, wanted * kHoldsAhead);
        if (next.empty()) continue;
        spans.insert(spans.end(), next.begin(), next.end());
        done[scalarText(member(row, "id"))] = last + static_cast<long long>(std::min(wanted * kHoldsAhead, kMostNumbers));
    }
    for (const auto& span : spans) {
        for (const auto& read : spanReads()) {
            sqlite::Params params;
            if (read.scope != Scope::none) params.emplace_back(tenantId);
            if (read.scope == Scope::library) params.emplace_back(span.libraryId);
            const auto [first, last] = [&]() -> std::pair<const std::string&, const std::string&> {
                switch (read.order) {
                    case Order::normalized:
                        return {span.firstNormalized, span.lastNormalized};
                    case Order::folded:
                        return {span.firstFolded, span.lastFolded};
                    case Order::written:
                        break;
                }
                return {span.first, span.last};
            }();
            if (read.part != Part::after) params.emplace_back(first);
            if (read.part != Part::before) params.emplace_back(last);
            try {
                reader.queryValue(read.sql, params);
            } catch (const sqlite::SqliteError&) {
                // An index of another schema: the others are still read.
            }
        }
    }
}

const std::vector<std::string>& accessionReadAheadStatements() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (const auto& read : spanReads()) all.push_back(read.sql);
        return all;
    }();
    return texts;
}

}  // namespace shelvora::collection
