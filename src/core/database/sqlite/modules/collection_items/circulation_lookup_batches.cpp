// Side data of the desk lookups, each kind read with one query over all rows' ids.
#include "core/database/sqlite/modules/collection_items/circulation_lookup_batches.h"

#include <algorithm>

#include "core/database/sqlite/modules/collection_items/circulation_charges.h"
#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

// The distinct non-empty trimmed texts under the key, in first-seen order.
std::vector<std::string> lookupBatchIds(const std::vector<Json>& rows, const std::string& key) {
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        const std::string id = trim(memberText(row, key.c_str()));
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

// "?, ?, ..." with the ids appended to the parameters.
std::string lookupBatchMarks(const std::vector<std::string>& ids, sqlite::Params& params) {
    std::string marks;
    for (const auto& id : ids) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    return marks;
}

std::string lookupBatchKey(const Json& row, const char* first, const char* second, const std::string& third) {
    return memberText(row, first) + "|" + memberText(row, second) + "|" + third;
}

}  // namespace

std::map<std::string, long long> openFineMinorByLoan(sqlite::Connection& executor, const std::string& tenantId,
                                                     const std::vector<Json>& rows, const std::string& copyKey) {
    std::map<std::string, long long> fines;
    const auto ids = lookupBatchIds(rows, copyKey);
    if (ids.empty()) return fines;
    sqlite::Params params{tenantId};
    const std::string marks = lookupBatchMarks(ids, params);
    for (const auto& row : executor.query(
             "SELECT copy_id, member_id, library_id, metadata_json FROM circulation_transactions WHERE tenant_id = ? "
             "AND copy_id IN (" + marks + ") AND closed_at IS NULL AND lower(transaction_type) = 'fine'",
             params)) {
        const std::string copyId = memberText(row, "copy_id");
        if (copyId.empty()) continue;
        const Json metadata = mapFromJson(member(row, "metadata_json"));
        const Json& amount = metadata.contains("amount_due") ? metadata["amount_due"] : member(metadata, "amount");
        const long long minor = circulationMinorUnits(amount);
        if (minor <= 0) continue;
        fines[lookupBatchKey(row, "member_id", "library_id", copyId)] += minor;
    }
    return fines;
}

std::map<std::string, long long> securityDepositMinorByMember(sqlite::Connection& executor,
                                                              const std::string& tenantId,
                                                              const std::vector<Json>& rows,
                                                              const std::string& currencyCode,
                                                              const std::string& memberKey) {
    std::map<std::string, long long> balances;
    const auto ids = lookupBatchIds(rows, memberKey);
    if (ids.empty()) return balances;
    const std::string currency = toUpperAscii(currencyCode);
    sqlite::Params params{tenantId};
    const std::string marks = lookupBatchMarks(ids, params);
    params.emplace_back(currencyCode);
    const sqlite::Params once = params;  // bound again for the adjustments
    params.insert(params.end(), once.begin(), once.end());
    // Deposits paid (sign 1) and their posted adjustments (sign -1) in one read.
    for (const auto& row : executor.query(
             "SELECT 1 AS sign, member_id, library_id, COALESCE(SUM(paid_minor), 0) AS total FROM account_invoices "
             "WHERE tenant_id = ? AND member_id IN (" + marks + ") AND currency_code = ? AND status = 'paid' "
             "AND source_type = 'circulation_deposit' GROUP BY member_id, library_id, currency_code "
             "UNION ALL SELECT -1, party_id, library_id, COALESCE(SUM(amount_minor), 0) FROM account_transactions "
             "WHERE tenant_id = ? AND party_type = 'member' AND party_id IN (" + marks + ") AND currency_code = ? "
             "AND source_type = 'security_deposit_adjustment' AND status = 'posted' "
             "GROUP BY party_id, library_id, currency_code",
             params)) {
        balances[lookupBatchKey(row, "member_id", "library_id", currency)] +=
            circulationIntegerOr(member(row, "sign"), 1) * circulationIntegerOr(member(row, "total"), 0);
    }
    return balances;
}

DeskLoanMoneyReader::DeskLoanMoneyReader(sqlite::Connection& executor, const std::string& tenantId,
                                         const std::vector<Json>& rows, Columns columns, const Clock& clock)
    : _executor(executor), _clock(clock), _columns(std::move(columns)) {
    std::vector<Json> loans;
    for (const auto& row : rows) {
        if (!trim(memberText(row, _columns.member.c_str())).empty()) loans.push_back(row);
    }
    _tenantCurrency = circulationCurrencyCode(executor, tenantId);
    if (loans.empty()) return;
    _openFines = openFineMinorByLoan(executor, tenantId, loans, _columns.copy);
    _finePolicies = currentFinePoliciesByMember(executor, tenantId, loans, _columns.member);
    std::vector<std::string> currencies;
    for (const auto& row : loans) {
        const std::string currency = rowCurrency(row);
        if (std::find(currencies.begin(), currencies.end(), currency) == currencies.end()) currencies.push_back(currency);
    }
    for (const auto& currency : currencies) {
        for (const auto& [key, minor] : securityDepositMinorByMember(executor, tenantId, loans, currency, _columns.member)) {
            _deposits[key] += minor;
        }
    }
}

std::string DeskLoanMoneyReader::rowCurrency(const Json& row) const {
    const Json metadata = mapFromJson(member(row, _columns.metadata.c_str()));
    const Json& snapshotted = member(metadata, "fine_policy_snapshotted");
    if (snapshotted.is_boolean() && snapshotted.get<bool>()) {
        if (const auto currency = nullableText(metadata, "fine_currency")) return toUpperAscii(*currency);
    }
    return _tenantCurrency;
}

DeskLoanMoney DeskLoanMoneyReader::money(const Json& row) const {
    DeskLoanMoney money;
    money.currencyCode = rowCurrency(row);
    const std::string memberId = trim(memberText(row, _columns.member.c_str()));
    if (memberId.empty()) return money;
    const std::string library = memberText(row, _columns.library.c_str());
    const auto fine = _openFines.find(memberId + "|" + library + "|" + memberText(row, _columns.copy.c_str()));
    money.openFineMinor = fine == _openFines.end() ? 0 : fine->second;
    Json metadata = mapFromJson(member(row, _columns.metadata.c_str()));
    const Json& snapshotted = member(metadata, "fine_policy_snapshotted");
    if (!(snapshotted.is_boolean() && snapshotted.get<bool>()) && _finePolicies.contains(memberId)) {
        metadata.update(_finePolicies.at(memberId));
    }
    const Json loanRow{{"loan_metadata_json", metadata.dump()}, {"due_at", member(row, _columns.dueAt.c_str())}};
    money.fineDueMinor = effectiveReturnFineMinor(_executor, _clock, loanRow, money.openFineMinor);
    const auto deposit = _deposits.find(memberId + "|" + library + "|" + money.currencyCode);
    money.depositMinor = deposit == _deposits.end() ? 0 : deposit->second;
    return money;
}

}  // namespace shelvora::collection
