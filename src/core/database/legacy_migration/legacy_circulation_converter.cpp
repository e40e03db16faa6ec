#include "core/database/legacy_migration/legacy_circulation_converter.h"

#include <chrono>
#include <set>
#include <unordered_set>

#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/legacy_migration/legacy_json_writer.h"
#include "core/utils/checked_time.h"

namespace shelvora::legacy_migration {

namespace {

constexpr int kCirculationPageSize = 100;
constexpr int kStaleDays = 365;

Json nullable(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Days since the epoch of a "YYYY-MM-DD" text inside the stored dates' window.
std::optional<std::int64_t> dayNumber(const std::string& date) {
    const auto valid = legacyDate(Json(date));
    const auto day = valid ? checked_time::parseIsoDay(*valid) : std::nullopt;
    const auto days = day ? checked_time::checkedDay(*day) : std::nullopt;
    if (!days) return std::nullopt;
    return days->time_since_epoch().count();
}

// The details of a message about a date column whose value was there but gave no reliable date.
Json unreliableDate(const Json& row, const std::string* column) {
    if (!column || legacyText(row.at(*column)).empty()) return Json::object();
    return legacyDateDetails(*column, row.at(*column));
}

// A loan's or reservation's metadata: the legacy row and the dates' precision. Written as text
// straight from the row: a copy of the whole row per loan cost more than the writing.
std::string circulationMetadataText(const Json& row) {
    std::string text = "{\"legacy\":";
    appendLegacySafeRaw(text, row);
    text += ",\"date_precision\":\"date_only\"}";
    return text;
}

// The keys every loan's and reservation's transaction opens with, in the order its row keeps.
Json circulationTransactionOpening(const std::string& transactionId, const LegacyConversionContext& ctx,
                                   const std::string& copyId, const std::string& libraryCatalogId,
                                   const std::string& memberId) {
    Json row = legacyObjectWithRoom(24);
    legacyPut(row, "id", transactionId);
    legacyPut(row, "circulation_transaction_uuid", transactionId);
    legacyPut(row, "tenant_id", ctx.tenantId);
    legacyPut(row, "library_id", ctx.libraryId);
    legacyPut(row, "copy_id", copyId);
    legacyPut(row, "copy_uuid", copyId);
    legacyPut(row, "library_catalog_id", libraryCatalogId);
    legacyPut(row, "member_id", memberId);
    return row;
}

// The keys every circulation event of a loan or reservation opens with, in the order its row keeps.
Json circulationEventOpening(const std::string& eventId, const LegacyConversionContext& ctx,
                             const std::string& transactionId, const std::string& copyId,
                             const std::string& libraryCatalogId, const std::string& memberId) {
    Json row = legacyObjectWithRoom(24);
    legacyPut(row, "id", eventId);
    legacyPut(row, "event_uuid", eventId);
    legacyPut(row, "tenant_id", ctx.tenantId);
    legacyPut(row, "library_id", ctx.libraryId);
    legacyPut(row, "root_transaction_id", transactionId);
    legacyPut(row, "transaction_id", transactionId);
    legacyPut(row, "copy_id", copyId);
    legacyPut(row, "copy_uuid", copyId);
    legacyPut(row, "library_catalog_id", libraryCatalogId);
    legacyPut(row, "member_id", memberId);
    return row;
}

}  // namespace

LegacyCirculationConverter::LegacyCirculationConverter(LegacyConversionContext& context,
                                                       const LegacyKeyedIds& memberIndex,
                                                       const LegacyCollectionResult& collection,
                                                       std::function<void(const LegacyMigrationProgress&)> progress)
    : _context(context), _memberIndex(memberIndex), _collection(collection), _progress(std::move(progress)) {}

bool LegacyCirculationConverter::legacyFlag(const Json& value) {
    static const std::set<std::string> set{"true", "1", "yes", "y"};
    return set.count(legacyLookupKey(value)) > 0;
}

std::map<std::string, std::int64_t> LegacyCirculationConverter::latestIssueRows(const std::string& accessionColumn) {
    // One read of two columns; the key is the catalogue store's, so the test agrees with copy linking.
    std::map<std::string, std::int64_t> latest;
    auto statement = _context.database.prepare("SELECT rowid AS latest_rowid, " + quoteIdentifier(accessionColumn) +
                                               " AS accession FROM \"issuedItem\"");
    while (statement.step()) {
        const std::string key = collection::normalizeCopyIdentifier(legacyText(legacyCellJson(statement, 1)));
        const std::int64_t rowid = legacyInt(legacyCellJson(statement, 0));
        auto& held = latest[key];
        if (rowid > held) held = rowid;
    }
    return latest;
}

void LegacyCirculationConverter::skip(const std::string& table, const std::string& rowKey, const std::string& code,
                                      const std::string& text, const Json& metadata, const Json& details) {
    _context.bundle.addMessage(legacyMessageRow(_context.session, code, text, details, rowKey, table));
    _context.addMapping(table, rowKey, "circulation_transactions", "", metadata, "skipped");
}

void LegacyCirculationConverter::convertIssues() {
    auto& ctx = _context;
    if (!ctx.session.hasTable("issuedItem")) return;
    const std::string accessionColumn = ctx.session.hasColumn("issuedItem", "itemAccn") ? "itemAccn" : "itemAccession";
    const auto latest = latestIssueRows(accessionColumn);
    const auto todayNumber = dayNumber(ctx.today);
    const auto counted = ctx.session.counts.find("issuedItem");
    const std::int64_t total = counted == ctx.session.counts.end() ? 0 : counted->second;
    std::unordered_set<std::string> claimedCopies;
    const auto warn = [&](const std::string& rowKey, const char* code, const char* text,
                          const Json& details = Json::object()) {
        ctx.bundle.addMessage(legacyMessageRow(ctx.session, code, text, details, rowKey, std::string("issuedItem")));
    };
    static const std::vector<std::string> kIssueColumn{"issueDate"};
    static const std::vector<std::string> kDueColumns{"expectedReturnDate", "dueDate"};
    static const std::vector<std::string> kReturnColumn{"returnDate"};
    const auto startOf = [&](const std::optional<std::string>& date) -> Json {
        return date ? nullable(legacyDayTime(Json(*date), ctx.zoneId, false)) : Json(nullptr);
    };
    const auto endOf = [&](const std::optional<std::string>& date) -> Json {
        return date ? nullable(legacyDayTime(Json(*date), ctx.zoneId, true)) : Json(nullptr);
    };

    const std::string eventMetadata = Json{{"legacy_source", "issuedItem"}, {"date_precision", "date_only"}}.dump();

    LegacyPagedReader rows = ctx.pages("issuedItem", kCirculationPageSize);
    std::int64_t done = 0;
    while (auto found = rows.next()) {
        const Json& row = *found;
        const std::string rowKey = legacyRowKey(row);
        const std::string* memberId = _memberIndex.find(legacyLookupKey(row.value("brrId", Json())));
        const std::string accessionKey =
            collection::normalizeCopyIdentifier(legacyText(legacyFirstPresent(row, {"itemAccn", "itemAccession"})));
        const auto place = _collection.accessionCopies.find(accessionKey);
        if (!memberId || !place) {
            skip("issuedItem", rowKey, "legacy_circulation_relationship_missing",
                 "A circulation row could not be linked safely and was not activated.", Json::object());
            continue;
        }
        const std::string* copyId = &place->copyId;
        const auto issueDate = legacyDate(row.value("issueDate", Json()));
        if (!issueDate) {
            skip("issuedItem", rowKey, "legacy_circulation_issue_date_invalid",
                 "A circulation row has no reliable issue date and was preserved for manual review.",
                 Json{{"legacy", legacySafeRaw(row)}}, unreliableDate(row, legacyFirstPresentColumn(row, kIssueColumn)));
            continue;
        }
        const std::string* dueColumn = legacyFirstPresentColumn(row, kDueColumns);
        const auto dueDate = legacyDate(dueColumn ? row.at(*dueColumn) : Json(nullptr));
        const bool returned = legacyFlag(row.value("itemReturned", Json()));
        const auto returnDate = returned ? legacyDate(row.value("returnDate", Json())) : std::nullopt;
        const auto renewDate = legacyDate(legacyFirstPresent(row, {"reissuedDate", "renewDate"}));
        const auto latestRow = latest.find(collection::normalizeCopyIdentifier(
            legacyText(row.value(accessionColumn, Json()))));
        const bool isLatest = latestRow != latest.end() && latestRow->second == legacyInt(row.value(kLegacyRowIdColumn, Json()));
        const bool active = !returned && dueDate && isLatest && !claimedCopies.count(*copyId);
        if (active) claimedCopies.insert(*copyId);

        if (!returned && !dueDate)
            warn(rowKey, "legacy_active_loan_due_date_invalid",
                 "A candidate active loan has no reliable due date and was preserved as historical rather than activated.",
                 unreliableDate(row, dueColumn));
        if (!returned && dueDate && todayNumber && *todayNumber - *dayNumber(*dueDate) > kStaleDays)
            warn(rowKey, "legacy_active_loan_stale",
                 "A candidate active loan is more than one year overdue and should be reviewed after migration.");
        if (returned && !returnDate)
            warn(rowKey, "legacy_return_date_missing",
                 "A returned circulation row has no reliable return date; its returned state was preserved without "
                 "inventing a date.",
                 unreliableDate(row, legacyFirstPresentColumn(row, kReturnColumn)));

        const std::string transactionId = ctx.id("circulation", rowKey);
        const std::string& libraryCatalogId = place->libraryCatalogId;
        const Json openedAt = startOf(issueDate);
        Json transaction = circulationTransactionOpening(transactionId, ctx, *copyId, libraryCatalogId, *memberId);
        legacyPut(transaction, "transaction_type", renewDate ? "renewal" : "issue");
        legacyPut(transaction, "status", active ? "issued" : returned ? "returned" : "historical");
        transaction["active_copy_lookup_key"] =
            active ? Json(ctx.tenantId + ":" + ctx.libraryId + ":" + *copyId) : Json(nullptr);
        legacyPut(transaction, "opened_at", openedAt);
        legacyPut(transaction, "due_at", endOf(dueDate));
        legacyPut(transaction, "closed_at", active ? Json(nullptr) : startOf(returnDate));
        legacyPut(transaction, "metadata_json", circulationMetadataText(row));
        legacyPut(transaction, "created_by", ctx.actingUserId);
        legacyPut(transaction, "updated_by", ctx.actingUserId);
        legacyPut(transaction, "created_at", openedAt);
        legacyPut(transaction, "updated_at", ctx.timestamp);
        ctx.bundle.addRow("circulation_transactions", std::move(transaction));

        const auto event = [&](const std::string& type, const Json& occurredAt, const Json& dueBefore,
                               const Json& dueAfter) {
            const std::string eventId = ctx.id("circulation-event-" + type, rowKey);
            Json row2 = circulationEventOpening(eventId, ctx, transactionId, *copyId, libraryCatalogId, *memberId);
            legacyPut(row2, "event_type", type);
            legacyPut(row2, "status", active ? "active" : "completed");
            legacyPut(row2, "occurred_at", occurredAt);
            legacyPut(row2, "due_before", dueBefore);
            legacyPut(row2, "due_after", dueAfter);
            legacyPut(row2, "metadata_json", eventMetadata);
            legacyPut(row2, "performed_by", ctx.actingUserId);
            legacyPut(row2, "source", "legacy_migration");
            legacyPut(row2, "legacy_event_key", ctx.session.sourceFingerprint + ":issuedItem:" + rowKey + ":" + type);
            legacyPut(row2, "created_at", occurredAt);
            legacyPut(row2, "updated_at", ctx.timestamp);
            ctx.bundle.addRow("circulation_events", std::move(row2));
        };
        event("issue", openedAt, nullptr, endOf(dueDate));
        if (renewDate)
            event("renew", startOf(renewDate), endOf(legacyDate(row.value("previousReturnDate", Json()))), endOf(dueDate));
        if (returnDate) event("return", startOf(returnDate), endOf(dueDate), nullptr);
        ctx.addMapping("issuedItem", rowKey, "circulation_transactions", transactionId);

        ++done;
        if (_progress && (done % kCirculationPageSize == 0 || done == total))
            _progress({"circulation", done, total, "Preparing issue, renewal, and return history"});
    }
}

void LegacyCirculationConverter::convertReservations() {
    auto& ctx = _context;
    static const std::set<std::string> open{"", "active", "reserved", "pending", "ready"};
    LegacyPagedReader rows = ctx.pages("reservationList", kCirculationPageSize);
    while (auto found = rows.next()) {
        const Json& row = *found;
        const std::string rowKey = legacyRowKey(row);
        const std::string* memberId = _memberIndex.find(legacyLookupKey(row.value("brrId", Json())));
        const auto place = _collection.accessionCopies.find(
            collection::normalizeCopyIdentifier(legacyText(legacyFirstPresent(row, {"itemAccn", "itemAccession"}))));
        if (!memberId || !place) {
            skip("reservationList", rowKey, "legacy_reservation_relationship_missing",
                 "A reservation could not be linked safely and remains in the migration report.", Json::object());
            continue;
        }
        const std::string* copyId = &place->copyId;
        static const std::vector<std::string> kPlacedColumns{"reserveDate", "reservationDate", "entryDate"};
        const std::string* placedColumn = legacyFirstPresentColumn(row, kPlacedColumns);
        const auto placed = legacyDate(placedColumn ? row.at(*placedColumn) : Json(nullptr));
        if (!placed) {
            skip("reservationList", rowKey, "legacy_reservation_date_invalid",
                 "A reservation has no reliable placement date and was preserved for manual review.",
                 Json{{"legacy", legacySafeRaw(row)}}, unreliableDate(row, placedColumn));
            continue;
        }
        const std::string status = legacyLookupKey(row.value("status", Json()));
        const bool isOpen = open.count(status) > 0;
        const Json placedAt = nullable(legacyDayTime(Json(*placed), ctx.zoneId, false));
        const std::string& libraryCatalogId = place->libraryCatalogId;
        const std::string transactionId = ctx.id("reservation", rowKey);

        Json transaction = circulationTransactionOpening(transactionId, ctx, *copyId, libraryCatalogId, *memberId);
        legacyPut(transaction, "transaction_type", "reservation");
        legacyPut(transaction, "status", isOpen ? "reserved" : status);
        legacyPut(transaction, "active_copy_lookup_key", nullptr);
        legacyPut(transaction, "opened_at", placedAt);
        legacyPut(transaction, "closed_at", isOpen ? Json(nullptr) : placedAt);
        legacyPut(transaction, "metadata_json", circulationMetadataText(row));
        legacyPut(transaction, "created_by", ctx.actingUserId);
        legacyPut(transaction, "updated_by", ctx.actingUserId);
        legacyPut(transaction, "created_at", placedAt);
        legacyPut(transaction, "updated_at", ctx.timestamp);
        ctx.bundle.addRow("circulation_transactions", std::move(transaction));

        const std::string eventId = ctx.id("reservation-event", rowKey);
        Json event = circulationEventOpening(eventId, ctx, transactionId, *copyId, libraryCatalogId, *memberId);
        legacyPut(event, "event_type", "reserve");
        legacyPut(event, "status", isOpen ? "active" : status);
        legacyPut(event, "occurred_at", placedAt);
        legacyPut(event, "metadata_json", Json{{"legacy_source", "reservationList"}}.dump());
        legacyPut(event, "performed_by", ctx.actingUserId);
        legacyPut(event, "source", "legacy_migration");
        legacyPut(event, "legacy_event_key", ctx.session.sourceFingerprint + ":reservationList:" + rowKey + ":reserve");
        legacyPut(event, "created_at", placedAt);
        legacyPut(event, "updated_at", ctx.timestamp);
        ctx.bundle.addRow("circulation_events", std::move(event));
        ctx.addMapping("reservationList", rowKey, "circulation_transactions", transactionId);
    }
}

}  // namespace shelvora::legacy_migration
