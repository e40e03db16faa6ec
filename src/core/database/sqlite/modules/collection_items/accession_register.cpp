#include "core/database/sqlite/modules/collection_items/accession_register.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "core/database/sqlite/modules/collection_items/accession_register_groups.h"
#include "core/database/sqlite/modules/collection_items/accession_register_library_order.h"
#include "core/database/sqlite/modules/collection_items/accession_register_probes.h"
#include "core/database/sqlite/modules/collection_items/accession_register_type_order.h"
#include "core/database/sqlite/modules/collection_items/accession_register_walk.h"
#include "core/database/sqlite/modules/collection_items/catalog_cover_values.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"
#include "core/database/sqlite/modules/collection_items/holding_acquisition_values.h"
#include "core/database/sqlite/modules/collection_items/library_title_page.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/clock.h"
#include "core/utils/collection_category_filter.h"
#include "core/utils/field_bounds.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/utils/search_text.h"

namespace shelvora::collection {

namespace {

constexpr int kRegisterLimit = 100;
// Up to this many copies of a filtered status are read on the status index and sorted; more are
// found walking the register's order, where one copy in (copies / this) passes.
constexpr std::int64_t kSortedStatusCopies = 5000;
// Past this depth the copies a walked page is ordered from (up to this many a library) would be
// too many to sort in one short read.
constexpr std::int64_t kMostWalkedPageCopies = 1000;

// The newest row of a copy's history table, matched by id or by uuid: two indexed lookups whose
// union is ordered, where an OR of the two would read the whole table for every copy.
std::string newestOfCopy(std::string_view column, std::string_view table, std::string_view order) {
    const std::string t(table), c(column), o(order);
    return "(SELECT value FROM (SELECT " + c + " AS value, " + o + " AS newest, created_at FROM " + t +
           " WHERE copy_id = cp.id UNION ALL SELECT " + c + ", " + o + ", created_at FROM " + t +
           " WHERE copy_uuid = cp.copy_uuid AND copy_id IS NOT cp.id) ORDER BY newest DESC, created_at DESC LIMIT 1)";
}

const std::string& registerColumns() {
    static const std::string columns =
        "cp.id AS copy_id, cp.copy_uuid, cp.tenant_id, cp.library_id, cp.library_catalog_id, cp.accession_number, "
        "cp.barcode, cp.qr_code, cp.rfid_uid, cp.shelf_location, cp.status, cp.copy_metadata_json, "
        "cp.created_at AS copy_created_at, cp.updated_at AS copy_updated_at, lc.catalog_id, lc.tenant_catalog_id, "
        "lc.material_type_key, lc.recorded_category AS reporting_category, lc.local_metadata_json, "
        "lc.acquisition_defaults_json, l.name AS library_name, c.catalog_uuid, c.primary_title, c.subtitle, "
        "c.isbn_10, c.isbn_13, c.cover_url, c.metadata_json AS catalog_metadata_json, " +
        newestOfCopy("event_type", "copy_events", "performed_at") + " AS last_event_type, " +
        newestOfCopy("performed_at", "copy_events", "performed_at") + " AS last_event_at, " +
        newestOfCopy("transaction_type", "circulation_transactions", "opened_at") + " AS last_transaction_type, " +
        newestOfCopy("COALESCE(closed_at, opened_at, created_at)", "circulation_transactions", "opened_at") +
        " AS last_transaction_at";
    return columns;
}

constexpr const char* kRegisterJoins =
    " FROM copies cp INNER JOIN library_catalogs lc ON lc.id = cp.library_catalog_id "
    "INNER JOIN catalogs c ON c.id = lc.catalog_id LEFT JOIN libraries l ON l.id = cp.library_id";

// The joins with the copies named as the conditions read them.
std::string registerJoins(const AccessionRegisterConditions& conditions) {
    std::string joins = kRegisterJoins;
    if (conditions.copiesByRowid || !conditions.copiesIndex.empty()) joins.replace(0, std::string(" FROM copies cp").size(), " FROM " + conditions.copies());
    return joins;
}

std::optional<std::string> textOrNone(const Json& value) { return nullableText(value); }

Json noneOr(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// A column as text; null stays null.
Json columnText(const Json& value) {
    if (value.is_null()) return nullptr;
    return value.is_string() ? value : Json(scalarText(value));
}

// The map's value when present and not null, as stored; else the column as text.
Json storedOr(const Json& map, const char* key, const Json& column) {
    const Json& value = member(map, key);
    return value.is_null() ? columnText(column) : value;
}

Json basicGroup(const Json& metadata) {
    const Json& dataFields = member(metadata, "dataFields");
    const Json& basic = dataFields.is_object() ? member(dataFields, "basic") : member(metadata, "basic");
    return basic.is_object() ? basic : Json::object();
}

std::optional<std::string> searchMap(const Json& map, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        if (auto text = nullableText(member(map, key.c_str()))) return text;
    }
    for (const auto& [name, value] : map.items()) {
        if (!value.is_object()) continue;
        if (auto found = searchMap(value, keys)) return found;
    }
    return std::nullopt;
}

std::string trimmedOr(const std::optional<std::string>& value) { return value ? trim(*value) : std::string(); }

bool isText(const std::optional<std::string>& value) { return value.has_value() && *value != "all"; }

// The JSON columns that hold a copy's vendor and acquisition source.
constexpr const char* kAcquisitionColumns[] = {"cp.copy_metadata_json", "lc.acquisition_defaults_json",
                                               "lc.local_metadata_json"};

// Whether a text value stored under one of the keys, at any depth of the column's JSON, passes
// the test ("= ?" or "LIKE ? ESCAPE ..."); text that is no JSON holds none.
std::string acquisitionValueTest(const std::string& column, const std::vector<std::string>& keys,
                                 const std::string& test) {
    return "EXISTS (SELECT 1 FROM " + acquisitionTree(column) + " WHERE " + acquisitionKeyTest(keys) +
           " AND acquisition.value " + test + ")";
}

// Narrows the register's copies to the probe's rowids, read by rowid.
void addProbe(AccessionRegisterConditions& conditions, RegisterProbe probe) {
    conditions.addCopy("cp.rowid IN (" + probe.sql + ")");
    conditions.copyArgs.insert(conditions.copyArgs.end(), probe.args.begin(), probe.args.end());
    conditions.copiesByRowid = true;
}

// The same for a probe of some libraries; a librarian of no library already lists nothing.
template <typename MakeProbe>
void addProbe(AccessionRegisterConditions& conditions, const std::vector<std::string>& libraries, MakeProbe make) {
    if (!libraries.empty()) addProbe(conditions, make(libraries));
}

bool isExactSearch(const AccessionRegisterRequest& request) {
    return toLowerAscii(trimmedOr(request.searchMatch)) == "exact" &&
           !trim(boundedSearchText(trimmedOr(request.search))).empty();
}

// An exact search in one identifier column of the copy: no index begins with the value, so the
// copies are probed library by library on the (organization, library, value) index. By the
// organization alone the engine walks every live copy it has, and in one library the page walks
// the library's accession order to the end for a value it finds once.
bool probesEachLibrary(const AccessionRegisterRequest& request) {
    const auto field = trimmedOr(request.searchField);
    return isExactSearch(request) && (field == "accession" || field == "barcode" || field == "rfid");
}

}  // namespace

std::optional<std::string> accessionMetadataValue(const std::vector<Json>& maps, const std::vector<std::string>& keys) {
    for (const auto& map : maps) {
        if (!map.is_object()) continue;
        if (auto found = searchMap(map, keys)) return found;
    }
    return std::nullopt;
}

std::string headline(const std::string& text) {
    std::string spaced;
    for (char c : text) spaced += (c == '_' || c == '-') ? ' ' : c;
    std::vector<std::string> words;
    std::string word;
    for (char c : spaced + " ") {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(toUpperAscii(word.substr(0, 1)) + toLowerAscii(word.substr(1)));
            word.clear();
        } else {
            word += c;
        }
    }
    return join(words, " ");
}

