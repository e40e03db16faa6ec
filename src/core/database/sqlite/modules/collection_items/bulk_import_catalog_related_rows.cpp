#include "core/database/sqlite/modules/collection_items/bulk_import_catalog_related_rows.h"

#include <algorithm>
#include <array>

#include "core/database/sqlite/modules/collection_items/bulk_import_rows.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

sqlite::Value groupTextOrNull(const Json& group, const char* key) {
    const auto text = nullableText(group, key);
    if (!text) return nullptr;
    return *text;
}

// The names of basic "author" then "contributors": a list's items, any other value split at ",";
// trimmed, blanks and repeats dropped.
std::vector<std::string> contributorNames(const Json& basic) {
    std::vector<std::string> names;
    auto add = [&](const std::string& raw) {
        const std::string name = trim(raw);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const char* key : {"author", "contributors"}) {
        const Json& value = member(basic, key);
        if (value.is_null()) continue;
        if (value.is_array()) {
            for (const auto& item : value) {
                if (!item.is_null()) add(item.is_string() ? item.get<std::string>() : item.dump());
            }
            continue;
        }
        for (const auto& part : split(value.is_string() ? value.get<std::string>() : value.dump(), ',')) add(part);
    }
    return names;
}

}  // namespace

std::optional<std::string> fastImportCatalogIdForRelatedRow(const FastCatalogRelatedRows& record,
                                                            const CatalogLookup& lookup) {
    auto find = [&](const std::string& key) -> std::optional<std::string> {
        const auto it = lookup.find(key);
        if (it == lookup.end() || it->second.empty()) return std::nullopt;
        return it->second;
    };
    if (auto id = find(record.catalogKey)) return id;
    const auto [isbn10, isbn13] = basicGroupIsbns(record.basic);
    if (isbn10) {
        if (auto id = find("10:" + *isbn10)) return id;
    }
    if (isbn13) {
        if (auto id = find("13:" + *isbn13)) return id;
    }
    if (const auto titleKey = fastImportTitleKey(record.basic, record.publication)) return find("title:" + *titleKey);
    return std::nullopt;
}

void fastImportQueueCatalogRelatedRows(QueuedWrites& batch, const std::vector<FastCatalogRelatedRows>& records,
                                       const std::string& now) {
    static constexpr std::array<std::pair<const char*, const char*>, 6> kSchemes = {{{"classification", "local"},
                                                                                    {"ddcNumber", "ddc"},
                                                                                    {"lccNumber", "lcc"},
                                                                                    {"udcNumber", "udc"},
                                                                                    {"cutterNumber", "cutter"},
                                                                                    {"callNumber", "call"}}};
    // By table, so that the rows of each go to the engine together; the contributors' triggers
    // read none of the other two.
    QueuedWrites publications, contributors, classifications;
    for (const auto& record : records) {
        const Json& publication = record.publication;
        if (!mapHasOnlyBlankValues(publication)) {
            sqlite::Value place = groupTextOrNull(publication, "publicationPlace");
            if (place.isNull()) place = groupTextOrNull(publication, "place");
            publications.add("INSERT INTO catalog_publications (id, catalog_id, edition, volume, issue, publication_date, "
                      "publication_place, metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {newId(), record.catalogId, groupTextOrNull(publication, "edition"), groupTextOrNull(publication, "volume"),
                       groupTextOrNull(publication, "issue"), groupTextOrNull(publication, "publicationDate"), place,
                       publication.dump(), now, now});
        }
        const auto names = contributorNames(record.basic);
        for (std::size_t i = 0; i < names.size(); ++i) {
            contributors.add("INSERT INTO catalog_contributors (id, catalog_id, name, role, display_order, metadata_json, "
                      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, NULL, ?, ?)",
                      {newId(), record.catalogId, names[i], i == 0 ? "author" : "contributor",
                       static_cast<long long>(i), now, now});
        }
        for (const auto& [key, scheme] : kSchemes) {
            const auto value = nullableText(record.classification, key);
            if (!value) continue;
            classifications.add("INSERT INTO catalog_classifications (id, catalog_id, scheme, value, source, confidence_score, "
                      "created_at, updated_at) VALUES (?, ?, ?, ?, 'shelvora', 100, ?, ?)",
                      {newId(), record.catalogId, scheme, *value, now, now});
        }
    }
    batch.append(std::move(publications));
    batch.append(std::move(contributors));
    batch.append(std::move(classifications));
}

}  // namespace shelvora::collection
