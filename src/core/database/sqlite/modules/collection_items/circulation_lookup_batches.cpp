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

// A JSON array column of memberMoneyColumns() (empty when it is anything else).
Json memberMoneyList(const Json& column) {
    Json list = column.is_string() ? Json::parse(column.get<std::string>(), nullptr, false) : Json();
    return list.is_array() ? list : Json::array();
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
    for (const auto& row : executor.queryKept(join(parts, " UNION ALL "), params)) {
        const std::string kind = memberText(row, "kind");
        if (kind == "fine") {
            addOpenFine(memberText(row, "k2"), memberText(row, "k3"), memberText(row, "k1"), member(row, "value"));
        } else if (kind == "rule") {
            rules.push_back(Json{{"member_id", member(row, "k1")}, {"rule_key", member(row, "k2")},
                                 {"value_json", member(row, "value")}});
        } else if (kind == "deposit") {
            addDeposit(memberText(row, "k1"), memberText(row, "k2"), memberText(row, "k3"),
                       circulationIntegerOr(member(row, "sign"), 1) * circulationIntegerOr(member(row, "value"), 0));
        }
    }
    _finePolicies = finePoliciesFromRules(memberIds, rules);
}

DeskLoanMoneyReader::DeskLoanMoneyReader(sqlite::Connection& executor, const std::string& tenantId,
                                         const std::vector<Json>& fineRows, const std::vector<Json>& memberRows,
                                         Columns columns, const Clock& clock)
    : _executor(executor), _clock(clock), _columns(std::move(columns)) {
    _tenantCurrency = circulationCurrencyCode(executor, tenantId);
    for (const auto& row : fineRows) {
        addOpenFine(memberText(row, _columns.member.c_str()), memberText(row, _columns.library.c_str()),
                    memberText(row, _columns.copy.c_str()), member(row, _columns.metadata.c_str()));
    }
    std::vector<std::string> memberIds;
    std::vector<Json> rules;
    for (const auto& row : memberRows) {
        const std::string memberId = trim(memberText(row, "id"));
        if (memberId.empty()) continue;
        memberIds.push_back(memberId);
        const Json ruleList = memberMoneyList(member(row, "lookup_fine_rules_json"));
        for (const auto& rule : ruleList) {
            if (rule.is_array() && rule.size() == 2) {
                rules.push_back(Json{{"member_id", memberId}, {"rule_key", rule[0]}, {"value_json", rule[1]}});
            }
        }
        const Json depositList = memberMoneyList(member(row, "lookup_deposits_json"));
        for (const auto& deposit : depositList) {
            if (!deposit.is_array() || deposit.size() != 4) continue;
            const std::string currency = memberText(Json{{"v", deposit[1]}}, "v");
            // Only the codes the loans' currencies can equal: those stored in capitals.
            if (currency != toUpperAscii(currency)) continue;
            addDeposit(memberId, memberText(Json{{"v", deposit[0]}}, "v"), currency,
                       circulationIntegerOr(deposit[3], 1) * circulationIntegerOr(deposit[2], 0));
        }
    }
    _finePolicies = finePoliciesFromRules(memberIds, rules);
}

std::string DeskLoanMoneyReader::memberMoneyColumns(const std::string& alias) {
    const std::string id = alias + ".id";
    const std::string tenant = alias + ".tenant_id";
    return "(SELECT json_group_array(json_array(pr.rule_key, pr.value_json)) FROM (SELECT r.rule_key, r.value_json "
           "FROM membership_plans p JOIN membership_rule_groups g ON g.membership_plan_id = p.id JOIN membership_rules r "
           "ON r.membership_rule_group_id = g.id AND r.enabled = 1 AND r.rule_key IN ('fine_applicable', "
           "'late_fine_per_day', 'maximum_fine_limit') WHERE p.id = " + alias + ".membership_plan_id AND p.tenant_id = " +
           tenant + " AND p.status = 'active' ORDER BY r.rowid) pr) AS lookup_fine_rules_json, "
           "(SELECT json_group_array(json_array(d.library_id, d.currency_code, d.total, d.sign)) FROM (SELECT library_id, "
           "currency_code, COALESCE(SUM(paid_minor), 0) AS total, 1 AS sign FROM account_invoices WHERE tenant_id = " +
           tenant + " AND member_id = " + id + " AND status = 'paid' AND source_type = 'circulation_deposit' GROUP BY "
           "library_id, currency_code UNION ALL SELECT library_id, currency_code, COALESCE(SUM(amount_minor), 0), -1 FROM "
           "account_transactions WHERE tenant_id = " + tenant + " AND party_type = 'member' AND party_id = " + id +
           " AND source_type = 'security_deposit_adjustment' AND status = 'posted' GROUP BY library_id, currency_code) d) "
           "AS lookup_deposits_json";
}

void DeskLoanMoneyReader::addOpenFine(const std::string& memberId, const std::string& library,
                                      const std::string& copyId, const Json& metadataText) {
    if (copyId.empty()) return;
    const Json metadata = mapFromJson(metadataText);
    const Json& amount = metadata.contains("amount_due") ? metadata["amount_due"] : member(metadata, "amount");
    const long long minor = circulationMinorUnits(amount);
    if (minor <= 0) return;
    _openFines[memberId + "|" + library + "|" + copyId] += minor;
}

void DeskLoanMoneyReader::addDeposit(const std::string& memberId, const std::string& library,
                                     const std::string& currency, long long signedMinor) {
    _deposits[memberId + "|" + library + "|" + toUpperAscii(currency)] += signedMinor;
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
