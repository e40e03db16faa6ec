// The rental and deposit decided at issue, collected or waived later at the desk; and the overdue
// fine policy of members' current plans, for loans that carry none of their own.
#include "core/database/sqlite/modules/collection_items/circulation_charges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "core/database/sqlite/modules/accounts/account_postings.h"
#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_events.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

// A plan rule value as a number: its text read as an integer, else a decimal, else 0.
double chargeRuleNumber(const Json& value) {
    const std::string text = trim(value.is_string() ? value.get<std::string>() : scalarText(value));
    if (text.empty()) return 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return 0;
    return parsed;
}

Json chargeRuleValue(const Json& valueJson) {
    const Json decoded = mapFromJson(valueJson);
    return decoded.contains("value") ? decoded["value"] : decoded;
}

// The organization's own currency; "INR" when it keeps none.
std::string chargeCurrency(sqlite::Connection& tx, const std::string& tenant) {
    try {
        if (const auto row =
                tx.queryOne("SELECT currency_code FROM library_info WHERE organization_id = ? LIMIT 1", {tenant})) {
            if (const auto code = nullableText(*row, "currency_code")) return toUpperAscii(*code);
        }
    } catch (const sqlite::TransactionAbortedError&) {
        throw;
    } catch (const sqlite::SqliteError&) {
    }
    return "INR";
}

}  // namespace

std::string finePolicyRulesSql(const std::string& memberMarks) {
    return "SELECT m.id AS member_id, r.rule_key, r.value_json FROM members m "
           "LEFT JOIN membership_plans p ON p.id = m.membership_plan_id AND p.tenant_id = m.tenant_id "
           "AND p.status = 'active' "
           "LEFT JOIN membership_rule_groups g ON g.membership_plan_id = p.id "
           "LEFT JOIN membership_rules r ON r.membership_rule_group_id = g.id AND r.enabled = 1 "
           "AND r.rule_key IN ('fine_applicable', 'late_fine_per_day', 'maximum_fine_limit') "
           "WHERE m.tenant_id = ? AND m.id IN (" + memberMarks + ")";
}

Json finePoliciesFromRules(const std::vector<std::string>& memberIds, const std::vector<Json>& ruleRows) {
    std::map<std::string, Json> rules;
    for (const auto& row : ruleRows) {
        if (member(row, "rule_key").is_null()) continue;
        rules[memberText(row, "member_id")][memberText(row, "rule_key")] = chargeRuleValue(member(row, "value_json"));
    }
    Json policies = Json::object();
    for (const auto& id : memberIds) {
        const Json& found = rules.count(id) ? rules[id] : Json::object();
        const Json& applicable = member(found, "fine_applicable");
        const bool applies = applicable.is_boolean() && applicable.get<bool>();
        policies[id] = Json{{"fine_policy_snapshotted", true},
                            {"fine_rate", applies ? chargeRuleNumber(member(found, "late_fine_per_day")) : 0.0},
                            {"fine_maximum", applies ? chargeRuleNumber(member(found, "maximum_fine_limit")) : 0.0}};
    }
    return policies;
}

Json currentFinePoliciesByMember(sqlite::Connection& executor, const std::string& tenantId, const std::vector<Json>& rows,
                                 const std::string& memberKey) {
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        const std::string id = trim(memberText(row, memberKey.c_str()));
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    if (ids.empty()) return Json::object();
    std::string marks;
    sqlite::Params params{tenantId};
    for (const auto& id : ids) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    const auto found = executor.query(finePolicyRulesSql(marks), params);
    return finePoliciesFromRules(ids, std::vector<Json>(found.begin(), found.end()));
}

