#include "core/database/sqlite/modules/collection_items/copy_page_query.h"

#include <algorithm>
#include <map>

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/library_catalog_ids.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"
#include "core/utils/search_text.h"

namespace shelvora::collection {

namespace {

constexpr int kCopyPageLimit = 500;

Json page(Json items, std::int64_t total, int limit, int offset) {
    return Json{{"items", std::move(items)}, {"total", total}, {"matched", total}, {"limit", limit}, {"offset", offset}};
}

Json textOrNull(const Json& value) {
    if (value.is_null()) return nullptr;
    return value.is_string() ? value : Json(scalarText(value));
}

}  // namespace

CopyPageQuery::CopyPageQuery(SqliteDatabase& database, CollectionSchema& schema)
    : _database(database), _schema(schema) {}

Json CopyPageQuery::getCollectionItemCopyRows(const CopyPageRequest& request) {
    _schema.ensureTablesForRead();
    const std::string tenantId = trim(request.tenantId);
    const std::string itemId = trim(request.libraryCatalogId);
    if (tenantId.empty() || itemId.empty() || isVirtualLibraryCatalogId(itemId)) {
        return page(Json::array(), 0, request.limit, request.offset);
    }
    const auto item = _database.withConnection([&](sqlite::Connection& db) {
        return db.queryOne(
            "SELECT id, tenant_id, library_id FROM library_catalogs WHERE tenant_id = ? AND id = ? AND deleted_at IS "
            "NULL LIMIT 1",
            {tenantId, itemId});
    });
    if (!item) return page(Json::array(), 0, request.limit, request.offset);
    const std::string libraryId = memberText(*item, "library_id");
    // The copies belong to the item's library: an actor without it is refused.
    _database.requireCurrentActorLibraryAccess({libraryId});

    const int limit = std::clamp(request.limit, 1, kCopyPageLimit);
    const int offset = std::max(request.offset, 0);
    // The unary plus keeps the engine off the library's index, which without statistics it would
    // walk through every live copy of the library to find this holding's few.
    std::string where = "+tenant_id = ? AND +library_id = ? AND library_catalog_id = ? AND deleted_at IS NULL";
    sqlite::Params args{tenantId, libraryId, itemId};
    const std::string status = request.status ? trim(*request.status) : std::string();
    if (!status.empty() && status != "all") {
        where += " AND status = ?";
        args.emplace_back(status);
    }
    const std::string search = request.search ? trim(boundedSearchText(trim(*request.search))) : std::string();
    if (!search.empty()) {
        std::vector<std::string> options;
        for (const char* column : {"accession_number", "barcode", "qr_code", "rfid_uid", "shelf_location", "status",
                                   "copy_metadata_json"}) {
            options.push_back(std::string(column) + " LIKE ? ESCAPE '\\'");
            args.emplace_back("%" + sqlite::escapeLike(search) + "%");
        }
        where += " AND (" + join(options, " OR ") + ")";
    }

    return _database.withConnection([&](sqlite::Connection& db) {
        const auto counted = db.queryValue("SELECT COUNT(*) AS count FROM copies WHERE " + where, args);
        const Json countJson = counted ? counted->toJson() : Json(nullptr);
        const std::int64_t total = countJson.is_number_integer() ? countJson.get<std::int64_t>() : 0;
        sqlite::Params pageArgs = args;
        pageArgs.emplace_back(limit);
        pageArgs.emplace_back(offset);
        const auto rows = db.query(
            "SELECT id, copy_uuid, library_id, library_catalog_id, accession_number, barcode, qr_code, rfid_uid, "
            "shelf_location, status, copy_metadata_json, created_at, updated_at FROM copies WHERE " +
                where + " ORDER BY created_at ASC, id ASC LIMIT ? OFFSET ?",
            pageArgs);

        // The library's shelf locations by code (trimmed, lower-cased); a later one wins.
        std::map<std::string, sqlite::Row> locations;
        if (db.tableExists("library_locations")) {
            for (auto& location : db.query("SELECT id, code, name, description, image_path FROM library_locations "
                                           "WHERE tenant_id = ? AND library_id = ?",
                                           {tenantId, libraryId})) {
                // The key is taken before the row is moved into the map.
                auto code = toLowerAscii(trim(memberText(location, "code")));
                locations[std::move(code)] = std::move(location);
            }
        }
        // The open loans of the page's copies, one probe per copy on the copy index.
        std::map<std::string, sqlite::Row> loans;
        if (!rows.empty() && db.tableExists("circulation_transactions")) {
            Json ids = Json::array();
            for (const auto& row : rows) ids.push_back(memberText(row, "id"));
            for (auto& loan : db.query(
                     "SELECT t.copy_id, t.due_at, m.full_name, m.library_card_number FROM circulation_transactions t "
                     "LEFT JOIN members m ON m.id = t.member_id WHERE t.tenant_id = ? AND t.library_id = ? "
                     "AND t.copy_id IN (SELECT value FROM json_each(?)) AND t.closed_at IS NULL "
                     "AND lower(t.transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen("t"),
                     {tenantId, libraryId, ids.dump()})) {
                auto copyId = memberText(loan, "copy_id");
                loans[std::move(copyId)] = std::move(loan);
            }
        }
        Json items = Json::array();
        for (const auto& row : rows) {
            Json copy = serializeCopyRow(row);
            // A copy on loan says to whom and until when, whatever its stored status.
            if (const auto loan = loans.find(memberText(row, "id")); loan != loans.end()) {
                copy["loanMemberName"] = textOrNull(loan->second["full_name"]);
                copy["loanMemberId"] = textOrNull(loan->second["library_card_number"]);
                copy["loanDueAt"] = textOrNull(loan->second["due_at"]);
            }
            const auto key = toLowerAscii(trim(memberText(copy, "shelfLocation")));
            if (const auto hit = locations.find(key); hit != locations.end()) {
                copy["rackId"] = textOrNull(hit->second["id"]);
                copy["rackName"] = textOrNull(hit->second["name"]);
                copy["rackDescription"] = textOrNull(hit->second["description"]);
                copy["rackImageUrl"] = textOrNull(hit->second["image_path"]);
            }
            items.push_back(std::move(copy));
        }
        return page(std::move(items), total, limit, offset);
    });
}

}  // namespace shelvora::collection
