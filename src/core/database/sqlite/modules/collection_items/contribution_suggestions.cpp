#include "core/database/sqlite/modules/collection_items/contribution_suggestions.h"

#include <openssl/evp.h>

#include <cctype>
#include <memory>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

constexpr int kBackfillPageSize = 100;

// Local file paths and the library's own shelf classification stay on this machine, wherever
// they sit (image values included).
Json withoutLocalKeys(const Json& value) {
    if (value.is_object()) {
        Json result = Json::object();
        for (const auto& [key, child] : value.items()) {
            const std::string folded = normalizedKey(key);
            if (folded == "localpath" || folded == "localclassification" || folded == "storagepath") continue;
            result[key] = withoutLocalKeys(child);
        }
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& child : value) result.push_back(withoutLocalKeys(child));
        return result;
    }
    return value;
}

std::string sha256Hex(const std::string& text) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        throw std::runtime_error("SHA-256 failed.");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0f];
    }
    return hex;
}

Json basicGroup(const Json& contributionPayload) {
    const Json& dataFields = contributionPayload.contains("dataFields") ? contributionPayload["dataFields"] : Json();
    if (dataFields.is_object() && dataFields.contains("basic") && dataFields["basic"].is_object()) {
        return dataFields["basic"];
    }
    return Json::object();
}

std::string collapseWhiteSpace(const std::string& text) {
    std::string result;
    bool inSpace = false;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            inSpace = true;
            continue;
        }
        if (inSpace && !result.empty()) result += ' ';
        inSpace = false;
        result += static_cast<char>(c);
    }
    return result;
}

struct SuggestionIsbns {
    std::optional<std::string> isbn10;
    std::optional<std::string> isbn13;
};

SuggestionIsbns suggestionIsbns(const Json& contributionPayload) {
    const Json basic = basicGroup(contributionPayload);
    return {normalizeIsbn(basic.value("isbn10", Json())), normalizeIsbn(basic.value("isbn13", Json()))};
}

}  // namespace

Json catalogContributionCommonPayload(const Json& payload) {
    Json result = Json::object();
    if (auto key = nullableText(payload, "materialTypeKey")) result["materialTypeKey"] = *key;
    if (auto name = nullableText(payload, "materialTypeName")) result["materialTypeName"] = *name;
    const Json dataFields = payload.is_object() && payload.contains("dataFields") && payload["dataFields"].is_object()
                                ? payload["dataFields"]
                                : Json::object();
    result["dataFields"] = withoutLocalKeys(sanitizeCommonCatalogDataFields(dataFields));
    return result;
}

std::string catalogContributionSuggestionKey(const Json& contributionPayload) {
    const SuggestionIsbns isbns = suggestionIsbns(contributionPayload);
    if (isbns.isbn13) return "isbn13:" + *isbns.isbn13;
    if (isbns.isbn10) return "isbn10:" + *isbns.isbn10;
    const std::string materialTypeKey = nullableText(contributionPayload, "materialTypeKey").value_or("item");
    const std::string title = nullableText(basicGroup(contributionPayload), "title").value_or("untitled");
    return "title:" + materialTypeKey + ":" + collapseWhiteSpace(toLowerAscii(title));
}

Json catalogContributionSuggestionMeta(const Json& contributionPayload, const std::string& payloadJson) {
    const SuggestionIsbns isbns = suggestionIsbns(contributionPayload);
    return Json{{"isbn10", isbns.isbn10 ? Json(*isbns.isbn10) : Json()},
                {"isbn13", isbns.isbn13 ? Json(*isbns.isbn13) : Json()},
                {"payloadHash", sha256Hex(payloadJson)}};
}

