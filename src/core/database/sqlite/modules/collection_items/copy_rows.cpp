#include "core/database/sqlite/modules/collection_items/copy_rows.h"

#include <algorithm>
#include <array>

#include "core/database/sqlite/modules/collection_items/catalog_field_bounds.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

constexpr std::array<const char*, 38> kCirculationWords = {
    "checkout",     "checked_out",  "checkin",     "checked_in",     "circulate",       "circulated",
    "circulation",  "issue",        "issued",      "loan",           "loaned",          "return",
    "returned",     "renew",        "renewal",     "renewed",        "hold",            "reserve",
    "reserved",     "reservation",  "overdue",     "past_due",       "hold_ready",      "hold_expired",
    "charge",       "payment",      "payment_created", "payment_paid", "fee",           "charge_created",
    "charge_paid",  "fine",         "fee_created", "fee_paid",       "fine_created",    "fine_paid",
    "hold_queued",  "hold_cancelled"};

// Keys that name the copy, its scope or its actors: they live in columns, never in metadata. The
// loan keys are read from the copy's open loan when its rows are listed and go back with a saved
// table; kept, they would go stale at the next return.
constexpr std::array<const char*, 25> kNeverKeptMetadataKeys = {
    "id",        "copyId",     "copyUuid",   "copy_uuid",        "tenantId",           "tenant_id",
    "libraryId", "library_id", "libraryCatalogId", "library_catalog_id", "catalogId",   "catalog_id",
    "tenantCatalogId", "tenant_catalog_id", "createdBy", "created_by", "updatedBy",     "updated_by",
    "deletedBy", "deleted_by", "deletedAt",  "deleted_at", "loanMemberName", "loanMemberId", "loanDueAt"};

constexpr std::size_t kCopyRowsMaxStatusLength = 80;
constexpr const char* kCopyRowsPageCountMessage = "Number of Pages must be a whole number from 1 to 100,000.";

std::string copyRowsLowerAscii(std::string text) {
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The first n characters of UTF-8 text (never splits a character).
std::string copyRowsFirstCharacters(const std::string& text, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            if (count == n) return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

std::string copyRowsValueText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// A whole number with an optional sign; "0x" reads hexadecimal. None when it does not parse or
// lies far outside any page count.
std::optional<long long> parseWholeNumber(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) return std::nullopt;
    long long result = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        result = result * base + digit;
        // Anything this large is refused anyway; stop before it could overflow.
        if (result > 1'000'000'000LL) result = 1'000'000'000LL;
    }
    return negative ? -result : result;
}

Json copyRowsNormalizePageCount(const Json& value) {
    if (value.is_null()) return Json();
    const auto text = trimmedText(copyRowsValueText(value));
    if (text.empty()) return Json();
    if (value.is_string() || value.is_number_integer()) {
        const auto number = parseWholeNumber(text);
        if (number && *number >= 1 && *number <= 100'000) return *number;
    }
    throw FormatError(kCopyRowsPageCountMessage);
}

bool copyRowsIsDigit(char c) { return c >= '0' && c <= '9'; }

bool copyRowsBeginsWithIsoDate(const std::string& text) {
    if (text.size() < 10) return false;
    for (int i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : !copyRowsIsDigit(text[i])) return false;
    }
    return true;
}

// A column value: the text trimmed, NULL when empty.
Json copyRowsColumnText(const Json& row, const char* key) {
    if (auto text = nullableText(row, key)) return *text;
    return Json();
}

Json copyRowsTextOrNull(const Json& value) {
    if (value.is_null()) return Json();
    return copyRowsValueText(value);
}

}  // namespace

bool isCirculationWord(const std::string& text) {
    const auto folded = copyRowsLowerAscii(trimmedText(text));
    return std::find(kCirculationWords.begin(), kCirculationWords.end(), folded) != kCirculationWords.end();
}

std::string normalizeCopyInventoryStatus(const Json& value) {
    auto text = nullableText(value).value_or("Available");
    // Every letter, not only ASCII: a status typed in capitals is the same status.
    const std::string status = toLowerUnicode(text);
    if (isCirculationWord(status) || status == "active" || status == "open") {
        throw refusalError(RefusalCode::copy_status_is_circulation_state);
    }
    return copyRowsFirstCharacters(status, kCopyRowsMaxStatusLength);
}

