#include "core/database/sqlite/modules/collection_items/circulation_records.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_formatter.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"
#include "core/domain/circulation/circulation_amounts.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

using TimePoint = std::chrono::system_clock::time_point;

constexpr const char* kCirculationReservedMetadataKeys[] = {
    "tenant_id", "library_id", "copy_id", "copy_uuid", "active_copy_lookup_key", "created_by", "updated_by"};

constexpr const char* kCirculationSerializedColumns[] = {
    "id",         "circulation_transaction_uuid", "tenant_id", "library_id", "copy_id", "copy_uuid",
    "library_catalog_id", "member_id", "transaction_type", "status", "opened_at", "due_at",
    "closed_at",  "metadata_json", "created_at", "updated_at"};

std::unique_ptr<icu::TimeZone> circulationZone(sqlite::Connection& executor) {
    auto zone = zone_time::createZone(organizationTimeZoneId(executor));
    if (!zone) zone = zone_time::createZone("UTC");
    return zone;
}

Json circulationText(const Json& row, const char* key) {
    const auto& value = member(row, key);
    if (value.is_null()) return nullptr;
    if (value.is_string()) return value;
    return scalarText(value);
}

}  // namespace

std::string circulationTimeText(TimePoint time) {
    // The store's "never" is written back as it was read, not as the clock's last day in 2262.
    if (time == TimePoint::max()) return "9999-12-31T23:59:59.999Z";
    const auto millis = std::chrono::time_point_cast<std::chrono::milliseconds>(time);
    const auto days = std::chrono::floor<std::chrono::days>(millis);
    const std::chrono::year_month_day ymd{days};
    const std::chrono::hh_mm_ss<std::chrono::milliseconds> clock{millis - days};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return buffer;
}

TimePoint circulationClockNow(const SqliteDatabase& database) {
    return database.clock().now();
}

std::string circulationNow(const SqliteDatabase& database) { return circulationTimeText(circulationClockNow(database)); }

std::optional<TimePoint> parseCirculationTime(sqlite::Connection& executor, std::string_view raw) {
    const auto reading = DateFormatter::readIsoWallClock(raw);
    if (!reading) return std::nullopt;
    // The store's "never" (a due date on 9999-12-31): the latest instant, whatever the zone.
    if (reading->wallClock == TimePoint::max()) return TimePoint::max();
    if (reading->offset) return reading->wallClock - *reading->offset;
    // Without a zone designator the time is a wall clock of the organization's zone.
    try {
        const auto instant = zone_time::instantOfWallClock(
            *circulationZone(executor), std::chrono::floor<std::chrono::microseconds>(reading->wallClock));
        return TimePoint(std::chrono::duration_cast<TimePoint::duration>(instant.time_since_epoch()));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

TimePoint organizationEndOfDay(sqlite::Connection& executor, TimePoint instant) {
    const auto day = organizationDayAt(executor, instant);
    const std::chrono::year_month_day ymd{std::chrono::year{day.year}, std::chrono::month{static_cast<unsigned>(day.month)},
                                          std::chrono::day{static_cast<unsigned>(day.day)}};
    const date_pattern::Moment wall{std::chrono::sys_days{ymd}.time_since_epoch() + std::chrono::hours(23) +
                                    std::chrono::minutes(59) + std::chrono::seconds(59)};
    const auto moment = zone_time::instantOfWallClock(*circulationZone(executor), wall);
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(moment.time_since_epoch()));
}

std::string circulationWord(const Json& value, const char* fallback) {
    const std::string text = toLowerAscii(trim(scalarText(value)));
    if (text.empty()) return fallback;
    std::string word;
    bool inRun = false;
    for (const char c : text) {
        if (isAsciiSpace(c) || c == '-') {
            if (!inRun) word.push_back('_');
            inRun = true;
        } else {
            word.push_back(c);
            inRun = false;
        }
    }
    return word;
}

std::optional<long long> circulationInteger(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (!value.is_string()) return std::nullopt;
    const std::string text = trim(value.get<std::string>());
    std::size_t pos = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) pos = 1;
    if (pos >= text.size() || text.size() - pos > 18) return std::nullopt;
    for (std::size_t i = pos; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    }
    return std::stoll(text);
}

long long circulationIntegerOr(const Json& value, long long fallback) {
    return circulationInteger(value).value_or(fallback);
}

std::chrono::system_clock::time_point circulationDaysAfter(std::chrono::system_clock::time_point from, long long days) {
    const auto& range = field_bounds::countRange(field_bounds::CountKind::LoanDays);
    return from + std::chrono::hours(24 * std::clamp(days, range.minimum, range.maximum));
}

long long circulationMinorUnits(const Json& value) { return circulation_amounts::minorUnitsOr0(value); }

Json circulationMajorUnits(long long minor) {
    if (minor % 100 == 0) return minor / 100;
    return circulation_amounts::majorUnitsJson(minor);
}

