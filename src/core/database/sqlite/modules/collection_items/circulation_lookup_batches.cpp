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

DeskLoanMoneyReader::DeskLoanMoneyReader(sqlite::Connection& executor, const std::string& tenantId,
                                         const std::vector<Json>& rows, Columns columns, const Clock& clock)
    : _executor(executor), _clock(clock), _columns(std::move(columns)) {
    std::vector<Json> loans;
    for (const auto& row : rows) {
        if (!trim(memberText(row, _columns.member.c_str())).empty()) loans.push_back(row);
    }
    _tenantCurrency = circulationCurrencyCode(executor, tenantId);
    if (loans.empty()) return;
    const auto memberIds = lookupBatchIds(loans, _columns.member);
    const auto copyIds = lookupBatchIds(loans, _columns.copy);
    std::vector<std::string> currencies;
    for (const auto& row : loans) {
        const std::string currency = rowCurrency(row);
        if (std::find(currencies.begin(), currencies.end(), currency) == currencies.end()) currencies.push_back(currency);
    }

    // The open fines on the loans' copies, the fine rules of the members' plans, and their paid
    // deposits (sign 1) less posted deposit adjustments (sign -1) in the loans' currencies: one
    // read, as a scan at the desk waits for each statement.
    sqlite::Params params;
    std::vector<std::string> parts;
    if (!copyIds.empty()) {
        params.emplace_back(tenantId);
        parts.push_back("SELECT 'fine' AS kind, copy_id AS k1, member_id AS k2, library_id AS k3, metadata_json AS value, "
                        "NULL AS sign FROM circulation_transactions WHERE tenant_id = ? AND copy_id IN (" +
                        lookupBatchMarks(copyIds, params) +
                        ") AND closed_at IS NULL AND lower(transaction_type) = 'fine'");
    }
    params.emplace_back(tenantId);
    parts.push_back("SELECT 'rule', member_id, rule_key, NULL, value_json, NULL FROM (" +
                    finePolicyRulesSql(lookupBatchMarks(memberIds, params)) + ")");
    params.emplace_back(tenantId);
    std::string part = "SELECT 'deposit', member_id, library_id, currency_code, COALESCE(SUM(paid_minor), 0), 1 "
                       "FROM account_invoices WHERE tenant_id = ? AND member_id IN (" +
                       lookupBatchMarks(memberIds, params) + ") AND currency_code IN (";
    part += lookupBatchMarks(currencies, params) +
            ") AND status = 'paid' AND source_type = 'circulation_deposit' GROUP BY member_id, library_id, currency_code";
    parts.push_back(part);
    params.emplace_back(tenantId);
    part = "SELECT 'deposit', party_id, library_id, currency_code, COALESCE(SUM(amount_minor), 0), -1 "
           "FROM account_transactions WHERE tenant_id = ? AND party_type = 'member' AND party_id IN (" +
           lookupBatchMarks(memberIds, params) + ") AND currency_code IN (";
    part += lookupBatchMarks(currencies, params) +
            ") AND source_type = 'security_deposit_adjustment' AND status = 'posted' "
            "GROUP BY party_id, library_id, currency_code";
    parts.push_back(part);

    std::vector<Json> rules;
    for (const auto& row : executor.query(join(parts, " UNION ALL "), params)) {
        const std::string kind = memberText(row, "kind");
        if (kind == "fine") {
            const std::string copyId = memberText(row, "k1");
            if (copyId.empty()) continue;
            const Json metadata = mapFromJson(member(row, "value"));
            const Json& amount = metadata.contains("amount_due") ? metadata["amount_due"] : member(metadata, "amount");
            const long long minor = circulationMinorUnits(amount);
            if (minor <= 0) continue;
            _openFines[lookupBatchKey(row, "k2", "k3", copyId)] += minor;
        } else if (kind == "rule") {
            rules.push_back(Json{{"member_id", member(row, "k1")}, {"rule_key", member(row, "k2")},
                                 {"value_json", member(row, "value")}});
        } else if (kind == "deposit") {
            _deposits[lookupBatchKey(row, "k1", "k2", toUpperAscii(memberText(row, "k3")))] +=
                circulationIntegerOr(member(row, "sign"), 1) * circulationIntegerOr(member(row, "value"), 0);
        }
    }
    _finePolicies = finePoliciesFromRules(memberIds, rules);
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