Json serializeAccessionRegisterRow(const sqlite::Row& row) {
    const Json copyMetadata = mapFromJson(member(row, "copy_metadata_json"));
    const Json defaults = mapFromJson(member(row, "acquisition_defaults_json"));
    const Json libraryMetadata = mapFromJson(member(row, "local_metadata_json"));
    const Json catalogMetadata = mapFromJson(member(row, "catalog_metadata_json"));
    const Json libraryBasic = basicGroup(libraryMetadata);
    const Json catalogBasic = basicGroup(catalogMetadata);

    const auto scoped = [&](const char* key, const char* column) {
        return libraryBasic.contains(key) ? textOrNone(libraryBasic[key]) : textOrNone(member(row, column));
    };
    const std::string title = trim(scoped("title", "primary_title").value_or("") + " " +
                                   scoped("subtitle", "subtitle").value_or(""));
    auto cover = coverUrl(libraryBasic);
    if (!cover) cover = coverUrl(catalogBasic);
    if (!cover) cover = textOrNone(member(row, "cover_url"));

    const std::vector<Json> maps{copyMetadata, mapFromJson(member(defaults, "copyFields")), libraryMetadata,
                                 member(libraryMetadata, "dataFields"), catalogMetadata};
    auto lastType = textOrNone(member(row, "last_transaction_type"));
    auto lastAt = textOrNone(member(row, "last_transaction_at"));
    if (!lastType) lastType = textOrNone(member(row, "last_event_type"));
    if (!lastAt) lastAt = textOrNone(member(row, "last_event_at"));
    Json lastTransaction = noneOr(lastAt);
    if (lastType && lastAt) lastTransaction = headline(*lastType) + " - " + *lastAt;

    const Json copyId = columnText(member(row, "copy_id"));
    Json item = Json::object();
    item["id"] = copyId;
    item["copyId"] = copyId;
    item["copyUuid"] = member(row, "copy_uuid").is_null() ? copyId : columnText(row["copy_uuid"]);
    item["tenantId"] = columnText(member(row, "tenant_id"));
    item["libraryId"] = columnText(member(row, "library_id"));
    item["libraryName"] = textOrNone(member(row, "library_name")).value_or("-");
    item["libraryCatalogId"] = columnText(member(row, "library_catalog_id"));
    item["catalogId"] = columnText(member(row, "catalog_id"));
    item["catalogUuid"] = noneOr(textOrNone(member(row, "catalog_uuid")));
    item["tenantCatalogId"] = noneOr(textOrNone(member(row, "tenant_catalog_id")));
    item["accessionNumber"] = storedOr(copyMetadata, "accessionNumber", member(row, "accession_number"));
    item["normalizedAccession"] = toUpperAscii(trim(scalarText(member(row, "accession_number"))));
    item["title"] = title.empty() ? "-" : title;
    item["imageUrl"] = noneOr(cover);
    item["coverUrl"] = noneOr(cover);
    item["cover_image_url"] = noneOr(cover);
    item["materialType"] = textOrNone(member(row, "material_type_key")).value_or("-");
    item["category"] = noneOr(textOrNone(member(row, "reporting_category")));
    item["shelfLocation"] = storedOr(copyMetadata, "shelfLocation", member(row, "shelf_location"));
    const auto status = textOrNone(member(row, "status"));
    item["status"] = status ? Json(*status) : member(copyMetadata, "status");
    item["barcode"] = storedOr(copyMetadata, "barcode", member(row, "barcode"));
    item["qrCode"] = storedOr(copyMetadata, "qrCode", member(row, "qr_code"));
    item["rfidUid"] = storedOr(copyMetadata, "rfidUid", member(row, "rfid_uid"));
    item["acquisitionSource"] = noneOr(accessionMetadataValue(maps, {"acquisitionSource", "source", "acquisition_source"}));
    item["vendor"] = noneOr(accessionMetadataValue(maps, {"vendor", "supplier", "seller"}));
    item["price"] = noneOr(accessionMetadataValue(maps, {"pricePerCopy", "price", "purchasePrice", "cost"}));
    item["numberOfPages"] = noneOr(
        accessionMetadataValue(maps, {"numberOfPages", "number_of_pages", "pageCount", "pages", "pagination"}));
    item["createdAt"] = noneOr(textOrNone(member(row, "copy_created_at")));
    item["updatedAt"] = noneOr(textOrNone(member(row, "copy_updated_at")));
    item["lastTransactionType"] = noneOr(lastType);
    item["lastTransactionAt"] = noneOr(lastAt);
    item["lastTransaction"] = lastTransaction;
    item["identifiers"] = Json{{"isbn10", noneOr(textOrNone(member(row, "isbn_10")))},
                               {"isbn13", noneOr(textOrNone(member(row, "isbn_13")))}};
    return item;
}