std::optional<std::string> circulationJsonText(const Json& map) {
    if (!map.is_object() || map.empty()) return std::nullopt;
    return map.dump();
}

const std::string& circulationTransactionSelectColumns() {
    static const std::string columns = [] {
        std::string text;
        for (const char* column : kCirculationSerializedColumns) {
            if (!text.empty()) text += ", ";
            text += column;
        }
        return text;
    }();
    return columns;
}

Json serializeCirculationTransaction(const Json& row) {
    Json result = Json::object();
    result["id"] = circulationText(row, "id");
    const auto uuid = circulationText(row, "circulation_transaction_uuid");
    result["uuid"] = uuid.is_null() ? circulationText(row, "id") : uuid;
    result["tenantId"] = circulationText(row, "tenant_id");
    result["libraryId"] = circulationText(row, "library_id");
    result["copyId"] = circulationText(row, "copy_id");
    result["copyUuid"] = circulationText(row, "copy_uuid");
    result["libraryCatalogId"] = circulationText(row, "library_catalog_id");
    result["memberId"] = circulationText(row, "member_id");
    result["transactionType"] = circulationText(row, "transaction_type");
    result["status"] = circulationText(row, "status");
    result["openedAt"] = circulationText(row, "opened_at");
    result["dueAt"] = circulationText(row, "due_at");
    result["closedAt"] = circulationText(row, "closed_at");
    result["metadata"] = mapFromJson(member(row, "metadata_json"));
    result["createdAt"] = circulationText(row, "created_at");
    result["updatedAt"] = circulationText(row, "updated_at");
    return result;
}

Json circulationMetadata(const Json& map) {
    Json result = map.is_object() ? map : Json::object();
    for (const char* key : kCirculationReservedMetadataKeys) result.erase(key);
    return result;
}

Json mergeCirculationMetadata(const Json& row, const Json& extra) {
    Json merged = mapFromJson(member(row, "metadata_json"));
    const Json laid = circulationMetadata(extra);
    for (const auto& [key, value] : laid.items()) merged[key] = value;
    return merged;
}

std::string activeCirculationLookupKey(const Json& row) {
    const auto& copyId = member(row, "copy_id");
    return scalarText(member(row, "tenant_id")) + ":" + scalarText(member(row, "library_id")) + ":" +
           scalarText(copyId.is_null() ? member(row, "id") : copyId);
}

std::string circulationRootTransactionId(const Json& row) {
    const Json metadata = mapFromJson(member(row, "metadata_json"));
    if (auto root = nullableText(metadata, "root_transaction_id")) return *root;
    if (auto from = nullableText(metadata, "renewed_from_transaction_id")) return *from;
    return scalarText(member(row, "id"));
}

std::string circulationCurrencyCode(sqlite::Connection& executor, const std::string& tenantId) {
    std::optional<sqlite::Row> row;
    try {
        // Asked at every scan: kept until the next write.
        row = executor.queryOneUntilWrite(
            "SELECT currency_code FROM library_info WHERE organization_id = ? UNION ALL SELECT * FROM (SELECT "
            "currency_code FROM library_info ORDER BY rowid LIMIT 1) LIMIT 1",
            {tenantId});
    } catch (const sqlite::TransactionAbortedError&) {
        throw;
    } catch (const sqlite::SqliteError&) {
        // An older profile table without these columns has no currency.
    }
    const auto code = row ? nullableText(*row, "currency_code") : std::nullopt;
    return code ? toUpperAscii(*code) : "USD";
}

bool isActiveCirculationConstraintError(const std::exception& error) {
    const std::string_view text = error.what();
    if (text.find("idx_circulation_transactions_active_copy_unique") != std::string_view::npos) return true;
    if (text.find("circulation_transactions_active_copy_unique") != std::string_view::npos) return true;
    return text.find("circulation_transactions") != std::string_view::npos &&
           text.find("UNIQUE constraint failed") != std::string_view::npos;
}

void assertCirculationTransactionType(const Json& row, const std::vector<std::string>& allowedTypes,
                                      const std::string& message) {
    const std::string type = toLowerAscii(trim(memberText(row, "transaction_type")));
    for (const auto& allowed : allowedTypes) {
        if (type == allowed) return;
    }
    throw StateError(message);
}

Json activeCirculationTransactionForMutation(sqlite::Connection& executor, const std::string& tenantId,
                                             const std::string& transactionRef) {
    const std::string ref = trim(transactionRef);
    if (ref.empty()) throw refusalError(RefusalCode::circulation_transaction_not_found);
    // Two probes so that each is served by its own unique index.
    for (const char* column : {"id", "circulation_transaction_uuid"}) {
        const auto row = executor.queryOne("SELECT " + circulationTransactionSelectColumns() +
                                               " FROM circulation_transactions WHERE " + column +
                                               " = ? AND tenant_id = ? AND closed_at IS NULL AND " +
                                               loanStatusOpen() + " LIMIT 1",
                                           {ref, tenantId});
        if (row) return *row;
    }
    throw refusalError(RefusalCode::circulation_transaction_not_found);
}

