#include "core/database/sqlite/modules/accounts/ledger_queries.h"

#include <algorithm>
#include <map>

#include "core/database/sqlite/modules/accounts/ledger_income.h"
#include "core/database/sqlite/modules/accounts/ledger_period_split.h"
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

// The parameters followed by the two directions the totals add up.
sqlite::Params withDirections(sqlite::Params params) {
    params.emplace_back(std::string(ledger_income::kIncomeDirection));
    params.emplace_back(std::string(ledger_income::kExpenseDirection));
    return params;
}

// The scope's conditions narrowed to the kept totals' whole months of a period.
Conditions inMonths(Conditions scope, const LedgerPeriodSplit& split) {
    scope.add("month >= ?", split.firstMonth);
    scope.add("month <= ?", split.lastMonth);
    return scope;
}

// The scope's conditions narrowed to ledger rows of some days.
Conditions inDays(Conditions scope, const LedgerPeriodSplit::Days& days) {
    scope.add("transaction_date >= ?", days.from);
    scope.add("transaction_date < ?", days.before);
    scope.add("transaction_date <= ?", days.to);
    return scope;
}

// Ledger rows of a period (under the scope's conditions, on columns both tables share): whole
// months counted from the kept totals, the days at the edges from the ledger's date index.
long long ledgerRowCount(sqlite::Connection& db, const Conditions& scope, const LedgerPeriodSplit& split) {
    long long count = 0;
    if (split.hasWholeMonths) {
        const Conditions months = inMonths(scope, split);
        count += sumOf(db, "SELECT SUM(row_count) FROM account_ledger_totals WHERE " + months.where, months.params);
    }
    for (const auto& days : split.edges) {
        const Conditions edge = inDays(scope, days);
        count += sumOf(db, "SELECT COUNT(*) FROM account_transactions WHERE " + edge.where, edge.params);
    }
    return count;
}

// The period's sums by direction and label: whole months from the kept totals, the days at its
// edges from the ledger's index; the totals add the groups up, each breakdown keeps a direction's
// 8 largest groups.
struct LedgerSums {
    long long income = 0;
    long long expense = 0;
    Json incomeBreakdown = Json::array();
    Json expenseBreakdown = Json::array();
};

LedgerSums ledgerSums(sqlite::Connection& db, const Conditions& posted, const LedgerPeriodSplit& split) {
    struct Group {
        std::string label;
        long long amount = 0;
    };
    std::vector<Group> income;
    std::vector<Group> expense;
    LedgerSums sums;
    // Grouped in the index's own order (no sort of the period's rows); the label, the category
    // else the type, is folded here.
    std::map<std::string, long long> incomeByLabel;
    std::map<std::string, long long> expenseByLabel;
    const auto add = [&](const char* table, const Conditions& conditions) {
        for (const auto& row : db.query(std::string("SELECT direction, category_name_snapshot, transaction_type, "
                                                    "SUM(amount_minor) AS amount_minor FROM ") +
                                            table + " WHERE " + conditions.where +
                                            " AND direction IN (?, ?) GROUP BY direction, "
                                            "category_name_snapshot, transaction_type",
                                        withDirections(conditions.params))) {
            const long long amount = row["amount_minor"].is_number_integer() ? row["amount_minor"].get<long long>() : 0;
            const std::string category = textOr(row, "category_name_snapshot", "");
            const std::string label = category.empty() ? textOr(row, "transaction_type", "") : category;
            if (row["direction"] == ledger_income::kIncomeDirection) {
                sums.income += amount;
                incomeByLabel[label] += amount;
            } else {
                sums.expense += amount;
                expenseByLabel[label] += amount;
            }
        }
    };
    if (split.hasWholeMonths) add("account_ledger_totals", inMonths(posted, split));
    for (const auto& days : split.edges) add("account_transactions", inDays(posted, days));
    for (const auto& [label, amount] : incomeByLabel) income.push_back({label, amount});
    for (const auto& [label, amount] : expenseByLabel) expense.push_back({label, amount});
    auto largest = [](std::vector<Group>& groups) {
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.amount > b.amount; });
        Json list = Json::array();
        for (std::size_t i = 0; i < groups.size() && i < 8; ++i) {
            list.push_back(Json{{"label", groups[i].label.empty() ? Json(nullptr) : Json(groups[i].label)},
                                {"amount_minor", groups[i].amount}});
        }
        return list;
    };
    sums.incomeBreakdown = largest(income);
    sums.expenseBreakdown = largest(expense);
    return sums;
}

}  // namespace

Json listAccountTransactions(LedgerScope& scope, const LedgerListQuery& query) {
    const LedgerDates dates = checkedLedgerDates(query.dateFrom, query.dateTo);
    requireAccountLibrary(scope.database, query.libraryId);
    Conditions filter{"tenant_id = ?", {scope.tenant}};
    filter.add("library_id = ?", query.libraryId);
    const Conditions ledgerScope = filter;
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
    // Without a search the period's rows are counted mostly from the kept totals.
    const long long total =
        search.empty() ? ledgerRowCount(scope.db, ledgerScope, splitLedgerPeriod(dates.from, dates.to))
                       : sumOf(scope.db, "SELECT COUNT(*) FROM account_transactions WHERE " + filter.where, filter.params);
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
    Conditions posted{"tenant_id = ? AND status = ?", {scope.tenant, std::string(ledger_income::kPostedStatus)}};
    posted.add("library_id = ?", libraryId);
    Conditions ledger = posted;
    ledger.add("transaction_date >= ?", dates.from);
    ledger.add("transaction_date <= ?", dates.to);

    const LedgerSums sums = ledgerSums(scope.db, posted, splitLedgerPeriod(dates.from, dates.to));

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
    summary["totalIncomeMinor"] = sums.income;
    summary["totalExpenseMinor"] = sums.expense;
    summary["netBalanceMinor"] = sums.income - sums.expense;
    summary["amountDueMinor"] = amountDue;
    summary["incomeBreakdown"] = sums.incomeBreakdown;
    summary["expenseBreakdown"] = sums.expenseBreakdown;
    summary["recentTransactions"] = recent;
    summary["currencyCode"] = currency;
    return summary;
}

}  // namespace shelvora::accounts