AccessionRegister::AccessionRegister(SqliteDatabase& database, CollectionSchema& schema,
                                     std::shared_ptr<const Clock> clock)
    : _database(database), _schema(schema), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

const std::string& AccessionRegister::rowColumns() { return registerColumns(); }

Json AccessionRegister::getAccessionRegisterRows(const AccessionRegisterRequest& request) {
    // Every text is checked before any SQL: a 60,000-character filter made the engine give up on
    // its pattern, and a bad match mode was echoed whole.
    field_bounds::requireSearchTexts({&request.search, &request.searchField, &request.libraryId, &request.materialType,
                                      &request.category, &request.status, &request.shelfLocation, &request.source,
                                      &request.vendor, &request.accessionPrefix, &request.sortKey});
    if (request.shelfLocationMatch != "contains" && request.shelfLocationMatch != "exact") {
        throw std::invalid_argument("Shelf location match is not one of its choices.");
    }
    field_bounds::requireChoice("Search match", request.searchMatch, {"contains", "starts", "exact"});
    field_bounds::requireChoice("Smart list", request.smartList,
                                {"all", "gaps", "duplicates", "duplicate_accessions", "recently_added",
                                 "lost_missing_withdrawn"});
    const std::string tenantId = trim(request.tenantId);
    if (tenantId.empty()) return Json{{"items", Json::array()}, {"total", 0}, {"matched", 0}};
    const std::string libraryId = trimmedOr(request.libraryId);
    if (!libraryId.empty() && libraryId != "all") _database.requireCurrentActorLibraryAccess({libraryId});
    _schema.ensureTables();

    const bool probed = probesEachLibrary(request);
    // The libraries an exact probe reads, as values: the one chosen, the librarian's, or every
    // library of the installation (the organization is checked on each copy). Without statistics
    // the engine takes a list read from the libraries table for a million rows and would rather
    // walk the copies.
    std::optional<std::vector<std::string>> scopeLibraries;
    const auto probedLibraries = [&]() -> const std::vector<std::string>& {
        if (scopeLibraries) return *scopeLibraries;
        scopeLibraries.emplace();
        if (!libraryId.empty() && libraryId != "all") {
            scopeLibraries->push_back(libraryId);
        } else if (const auto libraries = _database.currentActorLibraryIds()) {
            *scopeLibraries = *libraries;
        } else {
            _database.withConnection([&](sqlite::Connection& db) {
                for (const auto& row : db.query("SELECT CAST(id AS TEXT) AS id FROM libraries WHERE id IS NOT NULL")) {
                    scopeLibraries->push_back(row.at("id").get<std::string>());
                }
            });
        }
        return *scopeLibraries;
    };
    // Every condition reads either the copy (and its library's name) or its holding and record;
    // the count reads the holdings only when a condition does.
    AccessionRegisterConditions conditions;
    conditions.addCopy("cp.tenant_id = ?");
    conditions.copyArgs.emplace_back(tenantId);
    conditions.addCopy("cp.deleted_at IS NULL");
    auto& copyArgs = conditions.copyArgs;
    auto& holdingArgs = conditions.holdingArgs;
    const auto like = [](const std::string& text) { return "%" + sqlite::escapeLike(text) + "%"; };

    if (libraryId.empty() || libraryId == "all") {
        if (const auto libraries = _database.currentActorLibraryIds()) {
            if (libraries->empty()) {
                conditions.addCopy("0 = 1");
            } else {
                std::string in = "cp.library_id IN (";
                for (std::size_t i = 0; i < libraries->size(); ++i) {
                    in += i == 0 ? "?" : ", ?";
                    copyArgs.emplace_back((*libraries)[i]);
                }
                conditions.addCopy(in + ")");
            }
        }
    }
    // Written as the register index's own condition, so the planner may walk that index.
    if (!request.includeBlank) conditions.addCopy("cp.accession_number <> ''");
    if (!libraryId.empty() && libraryId != "all") {
        conditions.addCopy("cp.library_id = ?");
        copyArgs.emplace_back(libraryId);
    }
    // The conditions so far only say whose and which copies are listed; any further one filters.
    const std::size_t scopeConditions = conditions.copy.size();
    const std::size_t scopeArgCount = copyArgs.size();
    if (isText(request.materialType)) {
        conditions.addHolding("lc.material_type_key = ?");
        holdingArgs.emplace_back(*request.materialType);
    }
    std::optional<std::string> statusFilter;
    if (isText(request.status)) {
        // Statuses are stored lower-cased; the filter compares in the same form.
        statusFilter = toLowerAscii(*request.status);
        conditions.addCopy("LOWER(cp.status) = ?");
        copyArgs.emplace_back(*statusFilter);
    }
    std::optional<std::string_view> categoryType;
    if (request.materialType) categoryType = *request.materialType;
    std::optional<std::string_view> categoryFilter;
    if (request.category) categoryFilter = *request.category;
    if (const auto category = decodeCollectionCategoryFilter(categoryFilter, categoryType)) {
        conditions.addHolding("lc.recorded_category = ?");
        holdingArgs.emplace_back(*category);
    }
    if (request.shelfLocation) {
        if (request.shelfLocationMatch == "exact") {
            const auto key = toLowerAscii(trim(*request.shelfLocation));
            conditions.addCopy("LOWER(TRIM(cp.shelf_location)) = ?");
            copyArgs.emplace_back(key);
            addProbe(conditions, probedLibraries(), [&](const auto& libraries) {
                return shelfLocationProbe(tenantId, libraries, key, std::nullopt);
            });
        } else {
            conditions.addCopy("cp.shelf_location LIKE ? ESCAPE '\\'");
            copyArgs.emplace_back(like(*request.shelfLocation));
        }
    }
    for (const auto& [value, keys] : {std::pair{&request.source, acquisitionSourceKeys()}, std::pair{&request.vendor, acquisitionVendorKeys()}}) {
        const auto text = trimmedOr(*value);
        if (text.empty()) continue;
        std::vector<std::string> tests;
        for (const char* column : kAcquisitionColumns) {
            tests.push_back(acquisitionValueTest(column, keys, "LIKE ? ESCAPE '\\'"));
            holdingArgs.emplace_back(like(text));
        }
        conditions.addHolding("(" + join(tests, " OR ") + ")");
    }
    if (request.accessionPrefix) {
        conditions.addCopy("cp.accession_number LIKE ? ESCAPE '\\'");
        copyArgs.emplace_back(sqlite::escapeLike(*request.accessionPrefix) + "%");
    }

    const auto smartList = toLowerAscii(trimmedOr(request.smartList));
    if (smartList == "duplicates" || smartList == "duplicate_accessions") {
        conditions.addCopy(
            "EXISTS (SELECT 1 FROM copies dup WHERE dup.tenant_id = cp.tenant_id AND dup.library_id = cp.library_id "
            "AND dup.deleted_at IS NULL AND dup.id <> cp.id AND UPPER(TRIM(dup.accession_number)) = "
            "UPPER(TRIM(cp.accession_number)))");
    } else if (smartList == "recently_added") {
        // Stored times are UTC; the boundary is too, and both are read as instants.
        conditions.addCopy("julianday(cp.created_at) >= julianday(?)");
        copyArgs.emplace_back(formatUtcIsoTime(_clock->now() - std::chrono::hours(24 * 30)));
    } else if (smartList == "lost_missing_withdrawn") {
        conditions.addCopy("LOWER(cp.status) IN ('lost', 'missing', 'withdrawn')");
    }

    const auto search = trim(boundedSearchText(trimmedOr(request.search)));
    // A search the text indexes cannot narrow (a term too short for trigrams) tests every copy.
    bool unnarrowed = false;
    if (!search.empty()) {
        const auto field = trimmedOr(request.searchField);
        std::vector<std::string> columns;
        if (field == "accession") columns = {"cp.accession_number"};
        else if (field == "title") columns = {ScopedCatalogSql::title(), ScopedCatalogSql::subtitle()};
        else if (field == "library") columns = {"l.name"};
        else if (field == "shelfLocation") columns = {"cp.shelf_location"};
        else if (field == "barcode") columns = {"cp.barcode", "cp.qr_code"};
        else if (field == "rfid") columns = {"cp.rfid_uid"};
        const bool everyField = columns.empty() && field != "vendor" && field != "source";
        if (everyField)
            columns = {"cp.accession_number", ScopedCatalogSql::title(), ScopedCatalogSql::subtitle(), "l.name",
                       "lc.material_type_key", "cp.shelf_location", "cp.status", "cp.barcode", "cp.qr_code",
                       "cp.rfid_uid"};
        // Vendor and source are matched on the values stored under their keys, never on the JSON text
        // around them (a quote would match every row).
        std::vector<std::string> acquisitionKeys;
        if (field == "vendor" || field == "source" || everyField) {
            const auto& vendorKeys = acquisitionVendorKeys();
            const auto& sourceKeys = acquisitionSourceKeys();
            if (field != "source") acquisitionKeys.insert(acquisitionKeys.end(), vendorKeys.begin(), vendorKeys.end());
            if (field != "vendor") acquisitionKeys.insert(acquisitionKeys.end(), sourceKeys.begin(), sourceKeys.end());
        }
        const bool readsHolding = !acquisitionKeys.empty() ||
                                  std::any_of(columns.begin(), columns.end(), [](const std::string& column) {
                                      return column.rfind("cp.", 0) != 0 && column != "l.name";
                                  });
        if (field == "library") conditions.readsLibraryName = true;
        const auto match = toLowerAscii(trimmedOr(request.searchMatch));
        auto& args = readsHolding ? holdingArgs : copyArgs;
        std::vector<std::string> options;
        const std::string test = match == "exact" ? "= ?" : "LIKE ? ESCAPE '\\'";
        const std::string argument =
            match == "exact" ? search : match == "starts" ? sqlite::escapeLike(search) + "%" : like(search);
        if (probed) {
            // Each column's copies by their value in each library, then read by rowid.
            std::vector<std::string> probes;
            for (const auto& column : columns) {
                auto probe = copyColumnProbe(tenantId, probedLibraries(), column.substr(3), argument);
                probes.push_back(std::move(probe.sql));
                args.insert(args.end(), probe.args.begin(), probe.args.end());
            }
            options.push_back("cp.rowid IN (" + join(probes, " UNION ALL ") + ")");
            conditions.copiesByRowid = true;
        } else {
            if (match == "exact" && field == "shelfLocation") {
                // The shelf code's own lookup index holds the trimmed, lower-cased value.
                addProbe(conditions, probedLibraries(), [&](const auto& libraries) {
                    return shelfLocationProbe(tenantId, libraries, toLowerAscii(search), search);
                });
            } else if (everyField || ((match == "exact" || match == "contains") && !acquisitionKeys.empty())) {
                // Every field's copies are those of the holdings the text index finds, of the
                // material types, defaults and libraries that name the value; a vendor or source
                // field's those of the holdings whose text or defaults hold it. The test below still
                // runs on each; without them a contains search walks every copy of the organization.
                // An every-field pattern also reads the copy's own values from their indexes: the
                // holding's text keeps the identifiers its copies had when it was last built.
                const auto& libraries = !everyField || match == "exact" ? std::vector<std::string>{} : probedLibraries();
                _database.withConnection([&](sqlite::Connection& db) {
                    const auto defaultsHold =
                        acquisitionValueTest("held.acquisition_defaults_json", acquisitionKeys, test);
                    auto candidates =
                        everyField ? everyFieldCandidates(db, tenantId, search, test, argument, defaultsHold)
                                   : acquisitionFieldCandidates(db, tenantId, search, test, argument, defaultsHold);
                    if (!candidates) {
                        unnarrowed = true;
                        return;
                    }
                    if (!libraries.empty()) {
                        auto own = copyValuesMatching(tenantId, libraries, argument);
                        candidates->sql += " UNION ALL " + own.sql;
                        candidates->args.insert(candidates->args.end(), own.args.begin(), own.args.end());
                    }
                    addProbe(conditions, std::move(*candidates));
                });
            }
            for (const auto& column : columns) {
                options.push_back(column + " " + test);
                args.emplace_back(argument);
            }
        }
        if (!acquisitionKeys.empty()) {
            for (const char* column : kAcquisitionColumns) {
                options.push_back(acquisitionValueTest(column, acquisitionKeys, test));
                args.emplace_back(argument);
            }
        }
        auto option = "(" + join(options, " OR ") + ")";
        if (readsHolding) {
            conditions.addHolding(std::move(option));
        } else {
            conditions.addCopy(std::move(option));
        }
    }

    const std::string direction = request.sortAsc ? " ASC" : " DESC";
    const std::string key = request.sortKey.value_or("");
    std::string order;
    if (key == "title") order = ScopedCatalogSql::title() + direction + ", cp.accession_number ASC";
    else if (key == "library") order = "l.name" + direction + ", cp.accession_number ASC, cp.id ASC";
    else if (key == "shelfLocation") order = "cp.shelf_location" + direction + ", cp.accession_number ASC";
    else if (key == "status") order = "cp.status" + direction + ", cp.accession_number ASC, cp.id ASC";
    else if (key == "materialType") order = "lc.material_type_key" + direction + ", cp.accession_number ASC, cp.id ASC";
    // Copies made by one call share their creation time: the accession number tells them apart.
    else if (key == "createdAt") order = "cp.created_at" + direction + ", cp.accession_number ASC, cp.id ASC";
    else if (key == "lastTransaction") order = "last_transaction_at" + direction + ", last_event_at" + direction;
    else order = "cp.accession_number COLLATE NOCASE" + direction + ", cp.id ASC";
    const bool defaultOrder = key != "title" && key != "library" && key != "shelfLocation" && key != "status" &&
                              key != "materialType" && key != "createdAt" && key != "lastTransaction";
    const bool orderReadsHistory = key == "lastTransaction";
    const bool orderReadsHolding = key == "title" || key == "materialType" || orderReadsHistory;
    const bool orderReadsLibrary = key == "library";

    const int limit = std::clamp(request.limit, 1, kRegisterLimit);
    const int offset = std::max(request.offset, 0);
    // Nothing beyond whose copies are listed: the status, creation and title orders are read in
    // their order on an index (the status and creation indexes hold only numbered copies).
    const bool unfiltered = conditions.copy.size() == scopeConditions && conditions.holding.empty() &&
                            !conditions.copiesByRowid;
    const bool numberedOnly = !request.includeBlank;
    // The libraries whose copies are listed: the one chosen, else the librarian's; none for all.
    const auto listedLibraries = [&]() -> std::optional<std::vector<std::string>> {
        if (!libraryId.empty() && libraryId != "all") return std::vector<std::string>{libraryId};
        return _database.currentActorLibraryIds();
    };
    if (unfiltered && numberedOnly) conditions.scopeOnly = AccessionRegisterConditions::Scope{tenantId, listedLibraries(), {}};
    // A status filter alone is counted from the same kept count, kept per status too.
    const bool statusOnly = statusFilter && conditions.copy.size() == scopeConditions + 1 &&
                            conditions.holding.empty() && !conditions.copiesByRowid;
    if (statusOnly && numberedOnly) {
        conditions.scopeOnly = AccessionRegisterConditions::Scope{tenantId, listedLibraries(), statusFilter};
    }
    const auto answer = [&](Json items, std::int64_t total) {
        return Json{{"items", std::move(items)}, {"shelf_location_match", request.shelfLocationMatch},
                    {"total", total},            {"matched", total},
                    {"limit", limit},            {"offset", offset}};
    };
    // A search no index narrows, in the default order, is counted range by range of the register
    // order (accession_register_walk.h) rather than in one long read.
    const bool walkable = unnarrowed && defaultOrder && numberedOnly && !conditions.copiesByRowid;
    // A status filter names the stored forms of the status, so that its copies are read on the
    // status index; with none stored, nothing is listed and nothing more is read. With a search
    // to be walked, the status index is read only when it leaves few copies to test: a common
    // status would have every one of its copies tested in one read.
    std::optional<std::size_t> statusForms;
    if (statusFilter && numberedOnly && !conditions.copiesByRowid) {
        const bool noneStored = _database.withConnection([&](sqlite::Connection& db) {
            if (!db.schemaObjectExists("index", kRegisterStatusIndex)) return false;
            const auto forms = storedStatusForms(db, tenantId, *statusFilter);
            if (forms.empty()) return true;
            std::string in = "cp.status IN (";
            sqlite::Params formArgs;
            for (std::size_t i = 0; i < forms.size(); ++i) {
                in += i == 0 ? "?" : ", ?";
                formArgs.emplace_back(forms[i]);
            }
            in += ")";
            if (walkable) {
                // Whose copies are listed and the status, all on the index, up to one past the bound.
                std::vector<std::string> scope(conditions.copy.begin(), conditions.copy.begin() + scopeConditions);
                scope.push_back(in);
                sqlite::Params scopeArgs(copyArgs.begin(), copyArgs.begin() + scopeArgCount);
                scopeArgs.insert(scopeArgs.end(), formArgs.begin(), formArgs.end());
                scopeArgs.emplace_back(kSortedStatusCopies + 1);
                const auto few = db.queryValue(std::string("SELECT COUNT(*) FROM (SELECT 1 FROM copies cp INDEXED BY ") +
                                                   kRegisterStatusIndex + " WHERE " + join(scope, " AND ") + " LIMIT ?)",
                                               scopeArgs);
                const Json counted = few ? few->toJson() : Json();
                if (!counted.is_number_integer() || counted.get<std::int64_t>() > kSortedStatusCopies) return false;
            }
            copyArgs.insert(copyArgs.end(), formArgs.begin(), formArgs.end());
            statusForms = conditions.copy.size();
            conditions.addCopy(in);
            conditions.copiesIndex = kRegisterStatusIndex;
            return false;
        });
        if (noneStored) return answer(Json::array(), 0);
    }
    std::optional<RegisterWalk> walk;
    if (walkable && !statusForms) {
        // Counted range by range of each library's register order, which also yields the few
        // copies a page near the start is ordered from; a deeper page is read as before.
        const auto walked = listedLibraries();
        const std::int64_t needed = static_cast<std::int64_t>(offset) + limit;
        const bool nearTheStart = needed <= kMostWalkedPageCopies;
        walk = walkRegisterInRanges(_database, conditions, tenantId, walked, request.sortAsc, nearTheStart ? needed : 0);
        if (nearTheStart) {
            return _database.withConnection([&](sqlite::Connection& db) {
                Json items = Json::array();
                for (const auto& row : db.query("SELECT " + registerColumns() + kRegisterJoins +
                                                    " WHERE cp.rowid IN (SELECT value FROM json_each(?)) ORDER BY " + order +
                                                    " LIMIT ? OFFSET ?",
                                                {Json(walk->pageCandidates).dump(), limit, offset})) {
                    items.push_back(serializeAccessionRegisterRow(row));
                }
                return answer(std::move(items), walk->total);
            });
        }
    }
    return _database.withConnection([&](sqlite::Connection& db) {
        const auto indexed = [&](const char* name) { return db.schemaObjectExists("index", name); };
        const std::int64_t total = walk ? walk->total : _count.count(db, conditions);
        if (statusForms && total > kSortedStatusCopies) {
            // Many copies have the status: walking the register's order finds a page soon, where
            // sorting them all would not; the forms stay as a test only.
            conditions.copy[*statusForms].insert(0, "+");
            conditions.copiesIndex.clear();
        }
        std::vector<std::string> listed = conditions.copy;
        listed.emplace_back("lc.deleted_at IS NULL");
        listed.insert(listed.end(), conditions.holding.begin(), conditions.holding.end());
        const std::string where = " WHERE " + join(listed, " AND ");
        const auto unlistedTest = [&](sqlite::Params& args) {
            const auto& unlisted = _count.unlistedHoldings(db);
            if (unlisted.empty()) return std::string();
            args.emplace_back(Json(unlisted).dump());
            return std::string(" AND cp.library_catalog_id NOT IN (SELECT value FROM json_each(?))");
        };
        sqlite::Params pageArgs = copyArgs;
        const auto readPage = [&](const std::string& sql, const sqlite::Params& args) {
            Json items = Json::array();
            for (const auto& row : db.query(sql, args)) items.push_back(serializeAccessionRegisterRow(row));
            return answer(std::move(items), total);
        };
        const RegisterGroupColumn* grouped = nullptr;
        if (key == "status") grouped = &registerStatusColumn();
        if (key == "createdAt") grouped = &registerCreatedColumn();
        const auto readRows = [&](const std::vector<std::int64_t>& rows) {
            return readPage("SELECT " + registerColumns() + kRegisterJoins +
                                " WHERE cp.rowid IN (SELECT value FROM json_each(?)) ORDER BY " + order,
                            {Json(rows).dump()});
        };
        const bool groupedOnIndex = grouped && indexed(grouped->index);
        if (unfiltered && numberedOnly && (groupedOnIndex || key == "library" || key == "materialType")) {
            sqlite::Params groupArgs = copyArgs;
            const std::string groupWhere = join(conditions.copy, " AND ") + unlistedTest(groupArgs);
            if (groupedOnIndex) {
                return readRows(
                    registerGroupPage(db, *grouped, tenantId, request.sortAsc, groupWhere, groupArgs, limit, offset));
            }
            const auto rows =
                key == "library"
                    ? registerLibraryPage(db, tenantId, request.sortAsc, groupWhere, groupArgs, limit, offset)
                    : registerTypePage(db, tenantId, request.sortAsc, groupWhere, groupArgs, listedLibraries(), limit,
                                       offset);
            if (rows) return readRows(*rows);
        }
        if (key == "title" && unfiltered && holdingTitleIndexExists(db)) {
            // The holdings in their list title's order, each holding's copies by its key: the
            // engine sorts only the copies of one title at a time (by accession number) and stops
            // with the page. The stored list title is the scoped title the order names; holdings
            // that cannot be listed (deleted, or without their record) are never reached.
            const std::string titleOrder = "lc.list_sort_title" + direction + ", cp.accession_number ASC";
            sqlite::Params titleArgs{tenantId};
            titleArgs.insert(titleArgs.end(), copyArgs.begin(), copyArgs.end());
            titleArgs.emplace_back(limit);
            titleArgs.emplace_back(offset);
            return readPage("SELECT " + registerColumns() + kRegisterJoins +
                                " WHERE cp.rowid IN (SELECT cp.rowid FROM library_catalogs lc INDEXED BY "
                                "library_catalogs_list_sort_title CROSS JOIN catalogs c ON c.id = lc.catalog_id "
                                "CROSS JOIN copies cp INDEXED BY idx_copies_library_catalog_active_lookup ON "
                                "cp.library_catalog_id = lc.id WHERE lc.tenant_id = ? AND lc.deleted_at IS NULL AND " +
                                join(conditions.copy, " AND ") + " ORDER BY " + titleOrder +
                                " LIMIT ? OFFSET ?) ORDER BY " + titleOrder,
                            titleArgs);
        }
        // The page's copies are chosen first and only they get their columns and history look-ups,
        // so the order never evaluates the look-ups of every matching copy.
        std::string pageSql;
        if (orderReadsHistory) {
            pageArgs.insert(pageArgs.end(), holdingArgs.begin(), holdingArgs.end());
            pageSql = "SELECT " + registerColumns() + registerJoins(conditions) + where + " ORDER BY " + order +
                      " LIMIT ? OFFSET ?";
        } else {
            std::string chosen;
            if (conditions.holding.empty() && !orderReadsHolding) {
                // Nothing reads the holding: the page is walked on the copies' own register index,
                // leaving out the copies of the few holdings that cannot be listed (the same set the
                // count subtracts), so a deep page never reads a holding or record per skipped copy.
                chosen = "SELECT cp.rowid FROM " + conditions.copies() +
                         std::string(conditions.readsLibraryName || orderReadsLibrary
                                         ? " LEFT JOIN libraries l ON l.id = cp.library_id"
                                         : "") +
                         " WHERE " + join(conditions.copy, " AND ") + unlistedTest(pageArgs);
            } else {
                pageArgs.insert(pageArgs.end(), holdingArgs.begin(), holdingArgs.end());
                chosen = "SELECT cp.rowid" + registerJoins(conditions) + where;
            }
            pageSql = "SELECT " + registerColumns() + kRegisterJoins + " WHERE cp.rowid IN (" + chosen + " ORDER BY " +
                      order + " LIMIT ? OFFSET ?) ORDER BY " + order;
        }
        pageArgs.emplace_back(limit);
        pageArgs.emplace_back(offset);
        return readPage(pageSql, pageArgs);
    });
}

}  // namespace shelvora::collection