Json copyForCirculation(const SqliteDatabase& database, sqlite::Connection& executor, const std::string& tenantId,
                        const std::string& copyRef, const std::string& libraryId) {
    const std::string ref = trim(copyRef);
    if (ref.empty()) throw refusalError(RefusalCode::copy_not_found);
    const std::string library = trim(libraryId);
    const std::string head = "SELECT " + copyMutationSelectColumns("cp") +
                             ", lc.catalog_id, lc.material_type_key FROM copies cp JOIN library_catalogs lc "
                             "ON lc.id = cp.library_catalog_id WHERE cp.tenant_id = ? AND lc.tenant_id = ? "
                             "AND cp.deleted_at IS NULL AND lc.deleted_at IS NULL";
    const std::string scope = library.empty() ? std::string() : " AND cp.library_id = ?";
    auto params = [&]() {
        sqlite::Params p{tenantId, tenantId};
        if (!library.empty()) p.emplace_back(library);
        p.emplace_back(ref);
        return p;
    };
    // Identity first; each alternative is its own indexed probe.
    auto found = executor.queryOne(head + scope + " AND cp.id = ? LIMIT 1", params());
    if (!found) found = executor.queryOne(head + scope + " AND cp.copy_uuid = ? LIMIT 1", params());
    if (found) {
        database.requireCurrentActorLibraryAccess({memberText(*found, "library_id")});
        return *found;
    }
    // Without a library the identifier indexes (organization, library, identifier) are probed
    // for each library of the organization, then for copies of libraries the table does not list.
    std::vector<std::string> scopes;
    std::vector<sqlite::Params> scopeParams;
    if (library.empty()) {
        scopes.push_back(" AND cp.library_id IN (SELECT id FROM libraries WHERE tenant_id = ?)");
        scopes.push_back(" AND cp.library_id NOT IN (SELECT id FROM libraries WHERE tenant_id = ?)");
        scopeParams.assign(2, sqlite::Params{tenantId, tenantId, tenantId});
    } else {
        scopes.push_back(scope);
        scopeParams.push_back(sqlite::Params{tenantId, tenantId, library});
    }
    std::vector<sqlite::Row> rows;
    for (std::size_t s = 0; s < scopes.size() && (s == 0 || rows.empty()); ++s) {
        for (const char* column : {"accession_number", "barcode", "qr_code", "rfid_uid"}) {
            auto p = scopeParams[s];
            p.emplace_back(ref);
            for (auto& row : executor.query(head + scopes[s] + " AND cp." + column + " = ? LIMIT 2", p)) {
                const bool seen = std::any_of(rows.begin(), rows.end(),
                                              [&](const sqlite::Row& r) { return r["id"] == row["id"]; });
                if (!seen) rows.push_back(std::move(row));
            }
            if (rows.size() >= 2) break;
        }
    }
    if (rows.empty()) throw refusalError(RefusalCode::copy_not_found);
    database.requireCurrentActorLibraryAccess({memberText(rows.front(), "library_id")});
    if (rows.size() > 1) {
        throw refusalError(RefusalCode::copy_identifier_ambiguous);
    }
    return rows.front();
}

Json circulationMemberForPolicy(sqlite::Connection& executor, const std::string& tenantId,
                                const std::string& memberId) {
    const auto row = executor.queryOne("SELECT * FROM members WHERE tenant_id = ? AND id = ? LIMIT 1",
                                       {tenantId, trim(memberId)});
    if (!row) throw StateError(kMemberNotAvailableMessage);
    return *row;
}

CirculationMemberLibraries circulationMemberLibraries(sqlite::Connection& executor, const std::string& tenantId,
                                                      const std::string& memberRef) {
    CirculationMemberLibraries found{trim(memberRef), {}};
    if (found.memberId.empty()) throw refusalError(RefusalCode::member_required);
    if (!executor.queryOne("SELECT 1 FROM members WHERE tenant_id = ? AND id = ? LIMIT 1",
                           {tenantId, found.memberId})) {
        throw refusalError(RefusalCode::member_lookup_not_found);
    }
    for (const auto& row :
         executor.query("SELECT library_id FROM member_libraries WHERE member_id = ?", {found.memberId})) {
        found.libraryIds.push_back(memberText(row, "library_id"));
    }
    return found;
}

const std::string& memberAvailableInLibrary(const CirculationMemberLibraries& member, const std::string& libraryId) {
    if (member.libraryIds.empty()) return member.memberId;
    for (const auto& id : member.libraryIds) {
        if (id == libraryId) return member.memberId;
    }
    throw refusalError(RefusalCode::member_unavailable_for_library);
}

std::string validatedCirculationMemberId(sqlite::Connection& executor, const std::string& tenantId,
                                         const std::string& copyLibraryId, const std::string& memberRef) {
    return memberAvailableInLibrary(circulationMemberLibraries(executor, tenantId, memberRef), copyLibraryId);
}

}  // namespace shelvora::collection