void queueCatalogContributionSuggestion(SqliteDatabase& database, const Json& payload) {
    const auto tenantId = nullableText(payload, "tenant_id");
    if (!tenantId) return;
    const auto libraryId = nullableText(payload, "library_id");
    database.requireCurrentActorPermission("collections.create");
    if (libraryId) database.requireCurrentActorLibraryAccess({*libraryId});

    database.withConnection([&](sqlite::Connection& db) {
        database.collectionItems().schema().ensureTables(db);
        const Json common = catalogContributionCommonPayload(payload);
        const std::string key = catalogContributionSuggestionKey(common);
        const std::string payloadJson = common.dump();
        const Json meta = catalogContributionSuggestionMeta(common, payloadJson);
        const std::string isbn10 = meta["isbn10"].is_string() ? meta["isbn10"].get<std::string>() : "";
        const std::string isbn13 = meta["isbn13"].is_string() ? meta["isbn13"].get<std::string>() : "";
        const std::string hash = meta["payloadHash"].get<std::string>();
        const std::string now = utcNow();

        const auto existing = db.queryOne(
            "SELECT id, status FROM catalog_contribution_suggestions WHERE tenant_id = ? AND suggestion_key = ? "
            "LIMIT 1",
            {*tenantId, key});
        if (existing) {
            const std::string status = nullableText(*existing, "status") == std::optional<std::string>("completed")
                                           ? "completed"
                                           : "pending";
            db.execute(
                "UPDATE catalog_contribution_suggestions SET library_id = ?, status = ?, source = ?, isbn_10 = ?, "
                "isbn_13 = ?, payload_hash = ?, payload_json = ?, updated_at = ? WHERE id = ?",
                {libraryId, status, kContributionSource, isbn10, isbn13, hash, payloadJson, now,
                 (*existing)["id"].get<std::string>()});
            return;
        }
        db.execute(
            "INSERT INTO catalog_contribution_suggestions (id, tenant_id, library_id, suggestion_key, source, status, "
            "isbn_10, isbn_13, payload_hash, payload_json, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?)",
            {newId(), *tenantId, libraryId, key, kContributionSource, isbn10, isbn13, hash, payloadJson, now, now});
    });
}

void backfillCatalogContributionSuggestions(sqlite::Connection& executor) {
    const std::string now = utcNow();
    std::string cursor;
    while (true) {
        const auto page = executor.query(
            "SELECT id, source, payload_json, isbn_10, isbn_13 FROM catalog_contribution_suggestions "
            "WHERE id > ? AND payload_json IS NOT NULL AND payload_json <> '' AND ("
            "source IS NULL OR source = '' OR payload_hash IS NULL OR payload_hash = '' "
            "OR isbn_10 IS NULL OR isbn_13 IS NULL "
            "OR payload_json LIKE '%tenant\\_id%' ESCAPE '\\' OR payload_json LIKE '%library\\_id%' ESCAPE '\\' "
            "OR payload_json LIKE '%libraryIds%' OR LOWER(payload_json) LIKE '%localclassification%' "
            "OR LOWER(payload_json) LIKE '%localpath%' OR LOWER(payload_json) LIKE '%storagepath%') "
            "ORDER BY id LIMIT ?",
            {cursor, kBackfillPageSize});
        if (page.empty()) return;
        for (const auto& row : page) {
            cursor = row["id"].is_string() ? row["id"].get<std::string>() : row["id"].dump();
            const auto id = nullableText(row, "id");
            const std::string payloadText =
                row["payload_json"].is_string() ? row["payload_json"].get<std::string>() : std::string();
            if (!id || trim(payloadText).empty()) continue;

            std::string newPayload = payloadText;
            std::optional<std::string> isbn10;
            std::optional<std::string> isbn13;
            const Json decoded = Json::parse(payloadText, nullptr, false);
            if (decoded.is_object()) {
                // A stored group that is not a map cannot be rebuilt: the row keeps its text, so the
                // pass can finish.
                try {
                    const Json common = catalogContributionCommonPayload(decoded);
                    newPayload = common.dump();
                    const SuggestionIsbns isbns = suggestionIsbns(common);
                    isbn10 = isbns.isbn10;
                    isbn13 = isbns.isbn13;
                } catch (const FormatError&) {
                } catch (const Json::exception&) {
                }
            }
            const auto storedSource = nullableText(row, "source");
            const sqlite::Value source = storedSource ? *storedSource : std::string(kContributionSource);
            const std::string newIsbn10 = isbn10.value_or("");
            const std::string newIsbn13 = isbn13.value_or("");
            const std::string sql =
                "UPDATE catalog_contribution_suggestions SET source = ?, payload_hash = ?, payload_json = ?, "
                "updated_at = ?, isbn_10 = COALESCE(isbn_10, ?), isbn_13 = COALESCE(isbn_13, ?) WHERE id = ?";
            try {
                executor.execute(sql, {source, sha256Hex(newPayload), newPayload, now, newIsbn10, newIsbn13, *id});
            } catch (const sqlite::SqliteError& error) {
                if (!error.isUniqueViolation()) throw;
                // Another suggestion already holds this payload: keep the cleaned payload without a
                // hash rather than stop the pass for good.
                executor.execute(sql, {source, nullptr, newPayload, now, newIsbn10, newIsbn13, *id});
            }
        }
    }
}

}  // namespace shelvora::collection