bool isDateOnlyMetadataKey(const std::string& key) {
    const auto folded = normalizedKey(key);
    return folded.size() >= 4 && folded.compare(folded.size() - 4, 4, "date") == 0;
}

Json normalizeDateOnlyMetadataValue(const std::string& key, const Json& value) {
    if (!isDateOnlyMetadataKey(key) || !value.is_string()) return value;
    const auto text = trimmedText(value.get<std::string>());
    if (copyRowsBeginsWithIsoDate(text)) return text.substr(0, 10);
    return value;
}

Json normalizeCollectionMetadataValue(const std::string& key, const Json& value) {
    const auto folded = normalizedKey(key);
    if (folded == "numberofpages" || folded == "pagecount") return copyRowsNormalizePageCount(value);
    return normalizeDateOnlyMetadataValue(key, value);
}

void sanitizeCopyMetadata(Json& metadata) {
    if (!metadata.is_object()) return;
    for (const char* key : kNeverKeptMetadataKeys) metadata.erase(key);
    for (auto& [key, value] : metadata.items()) value = normalizeCollectionMetadataValue(key, value);
}

std::optional<std::string> copyMetadataLendingRestriction(const Json& metadata) {
    for (const char* key : {"lendingRestriction", "lending_restriction", "lendingrestriction"}) {
        if (auto text = nullableText(metadata, key)) return text;
    }
    return std::nullopt;
}

Json serializeCopyRow(const Json& copiesRow) {
    Json row = mapFromJson(member(copiesRow, "copy_metadata_json"));
    const Json id = copyRowsTextOrNull(member(copiesRow, "id"));
    row["copyId"] = id;
    const auto uuid = copyRowsTextOrNull(member(copiesRow, "copy_uuid"));
    row["copyUuid"] = (uuid.is_string() && !uuid.get<std::string>().empty()) ? uuid : id;
    row["libraryId"] = copyRowsTextOrNull(member(copiesRow, "library_id"));
    const std::array<std::pair<const char*, const char*>, 5> identifiers = {{{"accessionNumber", "accession_number"},
                                                                            {"barcode", "barcode"},
                                                                            {"qrCode", "qr_code"},
                                                                            {"rfidUid", "rfid_uid"},
                                                                            {"shelfLocation", "shelf_location"}}};
    for (const auto& [key, column] : identifiers) {
        if (member(row, key).is_null()) row[key] = copyRowsTextOrNull(member(copiesRow, column));
    }
    if (auto status = nullableText(copiesRow, "status")) {
        row["status"] = *status;
    } else {
        row["status"] = member(row, "status");
    }
    const auto restriction = copyMetadataLendingRestriction(row);
    row["lendingRestriction"] = restriction ? Json(*restriction) : Json();
    row["createdAt"] = member(copiesRow, "created_at");
    row["updatedAt"] = member(copiesRow, "updated_at");
    return row;
}