Json CirculationStore::updateCollectionCirculationCharge(const std::string& tenantId, const std::string& transactionId,
                                                         double amount, const std::string& chargeType,
                                                         const std::string& decision,
                                                         const std::optional<std::string>& reason) {
    if (trim(tenantId).empty()) throw refusalError(RefusalCode::organization_required);
    const std::string type = toLowerAscii(trim(chargeType));
    if (type != "rental" && type != "deposit") throw refusalError(RefusalCode::charge_type_invalid);
    const std::string chosen = toLowerAscii(trim(decision));
    if (chosen != "pending" && chosen != "collected" && chosen != "waived") {
        throw refusalError(RefusalCode::charge_decision_unsupported);
    }
    const std::optional<std::string> trimmedReason =
        reason && !trim(*reason).empty() ? std::optional<std::string>(trim(*reason)) : std::nullopt;
    if (chosen == "waived" && !trimmedReason) throw refusalError(RefusalCode::charge_waiver_reason_required);
    if (trimmedReason && text_shape::longerThan(*trimmedReason, text_shape::kMaxLongTextLength)) {
        throw refusalError(RefusalCode::charge_reason_too_long);
    }
    const long long amountMinor = std::isfinite(amount) ? std::llround(amount * 100) : 0;

    return runCirculationWrite(tenantId, false, [&](sqlite::Connection& tx, const std::string& tenant) {
        const Json loan = activeCirculationTransactionForMutation(tx, tenant, transactionId);
        assertCirculationTransactionType(loan, {"issue", "renewal"}, "Charges can only be updated for an active loan.");
        const std::string now = circulationNow(_database);
        const std::string actor = circulationActor(tx);
        const Json stored = mapFromJson(member(loan, "metadata_json"));
        const std::string current = nullableText(stored, type + "_status").value_or("not_required");
        if (chosen != "pending" && current != "pending") {
            throw refusalError(RefusalCode::charge_not_pending);
        }
        Json keys{{type + "_status", chosen},
                  {type + "_amount", circulationMajorUnits(amountMinor)},
                  {type + "_decision_at", now},
                  {type + "_decision_by", actor},
                  {type + "_reason", trimmedReason ? Json(*trimmedReason) : Json()}};
        const std::string loanId = memberText(loan, "id");
        if (chosen == "collected" && amount > 0) {
            const auto party = tx.queryOne("SELECT full_name, email FROM members WHERE tenant_id = ? AND id = ? LIMIT 1",
                                           {tenant, memberText(loan, "member_id")});
            const std::string label = toUpperAscii(type.substr(0, 1)) + type.substr(1);
            const Json payload{{"library_id", member(loan, "library_id")},
                               {"member_id", member(loan, "member_id")},
                               {"actor_id", actor},
                               {"party_name", party ? memberText(*party, "full_name") : std::string("Library member")},
                               {"party_contact", party ? member(*party, "email") : Json()},
                               {"transaction_date", organizationDateOf(tx, now)},
                               {"amount_minor", amountMinor},
                               {"currency_code", chargeCurrency(tx, tenant)},
                               {"category_name", label + " charge"},
                               {"description", label + " collected during circulation"},
                               {"source_type", "circulation_" + type},
                               {"source_id", loanId},
                               {"reference", loanId},
                               {"method", "cash"}};
            const Json posted = _database.accounts().postings().recordAccountSourceCollectionInTransaction(tx, tenant, payload);
            for (const char* name : {"invoice_id", "payment_id", "transaction_id", "document_ids"}) {
                keys[type + "_account_" + name] = member(posted, name);
            }
        }
        const Json merged = mergeCirculationMetadata(loan, keys);
        tx.execute("UPDATE circulation_transactions SET metadata_json = ?, updated_by = ?, updated_at = ? WHERE id = ?",
                   {merged.dump(), actor, now, loanId});
        const Json updated = *tx.queryOne("SELECT * FROM circulation_transactions WHERE id = ?", {loanId});
        CirculationEventTimes times;
        times.dueBefore = nullableText(loan, "due_at");
        times.dueAfter = times.dueBefore;
        times.occurredAt = now;
        recordCirculationEvent(tx, type + "_" + chosen, updated, actor, merged, circulationRootTransactionId(loan), times);
        return WriteOutcome{updated, {}};
    });
}

}  // namespace shelvora::collection
