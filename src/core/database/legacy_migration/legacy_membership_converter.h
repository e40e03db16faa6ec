#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/database/legacy_migration/legacy_conversion_context.h"
#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::legacy_migration {

// Turns the legacy borrower categories into member types (with the Member ID field and the
// categories' extra fields) and the legacy membership plans into plans with their rule groups and
// rules, reusing the organization's own types and plans where a librarian would see the same one.
// Only appends rows and mappings to the bundle; the first entry of each result is the default for
// borrowers whose category or plan is not found.
class LegacyMembershipConverter {
public:
    explicit LegacyMembershipConverter(LegacyConversionContext& context) : _context(context) {}

    // Lookup key of a category name, match key or template alias to a member type id.
    LegacyKeyedIds buildMemberTypes(const LegacyFieldDefinitions& memberFieldDefinitions);
    // Lookup key of a plan name to a plan id.
    LegacyKeyedIds buildMembershipPlans();

    // The singular form a category name is matched by ("Readers" and "Reader" are one type).
    static std::string memberTypeMatchKey(const std::string& name);
    // The names the organization's types made from a template also answer to.
    static std::set<std::string> memberTypeAliasesForTemplate(const std::string& templateKey);
    // The name a borrower category's new member type is given ("students" is "Student"), and the
    // name of a settings row as the type and plan steps read it.
    static std::string memberTypeDisplayName(const std::string& categoryName);
    static std::string borrowerCategoryName(const Json& row);
    static std::string membershipPlanName(const Json& row);
    static const std::vector<std::string>& borrowerCategoryColumns();
    static const std::vector<std::string>& membershipPlanColumns();
    // The integer of the value when it is above 0, else the fallback.
    static std::int64_t positiveInt(const Json& value, std::int64_t fallback);

private:
    void appendPlanRules(const std::string& seed, const std::string& planId, const Json& legacyRow);
    std::string addPlan(const std::string& seed, const std::string& name, const std::string& code, bool paid,
                        const Json& legacyRow, std::size_t displayOrder, bool fallback);

    LegacyConversionContext& _context;
};

}  // namespace shelvora::legacy_migration
