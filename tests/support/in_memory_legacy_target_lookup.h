#pragma once

#include <cstdint>
#include <map>
#include <optional>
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
    // Unique value of a Member ID to the member holding it; user id to the user's uuid.
    std::map<std::string, std::string> memberIds;
    std::map<std::int64_t, std::string> userIds;
    std::set<std::string> invoiceNumbers;
    // Invoice number to the invoice holding it (numbers of an earlier run of the same file).
    std::map<std::string, std::string> invoiceHolders;

    Json memberTypes() const override { return types; }
    Json memberTypeFields() const override { return typeFields; }
    Json membershipPlans() const override { return plans; }
    bool memberTypeCodeTaken(const std::string& code) const override { return holdsCode(types, code); }
    bool membershipPlanCodeTaken(const std::string& code) const override { return holdsCode(plans, code); }
    std::optional<std::string> memberIdHolder(const std::string& value) const override { return held(memberIds, value); }
    std::optional<std::string> userIdHolder(std::int64_t userId) const override { return held(userIds, userId); }
    bool invoiceNumberTaken(const std::string& number) const override {
        return invoiceNumbers.count(number) > 0 || invoiceHolders.count(number) > 0;
    }
    std::optional<std::string> invoiceNumberHolder(const std::string& number) const override {
        if (const auto holder = held(invoiceHolders, number)) return holder;
        return LegacyTargetLookup::invoiceNumberHolder(number);
    }

private:
    template <typename Key>
    static std::optional<std::string> held(const std::map<Key, std::string>& values, const Key& key) {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    static bool holdsCode(const Json& rows, const std::string& code) {
        for (const auto& row : rows) {
            if (row.value("code", std::string()) == code) return true;
        }
        return false;
    }
};

}  // namespace shelvora::testing
