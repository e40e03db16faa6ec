#include "core/database/sqlite/modules/accounts/account_access.h"

#include <vector>

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/accounts/account_values.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::accounts {

std::string organizationOf(const SqliteDatabase& database, sqlite::Connection& db, std::string_view requested) {
    const std::string named = trim(requested);
    if (const auto session = database.currentActorTenantId()) {
        if (!named.empty() && named != *session) throw refusalError(RefusalCode::role_forbidden);
        return *session;
    }
    if (!named.empty()) return named;
    return resolveLocalTenantId(db, std::nullopt,
                                {"account_invoices", "account_donations", "account_expenses", "account_transactions"});
}

std::string sessionActor(const SqliteDatabase& database) {
    const auto actor = database.currentActorId();
    if (!actor || isBlank(*actor)) throw refusalError(RefusalCode::responsible_staff_required);
    return trim(*actor);
}

LedgerScope openScope(SqliteDatabase& database, sqlite::Connection& db, const Clock& clock, std::string_view tenant,
                      bool actorRequired) {
    const auto instant = clock.now();
    std::string actor = actorRequired ? sessionActor(database) : trim(database.currentActorId().value_or(""));
    return LedgerScope{database, db, organizationOf(database, db, tenant), std::move(actor),
                       formatUtcIsoTime(instant), toEpochMilliseconds(instant)};
}

void requireAccountLibrary(const SqliteDatabase& database, const std::optional<std::string>& libraryId) {
    if (database.currentActorHasFullAccess() || !database.currentActorLibraryIds()) return;
    const std::string library = trim(libraryId.value_or(""));
    if (library.empty()) throw refusalError(RefusalCode::account_library_inaccessible);
    database.requireCurrentActorLibraryAccess({library});
}

void requireAccountMember(const LedgerScope& scope, const std::optional<std::string>& memberId) {
    if (!memberId || isBlank(*memberId)) return;
    std::string sql = "SELECT 1 FROM members m WHERE m.tenant_id = ? AND m.id = ?";
    sqlite::Params params{scope.tenant, *memberId};
    const auto libraries = scope.database.currentActorLibraryIds();
    if (!scope.database.currentActorHasFullAccess() && libraries) {
        std::string marks;
        for (const auto& library : *libraries) {
            marks += marks.empty() ? "?" : ", ?";
            params.emplace_back(library);
        }
        // An actor without libraries matches no member.
        sql += " AND EXISTS (SELECT 1 FROM member_libraries ml WHERE ml.member_id = m.id AND ml.tenant_id = m.tenant_id "
               "AND ml.library_id IN (" + (marks.empty() ? std::string("NULL") : marks) + "))";
    }
    if (!scope.db.queryOne(sql + " LIMIT 1", params)) throw refusalError(RefusalCode::member_not_found);
}

std::string_view recordTable(std::string_view recordType) {
    if (recordType == "invoice") return "account_invoices";
    if (recordType == "donation") return "account_donations";
    if (recordType == "expense") return "account_expenses";
    refuseArgument("recordType", "Unsupported account record type", recordType);
}

}  // namespace shelvora::accounts
