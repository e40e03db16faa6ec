#include "core/database/sqlite/modules/collection_items/record_matching.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/sqlite/modules/collection_items/bulk_import_rows.h"
#include "core/database/sqlite/modules/collection_items/catalog_cover_values.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/utils/unicode_normalization.h"

namespace shelvora::collection {

namespace {

constexpr int kTitleCandidateLimit = 50;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && isSpace(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && isSpace(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

// Trimmed, each run of white space replaced by one blank.
std::string collapsedText(std::string_view text) {
    std::string result;
    bool pendingSpace = false;
    for (char c : trimmed(text)) {
        if (isSpace(c)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace) result += ' ';
        pendingSpace = false;
        result += c;
    }
    return result;
}

// Lower case with every run of characters other than a-z and 0-9 removed.
std::string foldedKey(std::string_view key) {
    std::string result;
    for (char c : key) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) result += lower;
    }
    return result;
}

// Keys that say where a cover or a record came from, not what the work is.
bool isPresentationKey(const std::string& folded) {
    static constexpr std::array<std::string_view, 16> kWords = {
        "discoverymetadata", "image",       "imageurl",       "itemimage",          "primaryimage",
        "artworkimage",      "url",         "previewurl",     "localpath",          "storagepath",
        "remotecoverurl",    "thirdpartyimageurl", "source",  "provider",           "confidence",
        "score"};
    if (folded.empty()) return false;
    if (folded.find("cover") != std::string::npos) return true;
    return std::find(kWords.begin(), kWords.end(), folded) != kWords.end();
}

Json objectOrEmpty(const Json& map, const char* key) {
    if (!map.is_object()) return Json::object();
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return Json::object();
    return *it;
}

std::optional<std::string> scalarTextOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

// The names of the MARC fields with one of the tags, from the subfields whose code occurs in codes.
Json marcNames(const Json& fields, const std::array<std::string_view, 3>& tags, std::string_view codes) {
    Json names = Json::array();
    for (const auto& field : fields) {
        if (!field.is_object()) continue;
        const auto tag = field.find("tag");
        if (tag == field.end() || !tag->is_string()) continue;
        if (std::find(tags.begin(), tags.end(), tag->get<std::string>()) == tags.end()) continue;
        std::string name;
        const auto subfields = field.find("subfields");
        if (subfields != field.end() && subfields->is_array()) {
            for (const auto& subfield : *subfields) {
                if (!subfield.is_object()) continue;
                const auto code = scalarTextOf(subfield.contains("code") ? subfield["code"] : Json());
                if (!code || codes.find(*code) == std::string_view::npos) continue;
                const auto value = scalarTextOf(subfield.contains("value") ? subfield["value"] : Json());
                if (!value) continue;
                // Decoded MARC-8 text comes decomposed; names are matched in their composed form.
                const auto part = toNfc(trimmed(*value));
                if (part.empty()) continue;
                if (!name.empty()) name += ' ';
                name += part;
            }
        }
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

sqlite::Value textValue(const std::optional<std::string>& text) {
    if (!text) return sqlite::Value();
    return sqlite::Value(*text);
}

}  // namespace

RecordMatching::RecordMatching(CollectionItemReadHooks hooks, LocalCoverPathResolver coverResolver)
    : _hooks(std::move(hooks)), _coverResolver(std::move(coverResolver)) {}

std::optional<Json> RecordMatching::findExistingCatalog(sqlite::Connection& executor, const Json& payload) {
    Json dataFields = Json::object();
    if (payload.is_object() && payload.contains("dataFields") && payload["dataFields"].is_object()) {
        dataFields = payload["dataFields"];
    }
    const Json sanitized = sanitizeCommonCatalogDataFields(dataFields);
    const Json& basic = sanitized["basic"];

    const auto [isbn10, isbn13] = catalogIsbns(basic);
    if (isbn10 || isbn13) {
        std::string where;
        sqlite::Params params;
        if (isbn13) {
            where = "isbn_13 = ?";
            params.emplace_back(*isbn13);
        }
        if (isbn10) {
            where += where.empty() ? "isbn_10 = ?" : " OR isbn_10 = ?";
            params.emplace_back(*isbn10);
        }
        auto found = executor.queryOne(
            "SELECT CAST(id AS TEXT) AS id, catalog_uuid FROM catalogs WHERE " + where + " LIMIT 1", params);
        if (found) return found;
    }

    std::optional<std::string> title;
    if (basic.contains("title") && !basic["title"].is_null()) {
        title = nullableText(basic["title"]);
    } else {
        title = nullableText(payload, "materialTypeName");
    }
    if (!title) return std::nullopt;
    const std::string fingerprint = catalogMetadataFingerprint(sanitized);
    const auto candidates = executor.query(
        "SELECT CAST(id AS TEXT) AS id, catalog_uuid, metadata_json FROM catalogs WHERE primary_title = ? "
        "AND COALESCE(isbn_10, '') = '' AND COALESCE(isbn_13, '') = '' ORDER BY updated_at DESC LIMIT ?",
        {*title, kTitleCandidateLimit});
    for (const auto& candidate : candidates) {
        if (catalogMetadataFingerprint(mapFromJson(candidate["metadata_json"])) == fingerprint) return candidate;
    }
    return std::nullopt;
}

std::string RecordMatching::findOrCreateCatalog(sqlite::Connection& executor, Json& payload) {
    Json dataFields = Json::object();
    if (payload.is_object() && payload.contains("dataFields") && payload["dataFields"].is_object()) {
        dataFields = payload["dataFields"];
    }
    const std::string materialTypeKey = nullableText(payload, "materialTypeKey").value_or("");
    if (const auto found = findExistingCatalog(executor, payload)) {
        ensureCatalogUuid(executor, *found);
        fillExistingCatalogCoverFromImport(executor, (*found)["id"].get<std::string>(), dataFields, materialTypeKey);
        return (*found)["id"].get<std::string>();
    }
    const Json sanitized = sanitizeCommonCatalogDataFields(dataFields);
    const auto [isbn10, isbn13] = catalogIsbns(sanitized["basic"]);

    const std::string id = newId();
    const Json normalized = normalizeCoverWithoutDownload(_hooks, executor, sanitized, id, materialTypeKey);
    payload["dataFields"] = mergeCommonDataFieldsIntoLocalMetadata(dataFields, normalized);

    const Json newBasic = objectOrEmpty(normalized, "basic");
    const Json publication = objectOrEmpty(normalized, "publication");
    const Json classification = objectOrEmpty(normalized, "classification");
    Json subjects = Json::array();
    for (const auto& subject : catalogSubjects(newBasic)) {
        subjects.push_back(subject);
    }
    Json metadata = Json::object();
    metadata["basic"] = newBasic;
    metadata["publication"] = publication;
    metadata["classification"] = classification;
    const std::string now = utcNow();
    const std::string title = nullableText(newBasic, "title").value_or("Untitled");
    executor.execute(
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, title_key, subtitle, description, language, "
        "publisher_name, published_year, isbn_10, isbn_13, lccn, cover_url, subjects_json, source, confidence_score, "
        "metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, 'shelvora', 100, "
        "?, ?, ?)",
        {id, id, title, catalogTitleKey(title), textValue(nullableText(newBasic, "subtitle")),
         textValue(nullableText(newBasic, "description")), textValue(nullableText(newBasic, "publisher")),
         textValue(nullableText(publication, "publicationYear")), textValue(isbn10), textValue(isbn13),
         textValue(nullableText(classification, "lccn")), textValue(coverUrl(newBasic)), subjects.dump(),
         metadata.dump(), now, now});

    Json contributorBasic = newBasic;
    if (payload.contains("marcSource") && payload["marcSource"].is_object()) {
        contributorBasic = marcContributorBasic(newBasic, payload["marcSource"]);
    }
    upsertLocalCatalogRelatedRows(executor, id, contributorBasic, objectOrEmpty(sanitized, "publication"),
                                  objectOrEmpty(sanitized, "classification"));
    return id;
}

void RecordMatching::fillExistingCatalogCoverFromImport(sqlite::Connection& executor, const std::string& catalogId,
                                                        const Json& dataFields, const std::string& materialTypeKey) {
    const Json incomingBasic = objectOrEmpty(dataFields, "basic");
    const auto incomingKey = imageKey(incomingBasic);
    if (!incomingKey) return;
    const Json& incomingImage = incomingBasic[*incomingKey];
    if (!incomingImage.is_object()) return;
    const auto dataUrl = nullableText(incomingImage, "dataUrl");
    if (!dataUrl || dataUrl->rfind("data:image/", 0) != 0) return;

    const auto stored =
        executor.queryOne("SELECT cover_url, metadata_json FROM catalogs WHERE id = ? LIMIT 1", {catalogId});
    if (!stored) return;
    // A stored cover is never replaced.
    if (const auto storedCover = nullableText((*stored)["cover_url"]); storedCover && _coverResolver &&
                                                                      _coverResolver(storedCover)) {
        return;
    }

    Json metadata = mapFromJson((*stored)["metadata_json"]);
    Json basic = objectOrEmpty(metadata, "basic");
    if (!basic.is_object()) basic = Json::object();
    const std::string key = imageKey(basic).value_or(*incomingKey);
    Json image = basic.contains(key) && basic[key].is_object() ? basic[key] : Json::object();
    for (const auto& [name, value] : incomingImage.items()) image[name] = value;
    basic[key] = image;
    metadata["basic"] = basic;

    const Json normalized = normalizeCoverWithoutDownload(_hooks, executor, metadata, catalogId, materialTypeKey);
    const auto cover = coverUrl(objectOrEmpty(normalized, "basic"));
    if (!cover) return;
    executor.execute("UPDATE catalogs SET cover_url = ?, metadata_json = ?, updated_at = ? WHERE id = ?",
                     {*cover, normalized.dump(), utcNow(), catalogId});
}

void RecordMatching::ensureCatalogUuid(sqlite::Connection& executor, const Json& catalogRow) {
    if (nullableText(catalogRow, "catalog_uuid")) return;
    const auto id = nullableText(catalogRow, "id");
    if (!id) return;
    executor.execute("UPDATE catalogs SET catalog_uuid = ?, updated_at = ? WHERE id = ?", {*id, utcNow(), *id});
}

std::string RecordMatching::catalogMetadataFingerprint(const Json& dataFields) {
    Json groups = Json::object();
    groups["basic"] = objectOrEmpty(dataFields, "basic");
    groups["publication"] = objectOrEmpty(dataFields, "publication");
    return normalizeCatalogMetadata(groups).dump();
}

Json RecordMatching::normalizeCatalogMetadata(const Json& value) {
    if (value.is_object()) {
        // Ordered by the trimmed keys; of two keys that trim alike the later one wins.
        std::map<std::string, Json> entries;
        for (const auto& [rawKey, child] : value.items()) {
            std::string key = trimmed(rawKey);
            if (isPresentationKey(foldedKey(key))) continue;
            Json normalized = normalizeCatalogMetadata(child);
            if (isNormalizedBlank(normalized)) continue;
            entries[std::move(key)] = std::move(normalized);
        }
        Json result = Json::object();
        for (auto& [key, child] : entries) result[key] = std::move(child);
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& element : value) {
            Json normalized = normalizeCatalogMetadata(element);
            if (!isNormalizedBlank(normalized)) result.push_back(std::move(normalized));
        }
        return result;
    }
    if (value.is_string()) return collapsedText(value.get<std::string>());
    return value;
}

bool RecordMatching::isNormalizedBlank(const Json& value) {
    if (value.is_null()) return true;
    if (value.is_string()) return value.get<std::string>().empty();
    if (value.is_array()) return value.empty();
    return false;
}

Json RecordMatching::mergeCommonDataFieldsIntoLocalMetadata(const Json& dataFields, const Json& normalizedGroups) {
    static constexpr std::array<const char*, 3> kCommonGroups = {"basic", "publication", "classification"};
    Json result = Json::object();
    if (dataFields.is_object()) {
        for (const auto& [key, value] : dataFields.items()) result[key] = value;
    }
    for (const char* group : kCommonGroups) result[group] = objectOrEmpty(normalizedGroups, group);
    return result;
}

Json RecordMatching::marcContributorBasic(const Json& basic, const Json& marcSource) {
    const Json record = objectOrEmpty(marcSource, "record");
    Json fields = Json::array();
    if (record.is_object() && record.contains("fields") && record["fields"].is_array()) fields = record["fields"];
    Json result = basic.is_object() ? basic : Json::object();
    result["author"] = marcNames(fields, {"100", "110", "111"}, "abcdq");
    result["contributors"] = marcNames(fields, {"700", "710", "711"}, "abcdqe");
    return result;
}

}  // namespace shelvora::collection
