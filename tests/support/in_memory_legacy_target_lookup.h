#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "core/database/legacy_migration/legacy_target_lookup.h"

namespace shelvora::testing {

// The organization a test migrates into: its types, fields and plans as lists, and the values its
// records already hold as sets.
struct InMemoryLegacyTargetLookup : legacy_migration::LegacyTargetLookup {
    using Json = legacy_migration::Json;

    Json types = Json::array();
    Json typeFields = Json::array();
    Json plans = Json::array();
    std::set<std::string> memberIds;
    std::set<std::int64_t> userIds;
    std::set<std::string> invoiceNumbers;

    Json memberTypes() const override { return types; }
    Json memberTypeFields() const override { return typeFields; }
    Json membershipPlans() const override { return plans; }
    bool memberTypeCodeTaken(const std::string& code) const override { return holdsCode(types, code); }
    bool membershipPlanCodeTaken(const std::string& code) const override { return holdsCode(plans, code); }
    bool memberIdTaken(const std::string& memberId) const override { return memberIds.count(memberId) > 0; }
    bool userIdTaken(std::int64_t userId) const override { return userIds.count(userId) > 0; }
    bool invoiceNumberTaken(const std::string& number) const override { return invoiceNumbers.count(number) > 0; }

private:
    static bool holdsCode(const Json& rows, const std::string& code) {
        for (const auto& row : rows) {
            if (row.value("code", std::string()) == code) return true;
        }
        return false;
    }
};

}  // namespace shelvora::testing
