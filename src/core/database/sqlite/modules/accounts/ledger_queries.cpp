#include "core/database/sqlite/modules/accounts/ledger_queries.h"

#include <algorithm>

#include "core/database/sqlite/modules/accounts/responsible_staff.h"
#include "core/utils/text.h"

namespace shelvora::accounts {
namespace {

struct Conditions {
    std::string where;
    sqlite::Params params;

    void add(const std::string& condition, const std::optional<std::string>& value) {
        if (!value) return;
        where += " AND " + condition;
        params.emplace_back(*value);
    }
};

long long sumOf(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params) {
    const auto value = db.queryValue(sql, params);
    return value && !value->isNull() ? value->toJson().get<long long>() : 0;
}

Json breakdown(sqlite::Connection& db, const Conditions& ledger, const char* direction) {
    sqlite::Params params = ledger.params;
    params.emplace_back(direction);
    Json groups = Json::array();
    for (const auto& row : db.query(
             "SELECT COALESCE(NULLIF(category_name_snapshot, ''), transaction_type) AS label, "
             "SUM(amount_minor) AS amount_minor FROM account_transactions WHERE " + ledger.where +
                 " AND direction = ? GROUP BY label ORDER BY amount_minor DESC LIMIT 8",
             params)) {
        groups.push_back(row);
    }
    return groups;
}

}  // namespace

Json listAccountTransactions(LedgerScope& scope, const LedgerListQuery& query) {
    const LedgerDates dates = checkedLedgerDates(query.dateFrom, query.dateTo);
    requireAccountLibrary(scope.database, query.libraryId);
    Conditions filter{"tenant_id = ?", {scope.tenant}};
    filter.add("library_id = ?", query.libraryId);
    filter.add("transaction_date >= ?", dates.from);
    filter.add("transaction_date <= ?", dates.to);
    const std::string search = trim(query.search);
    if (!search.empty()) {
        std::string any;
        for (const char* column : {"description", "reference", "party_name_snapshot", "category_name_snapshot"}) {
            any += std::string(any.empty() ? "" : " OR ") + column + " LIKE ? ESCAPE '\\'";
            filter.params.emplace_back(containsPattern(search));
        }
        filter.where += " AND (" + any + ")";
    }
    const long long total = sumOf(scope.db, "SELECT COUNT(*) FROM account_transactions WHERE " + filter.where,
                                  filter.params);
    sqlite::Params page = filter.params;
    page.emplace_back(std::clamp<long long>(query.limit, 0, LedgerListQuery::kMaxPageSize));
    page.emplace_back(std::max<long long>(query.offset, 0));
    auto rows = scope.db.query("SELECT * FROM account_transactions WHERE " + filter.where +
                                   " ORDER BY transaction_date DESC, occurred_at DESC LIMIT ? OFFSET ?",
                               page);
    std::vector<Json> items(rows.begin(), rows.end());
    withResponsibleStaff(scope.db, items);
    return Json{{"items", items}, {"total", total}, {"limit", query.limit}, {"offset", query.offset}};
}

Json getAccountsSummary(LedgerScope& scope, const std::optional<std::string>& dateFrom,
                        const std::optional<std::string>& dateTo, const std::optional<std::string>& libraryId) {
    const LedgerDates dates = checkedLedgerDates(dateFrom, dateTo);
    requireAccountLibrary(scope.database, libraryId);
    Conditions ledger{"tenant_id = ? AND status = 'posted'", {scope.tenant}};
    ledger.add("library_id = ?", libraryId);
    ledger.add("transaction_date >= ?", dates.from);
    ledger.add("transaction_date <= ?", dates.to);

    long long income = 0;
    long long expense = 0;
    for (const auto& row : scope.db.query("SELECT direction, SUM(amount_minor) AS total FROM account_transactions "
                                          "WHERE " + ledger.where + " GROUP BY direction",
                                          ledger.params)) {
        const long long total = row["total"].is_number_integer() ? row["total"].get<long long>() : 0;
        if (row["direction"] == "income") income = total;
        if (row["direction"] == "expense") expense = total;
    }

    Conditions due{"tenant_id = ? AND status NOT IN ('paid', 'cancelled')", {scope.tenant}};
    due.add("library_id = ?", libraryId);
    due.add("invoice_date >= ?", dates.from);
    due.add("invoice_date <= ?", dates.to);
    const long long amountDue =
        sumOf(scope.db, "SELECT SUM(balance_minor) FROM account_invoices WHERE " + due.where, due.params);

    auto recentRows = scope.db.query("SELECT * FROM account_transactions WHERE " + ledger.where +
                                         " ORDER BY transaction_date DESC, occurred_at DESC LIMIT 10",
                                     ledger.params);
    std::vector<Json> recent(recentRows.begin(), recentRows.end());
    withResponsibleStaff(scope.db, recent);
    std::string currency = recent.empty() ? "" : toUpperAscii(textOr(recent.front(), "currency_code", ""));
    if (currency.empty()) currency = "INR";

    Json summary = Json::object();
    summary["totalIncomeMinor"] = income;
    summary["totalExpenseMinor"] = expense;
    summary["netBalanceMinor"] = income - expense;
    summary["amountDueMinor"] = amountDue;
    summary["incomeBreakdown"] = breakdown(scope.db, ledger, "income");
    summary["expenseBreakdown"] = breakdown(scope.db, ledger, "expense");
    summary["recentTransactions"] = recent;
    summary["currencyCode"] = currency;
    return summary;
}

}  // namespace shelvora::accounts