Json writeCopyRow(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                  const std::string& libraryCatalogId, const Json& copyRow,
                  const std::optional<Json>& previousRow, const std::optional<std::string>& batchId,
                  const std::string& batchType, const std::optional<std::string>& actorId) {
    const auto now = utcNow();
    const auto actor = actorOrLocal(executor, actorId);
    const Json* previous = (previousRow && previousRow->is_object()) ? &*previousRow : nullptr;

    Json row = copyRow.is_object() ? copyRow : Json::object();
    // A backstop: every save checks its rows before it begins.
    requireCopyRowBounds(row);
    row["status"] = normalizeCopyInventoryStatus(member(row, "status"));

    // A key sent as null removes the stored value; a key not sent keeps it.
    Json metadata = previous ? mapFromJson(member(*previous, "copy_metadata_json")) : Json::object();
    for (const auto& [key, value] : row.items()) metadata[key] = value;
    Json cleaned = Json::object();
    for (const auto& [key, value] : metadata.items()) {
        if (!value.is_null()) cleaned[key] = value;
    }
    sanitizeCopyMetadata(cleaned);

    std::string id;
    std::string copyUuid;
    if (previous) id = copyRowsValueText(member(*previous, "id"));
    if (id.empty()) id = nullableText(row, "copyId").value_or(newId());
    if (previous) copyUuid = copyRowsValueText(member(*previous, "copy_uuid"));
    if (copyUuid.empty()) copyUuid = nullableText(row, "copyUuid").value_or(newId());

    const Json previousCreatedAt = previous ? member(*previous, "created_at") : Json();
    const Json previousCreatedBy = previous ? member(*previous, "created_by") : Json();
    const Json actorValue = actor.empty() ? Json() : Json(actor);

    Json written = Json::object();
    written["id"] = id;
    written["copy_uuid"] = copyUuid;
    written["tenant_id"] = tenantId;
    written["library_id"] = libraryId;
    written["library_catalog_id"] = libraryCatalogId;
    written["accession_number"] = copyRowsColumnText(row, "accessionNumber");
    written["barcode"] = copyRowsColumnText(row, "barcode");
    written["qr_code"] = copyRowsColumnText(row, "qrCode");
    written["rfid_uid"] = copyRowsColumnText(row, "rfidUid");
    written["shelf_location"] = copyRowsColumnText(row, "shelfLocation");
    written["status"] = row["status"];
    written["copy_metadata_json"] = cleaned.dump();
    written["created_at"] = previousCreatedAt.is_null() ? Json(now) : copyRowsTextOrNull(previousCreatedAt);
    written["created_by"] = previousCreatedBy.is_null() ? actorValue : copyRowsTextOrNull(previousCreatedBy);
    written["updated_by"] = actorValue;
    written["deleted_by"] = nullptr;
    written["deleted_at"] = nullptr;
    written["updated_at"] = now;

    auto bind = [](const Json& value) -> sqlite::Value {
        if (value.is_null()) return {};
        return value.get<std::string>();
    };
    const sqlite::Params columns = {
        bind(written["copy_uuid"]),     bind(written["tenant_id"]),      bind(written["library_id"]),
        bind(written["library_catalog_id"]), bind(written["accession_number"]), bind(written["barcode"]),
        bind(written["qr_code"]),       bind(written["rfid_uid"]),       bind(written["shelf_location"]),
        bind(written["status"]),        bind(written["copy_metadata_json"]), bind(written["created_at"]),
        bind(written["created_by"]),    bind(written["updated_by"]),     bind(written["updated_at"])};

    CopyEventOptions eventOptions;
    eventOptions.actorId = actor;
    eventOptions.batchId = batchId;
    if (!previous) {
        sqlite::Params params = {id};
        params.insert(params.end(), columns.begin(), columns.end());
        executor.execute(
            "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
            "qr_code, rfid_uid, shelf_location, status, copy_metadata_json, created_at, created_by, updated_by, "
            "updated_at, deleted_by, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL)",
            params);
        recordCopyEvent(executor, "created", written, Json{{"batch_type", batchType}}, copyStateFromData(written),
                        eventOptions);
    } else {
        sqlite::Params params = columns;
        params.push_back(id);
        executor.execute(
            "UPDATE copies SET copy_uuid = ?, tenant_id = ?, library_id = ?, library_catalog_id = ?, "
            "accession_number = ?, barcode = ?, qr_code = ?, rfid_uid = ?, shelf_location = ?, status = ?, "
            "copy_metadata_json = ?, created_at = ?, created_by = ?, updated_by = ?, updated_at = ?, "
            "deleted_by = NULL, deleted_at = NULL WHERE id = ?",
            params);
        const auto before = copyStateFromRow(*previous);
        const auto after = copyStateFromData(written);
        if (const auto eventType = copyEventTypeForStateChange(before, after)) {
            eventOptions.fromValue = before;
            recordCopyEvent(executor, *eventType, written,
                            Json{{"batch_type", batchType}, {"changed_fields", copyStateChangedFields(before, after)}},
                            after, eventOptions);
        }
    }

    SyncCopyIdentifiersOptions syncOptions;
    syncOptions.actorId = actor;
    syncOptions.batchId = batchId;
    syncOptions.batchType = batchType;
    syncOptions.existing = previous;
    syncCopyIdentifiers(executor, written, syncOptions);
    return written;
}

void closeCurrentCopyIdentifiers(sqlite::Connection& executor, const std::string& copyId, const std::string& reason,
                                 const std::optional<std::string>& actorId) {
    const auto now = utcNow();
    const auto actor = actorOrLocal(executor, actorId);
    executor.execute(
        "UPDATE copy_identifiers SET is_current = 0, current_lookup_key = NULL, removed_at = ?, removed_by = ?, "
        "reason = ?, updated_at = ? WHERE copy_id = ? AND is_current = 1",
        {now, actor.empty() ? sqlite::Value() : sqlite::Value(actor), reason, now, copyId});
}

}  // namespace shelvora::collection
