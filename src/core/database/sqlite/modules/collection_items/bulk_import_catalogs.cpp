#include "core/database/sqlite/modules/collection_items/bulk_import_catalogs.h"

#include <set>

#include "core/database/sqlite/modules/collection_items/catalog_cover_values.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

sqlite::Value textOrNull(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    return *text;
}

std::vector<std::string> distinctValues(const std::vector<const FastImportRow*>& rows,
                                        const std::function<std::optional<std::string>(const FastImportRow&)>& of) {
    std::vector<std::string> values;
    std::set<std::string> seen;
    for (const FastImportRow* row : rows) {
        const auto value = of(*row);
        if (value && !value->empty() && seen.insert(*value).second) values.push_back(*value);
    }
    return values;
}

void lookUpByIsbn(sqlite::Connection& db, const char* column, const std::vector<std::string>& values,
                  CatalogLookup& lookup) {
    forEachValueGroup(values, kBulkReadGroup, [&](const std::string& marks, const sqlite::Params& group) {
        for (const auto& row : db.query(std::string("SELECT CAST(id AS TEXT) AS id, isbn_10, isbn_13 FROM catalogs "
                                                    "WHERE ") +
                                            column + " IN (" + marks + ") AND " + column + " IS NOT NULL",
                                        group)) {
            const std::string id = scalarText(member(row, "id"));
            if (id.empty()) continue;
            const std::string isbn10 = trim(scalarText(member(row, "isbn_10")));
            const std::string isbn13 = trim(scalarText(member(row, "isbn_13")));
            if (!isbn13.empty()) keepGreatestId(lookup, "13:" + isbn13, id);
            if (!isbn10.empty()) keepGreatestId(lookup, "10:" + isbn10, id);
        }
    });
}

// The catalogs row of a record to create, in the column order of the insert.
sqlite::Params newCatalogValues(const FastImportRow& row, const std::string& id, const std::string& now) {
    const std::string title = nullableText(row.basic, "title").value_or("Untitled");
    // A year given only as "year" is stored too, so that the record is found by its title key.
    auto year = nullableText(row.publication, "publicationYear");
    if (!year && member(row.publication, "publicationYear").is_null()) year = nullableText(row.publication, "year");
    Json subjects = Json::array();
    for (const auto& subject : catalogSubjects(row.basic)) subjects.push_back(subject);
    return {id,
            id,
            title,
            catalogTitleKey(title),
            textOrNull(nullableText(row.basic, "subtitle")),
            textOrNull(nullableText(row.basic, "description")),
            textOrNull(nullableText(row.basic, "publisher")),
            textOrNull(year),
            textOrNull(row.isbn10),
            textOrNull(row.isbn13),
            textOrNull(nullableText(row.classification, "lccn")),
            textOrNull(coverUrl(row.basic)),
            subjects.dump(),
            row.dataFields.dump(),
            now,
            now};
}

}  // namespace

CatalogLookup fastImportExistingCatalogs(sqlite::Connection& db, const std::vector<const FastImportRow*>& rows) {
    CatalogLookup lookup;
    lookUpByIsbn(db, "isbn_13", distinctValues(rows, [](const FastImportRow& row) { return row.isbn13; }), lookup);
    lookUpByIsbn(db, "isbn_10", distinctValues(rows, [](const FastImportRow& row) { return row.isbn10; }), lookup);

    // Rows without ISBN look for a record of their title (the stored, indexed title key), then
    // compare the year.
    const auto titles = distinctValues(rows, [](const FastImportRow& row) -> std::optional<std::string> {
        if (row.isbn10 || row.isbn13 || !row.titleKey) return std::nullopt;
        return row.titleKey->substr(0, row.titleKey->rfind('|'));
    });
    forEachValueGroup(titles, kBulkReadGroup, [&](const std::string& marks, const sqlite::Params& group) {
        for (const auto& row : db.query("SELECT CAST(id AS TEXT) AS id, title_key, published_year FROM catalogs "
                                        "WHERE title_key IN (" + marks + ")",
                                        group)) {
            const std::string id = scalarText(member(row, "id"));
            const std::string titleKey = scalarText(member(row, "title_key"));
            if (id.empty() || titleKey.empty()) continue;
            keepGreatestId(lookup, "title:" + storedCatalogTitleKey(titleKey, member(row, "published_year")), id);
        }
    });
    return lookup;
}

std::optional<std::string> fastImportCatalogIdForRow(const FastImportRow& row, const CatalogLookup& lookup) {
    auto find = [&](const std::string& key) -> std::optional<std::string> {
        const auto it = lookup.find(key);
        if (it == lookup.end() || it->second.empty()) return std::nullopt;
        return it->second;
    };
    if (row.isbn13) {
        if (auto id = find("13:" + *row.isbn13)) return id;
    }
    if (row.isbn10) {
        if (auto id = find("10:" + *row.isbn10)) return id;
    }
    if (row.titleKey) return find("title:" + *row.titleKey);
    return std::nullopt;
}

CatalogLookup fastImportPrepareCatalogs(sqlite::Connection& db, const std::vector<const FastImportRow*>& rows,
                                        const std::string& now, StepTimings& timings) {
    CatalogLookup lookup = timings.timed("existingCatalogs", [&] { return fastImportExistingCatalogs(db, rows); });

    QueuedWrites inserts;
    std::vector<FastCatalogRelatedRows> created;
    std::set<std::string> planned;
    for (const FastImportRow* row : rows) {
        if (lookup.contains(row->catalogKey) || !planned.insert(row->catalogKey).second) continue;
        const std::string id = newId();
        inserts.add("INSERT OR IGNORE INTO catalogs (id, catalog_uuid, primary_title, title_key, subtitle, "
                    "description, language, publisher_name, published_year, isbn_10, isbn_13, lccn, cover_url, "
                    "subjects_json, source, confidence_score, metadata_json, created_at, updated_at) VALUES (?, ?, ?, "
                    "?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, 'shelvora', 100, ?, ?, ?)",
                    newCatalogValues(*row, id, now));
        created.push_back({row->catalogKey, id, row->basic, row->publication, row->classification});
    }
    if (created.empty()) return lookup;

    timings.timed("insertCatalogs", [&] { inserts.commit(db); });
    lookup = timings.timed("confirmCatalogs", [&] { return fastImportExistingCatalogs(db, rows); });

    std::vector<FastCatalogRelatedRows> standing;
    for (auto& record : created) {
        if (fastImportCatalogIdForRelatedRow(record, lookup) == record.catalogId) standing.push_back(std::move(record));
    }
    if (!standing.empty()) {
        QueuedWrites related;
        fastImportQueueCatalogRelatedRows(related, standing, now);
        timings.timed("catalogRelatedRows", [&] { related.commit(db); });
    }
    return lookup;
}

}  // namespace shelvora::collection
