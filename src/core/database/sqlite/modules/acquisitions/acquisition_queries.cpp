#include "core/database/sqlite/modules/acquisitions/acquisition_queries.h"

#include "core/database/sqlite/modules/acquisitions/acquisition_presentation.h"
#include "core/utils/text.h"

namespace shelvora::acquisitions {

std::string acqPrefixPattern(const std::string& search) {
    std::string pattern;
    pattern.reserve(search.size() + 2);
    for (const char c : search) {
        if (c == '!' || c == '%' || c == '_') pattern += '!';
        pattern += c;
    }
    return pattern + '%';
}

namespace {

long long listNumber(const Json& value, long long fallback, long long max) {
    return value.is_null() ? fallback : acqInt(value, 1, max);
}

}  // namespace

Json acqQueryList(sqlite::Connection& db, const std::string& resource, const Json& query, const AcqScope& scope,
                  bool viewAccounts) {
    const long long page = listNumber(acqMember(query, "page"), 1, 10'000'000);
    const long long perPage = listNumber(acqMember(query, "per_page"), 25, 100);
    const std::string search = acqText(acqMember(query, "search"), 120);
    const std::string status = acqText(acqMember(query, "status"));
    const std::string currency = toUpperUnicode(acqText(acqMember(query, "currency_code")));
    const std::string entityId = acqText(acqMember(query, "entity_id"));
    const std::string sort = acqText(acqMember(query, "sort"));
    const bool document = acqIsDocument(resource);
    const bool namedRecords = resource == "vendors" || resource == "budgets";

    std::string condition = "tenant_id = ? AND library_id = ?";
    sqlite::Params params{scope.tenantId, scope.libraryId};
    if (const auto kind = acqKind(resource)) {
        condition += " AND kind = ?";
        params.emplace_back(*kind);
    }
    if (!search.empty() && (document || namedRecords)) {
        condition += std::string(" AND ") + (document ? "number" : "name") + " LIKE ? ESCAPE '!'";
        params.emplace_back(acqPrefixPattern(search));
    }
    if (!status.empty() && document) {
        condition += " AND status = ?";
        params.emplace_back(status);
    }
    const Json& active = acqMember(query, "active");
    if (!active.is_null() && namedRecords) {
        condition += " AND active = ?";
        params.emplace_back(acqBool(active, false) ? 1 : 0);
    }
    if (!currency.empty() && (document || resource == "budgets")) {
        condition += " AND currency_code = ?";
        params.emplace_back(currency);
    }
    if (!entityId.empty() && resource == "events") {
        condition += " AND entity_id = ?";
        params.emplace_back(entityId);
    }
    const bool sortAllowed = sort == "id" || sort == "created_at" || (document && sort == "number") ||
                             (namedRecords && sort == "name");
    const std::string column = sortAllowed ? sort : "created_at";
    const char* direction = acqMember(query, "direction") == "asc" ? "ASC" : "DESC";

    const std::string table = acqTable(resource);
    const auto total = db.queryValue("SELECT COUNT(*) FROM " + table + " WHERE " + condition, params);
    sqlite::Params pageParams = params;
    pageParams.emplace_back(perPage);
    pageParams.emplace_back(perPage * (page - 1));
    const auto rows = db.query("SELECT * FROM " + table + " WHERE " + condition + " ORDER BY " + column + " " +
                                   direction + ", id " + direction + " LIMIT ? OFFSET ?",
                               pageParams);
    return Json{{"items", acqPresentRows(db, resource, rows, false, viewAccounts)},
                {"total", total ? total->toJson().get<long long>() : 0},
                {"page", page},
                {"perPage", perPage}};
}

}  // namespace shelvora::acquisitions
