#include "core/database/legacy_migration/legacy_membership_converter.h"

#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace shelvora::legacy_migration {

namespace {

const std::vector<std::string> kCategoryNameColumns{"catName", "brrCategory", "category"};
const std::vector<std::string> kPlanNameColumns{"membrshpName", "memPlan", "planName", "name"};
// The paid-or-free choice reads the fee columns a plan's price was kept in; "membershipFee" only
// ever held the rule value.
const std::vector<std::string> kPaidColumns{"membrFees", "mbershipFee", "fee"};
const std::vector<std::string> kFeeColumns{"membrFees", "mbershipFee", "membershipFee", "fee"};
const std::vector<std::string> kValidityColumns{"validityDays", "membershipValidity", "planValidity"};
const std::vector<std::string> kBorrowLimitColumns{"issueLimit", "maxIssue", "bookLimit"};
const std::vector<std::string> kBorrowDaysColumns{"issueDuration", "issueDays", "returnDays"};
constexpr int kSettingsPageSize = 100;

bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The fee as a number of the organization's money, read exactly from the first number of the text
// ("Rs. 500" is 500, not 0.5); unreadable amounts are 0.
double legacyFee(const Json& value) {
    const auto minor = legacyMinorUnits(value);
    return minor ? static_cast<double>(*minor) / 100.0 : 0.0;
}

const std::vector<LegacyFieldDefinition>& definitionsOf(const LegacyFieldDefinitions& all, const std::string& key) {
    static const std::vector<LegacyFieldDefinition> none;
    for (const auto& [category, definitions] : all) {
        if (category == key) return definitions;
    }
    return none;
}

}  // namespace

std::string LegacyMembershipConverter::memberTypeMatchKey(const std::string& name) {
    static const std::map<std::string, std::string> fixed{
        {"teacher / faculty", "teacher"}, {"teacher/faculty", "teacher"}, {"child member", "child"},
        {"children", "child"},            {"corporate member", "corporate"}, {"public member", "public"},
        {"staff / employee", "staff"},    {"staff/employee", "staff"},   {"senior member", "senior"},
        {"family member", "family"},      {"visitor / guest", "visitor"}, {"visitor/guest", "visitor"},
    };
    const std::string key = legacyLookupKey(Json(name));
    if (const auto found = fixed.find(key); found != fixed.end()) return found->second;
    if (endsWith(key, "ies") && key.size() > 3) return key.substr(0, key.size() - 3) + "y";
    for (const char* tail : {"sses", "shes", "ches", "xes", "zes"}) {
        if (endsWith(key, tail)) return key.substr(0, key.size() - 2);
    }
    if (endsWith(key, "s") && !endsWith(key, "ss") && key.size() > 1) return key.substr(0, key.size() - 1);
    return key;
}

std::string LegacyMembershipConverter::memberTypeDisplayName(const std::string& categoryName) {
    const std::string nameKey = legacyLookupKey(Json(categoryName));
    return nameKey == "students" ? "Student" : nameKey == "teachers" ? "Teacher" : categoryName;
}

std::string LegacyMembershipConverter::borrowerCategoryName(const Json& row) {
    return legacyText(legacyFirstPresent(row, kCategoryNameColumns), "Legacy member");
}

const std::vector<std::string>& LegacyMembershipConverter::borrowerCategoryColumns() { return kCategoryNameColumns; }

const std::vector<std::string>& LegacyMembershipConverter::membershipPlanColumns() { return kPlanNameColumns; }

std::string LegacyMembershipConverter::membershipPlanName(const Json& row) {
    return legacyText(legacyFirstPresent(row, kPlanNameColumns), "Legacy plan");
}

std::set<std::string> LegacyMembershipConverter::memberTypeAliasesForTemplate(const std::string& templateKey) {
    static const std::map<std::string, std::set<std::string>> aliases{
        {"teacher_faculty", {"teacher", "faculty"}}, {"child_member", {"child"}},
        {"corporate_member", {"corporate"}},         {"public_member", {"public"}},
        {"staff_employee", {"staff", "employee"}},   {"senior_member", {"senior"}},
        {"family_member", {"family"}},               {"visitor_guest", {"visitor", "guest"}},
    };
    const auto found = aliases.find(legacyLookupKey(Json(templateKey)));
    return found == aliases.end() ? std::set<std::string>{} : found->second;
}

std::int64_t LegacyMembershipConverter::positiveInt(const Json& value, std::int64_t fallback) {
    const std::int64_t number = legacyInt(value);
    return number > 0 ? number : fallback;
}

LegacyKeyedIds LegacyMembershipConverter::buildMemberTypes(const LegacyFieldDefinitions& memberFieldDefinitions) {
    auto& ctx = _context;
    std::unordered_map<std::string, std::unordered_set<std::string>> existingFields;
    for (const auto& field : ctx.target.memberTypeFields()) {
        const std::string typeId = legacyText(field.value("member_type_id", Json()));
        const std::string key = legacyLookupKey(field.value("field_key", Json()));
        if (!typeId.empty() && !key.empty()) existingFields[typeId].insert(key);
    }

    // Each key answers to the existing type that fits it best: one made from a template, then one
    // with more fields, then one named exactly so; the smaller id settles a tie.
    LegacyKeyedIds matchTable;
    std::unordered_map<std::string, std::int64_t> matchScores;
    std::unordered_set<std::string> existingIds;
    for (const auto& type : ctx.target.memberTypes()) {
        const std::string name = legacyLookupKey(type.value("name", Json()));
        const std::string id = legacyText(type.value("id", Json()));
        if (id.empty()) continue;
        existingIds.insert(id);
        const std::string templateKey = legacyLookupKey(type.value("template_key", Json()));
        std::set<std::string> keys = memberTypeAliasesForTemplate(templateKey);
        keys.insert(memberTypeMatchKey(name));
        const auto fields = existingFields.find(id);
        const std::int64_t base = 10 * static_cast<std::int64_t>(fields == existingFields.end() ? 0 : fields->second.size()) +
                                  (!templateKey.empty() && templateKey != "blank" ? 1000 : 0);
        for (const auto& key : keys) {
            const std::int64_t score = base + (name == key ? 1 : 0);
            const std::string* current = matchTable.find(key);
            if (!current || score > matchScores[key] || (score == matchScores[key] && id < *current)) {
                matchTable.set(key, id);
                matchScores[key] = score;
            }
        }
    }
    LegacyKeyedIds typeMap = matchTable;
    LegacyCodeAllocator codes([&ctx](const std::string& code) { return ctx.target.memberTypeCodeTaken(code); });
    std::unordered_set<std::string> fieldsAppended;

    const auto reuseOrCreate = [&](const std::string& nameKey, const std::function<std::string()>& create) {
        const std::string matchKey = memberTypeMatchKey(nameKey);
        if (const std::string* found = matchTable.find(matchKey)) {
            const std::string id = *found;
            typeMap.set(nameKey, id);
            return id;
        }
        const std::string id = create();
        matchTable.set(matchKey, id);
        return id;
    };
    // A type shared by several categories gets the fields of the first one only.
    const auto appendFields = [&](const std::string& typeId, const std::vector<LegacyFieldDefinition>& definitions) {
        if (!fieldsAppended.insert(typeId).second) return;
        const auto& have = existingFields[typeId];
        const auto addField = [&](const std::string& key, const std::string& label, const std::string& section,
                                  int required, std::int64_t order) {
            Json row = Json::object();
            row["id"] = ctx.id("member-type-field", typeId + ":" + key);
            row["member_type_id"] = typeId;
            row["field_key"] = key;
            row["label"] = label;
            row["section"] = section;
            row["input_type"] = "text";
            row["required"] = required;
            row["locked"] = required;
            row["enabled"] = 1;
            row["options_json"] = "[]";
            row["validation_json"] = "{}";
            row["display_order"] = order;
            row["created_at"] = ctx.timestamp;
            row["updated_at"] = ctx.timestamp;
            ctx.bundle.addRow("member_type_fields", std::move(row));
        };
        if (!have.count("library_card_number")) addField("library_card_number", "Member ID", "general", 1, -90);
        for (const auto& definition : definitions) {
            if (have.count(legacyLookupKey(Json(definition.key)))) continue;
            addField(definition.key, definition.label, "custom", 0, definition.order);
        }
    };
    const auto createType = [&](const std::string& idKey, const std::string& displayName, const std::string& codeFallback) {
        Json row = Json::object();
        row["id"] = ctx.id("member-type", idKey);
        row["tenant_id"] = ctx.tenantId;
        row["name"] = displayName;
        row["code"] = codes.allocate(legacyCode(Json(displayName), codeFallback));
        row["description"] = "Imported member type";
        row["template_key"] = "blank";
        row["status"] = "active";
        row["display_order"] = typeMap.size();
        row["created_at"] = ctx.timestamp;
        row["updated_at"] = ctx.timestamp;
        std::string id = row["id"];
        ctx.bundle.addRow("member_types", std::move(row));
        return id;
    };
    // The category's type, found or created; `referenced` for names only borrower records carry.
    // `created` tells whether this category made the type (else it reuses the organization's own
    // or one an earlier category made).
    const auto resolve = [&](const std::string& categoryName, const std::string& idKey, bool* created = nullptr) {
        const std::string nameKey = legacyLookupKey(Json(categoryName));
        const std::string displayName = memberTypeDisplayName(categoryName);
        std::string id;
        bool made = false;
        if (const std::string* found = typeMap.find(nameKey)) {
            id = *found;
        } else {
            id = reuseOrCreate(nameKey, [&] {
                made = true;
                return createType(idKey, displayName, idKey);
            });
            typeMap.set(nameKey, id);
        }
        if (!existingIds.count(id)) appendFields(id, definitionsOf(memberFieldDefinitions, nameKey));
        if (created) *created = made;
        return id;
    };

    LegacyPagedReader categories = ctx.pages("borrowerSettings", kSettingsPageSize);
    while (auto row = categories.next()) {
        const std::string rowKey = legacyRowKey(*row);
        bool created = false;
        const std::string id = resolve(borrowerCategoryName(*row), rowKey, &created);
        ctx.addMapping("borrowerSettings", rowKey, "member_types", id, legacyReusedTargetMetadata(!created));
    }
    // Sorted, so two transformations of one file number the types alike.
    std::set<std::string> referenced;
    LegacyDistinctValues used(ctx.database, ctx.session, "borrowerDetails", {"brrCategory"}, "Legacy member");
    while (auto value = used.next()) referenced.insert(*value);
    for (const auto& name : referenced) resolve(name, "referenced-" + legacyLookupKey(Json(name)));

    if (typeMap.empty()) {
        Json row = Json::object();
        row["id"] = ctx.id("member-type", "legacy-member");
        row["tenant_id"] = ctx.tenantId;
        row["name"] = "Legacy member";
        row["code"] = codes.allocate("LEGACY_MEMBER");
        row["status"] = "active";
        row["display_order"] = 0;
        row["created_at"] = ctx.timestamp;
        row["updated_at"] = ctx.timestamp;
        const std::string id = row["id"];
        ctx.bundle.addRow("member_types", std::move(row));
        typeMap.set("legacy member", id);
        appendFields(id, {});
    }
    return typeMap;
}

std::string LegacyMembershipConverter::addPlan(const std::string& seed, const std::string& name,
                                               const std::string& code, bool paid, const Json& legacyRow,
                                               std::size_t displayOrder, bool fallback) {
    auto& ctx = _context;
    Json plan = Json::object();
    plan["id"] = ctx.id("membership-plan", seed);
    plan["tenant_id"] = ctx.tenantId;
    plan["name"] = name;
    plan["code"] = code;
    plan["membership_type"] = paid ? "paid" : "free";
    if (!fallback) plan["description"] = "Imported membership plan";
    plan["status"] = "active";
    plan["setup_mode"] = "advanced";
    plan["display_order"] = displayOrder;
    plan["created_at"] = ctx.timestamp;
    plan["updated_at"] = ctx.timestamp;
    const std::string planId = plan["id"];
    ctx.bundle.addRow("membership_plans", std::move(plan));

    Json library = Json::object();
    library["id"] = ctx.id("plan-library", seed);
    library["membership_plan_id"] = planId;
    library["library_id"] = ctx.libraryId;
    library["created_at"] = ctx.timestamp;
    library["updated_at"] = ctx.timestamp;
    ctx.bundle.addRow("membership_plan_libraries", std::move(library));
    appendPlanRules(seed, planId, legacyRow);
    return planId;
}

void LegacyMembershipConverter::appendPlanRules(const std::string& seed, const std::string& planId,
                                                const Json& legacyRow) {
    auto& ctx = _context;
    using Rules = std::vector<std::pair<std::string, Json>>;
    const auto flags = [](std::initializer_list<const char*> keys, bool value) {
        Rules rules;
        for (const char* key : keys) rules.emplace_back(key, value);
        return rules;
    };
    const auto joined = [](Rules first, const Rules& rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    const std::vector<std::pair<std::string, Rules>> groups{
        {"validity",
         {{"duration_days", positiveInt(legacyFirstPresent(legacyRow, kValidityColumns), 365)},
          {"grace_days", 0},
          {"renewal_allowed", true},
          {"auto_renewal", false}}},
        {"pricing",
         {{"registration_fee", 0},
          {"membership_fee", legacyFee(legacyFirstPresent(legacyRow, kFeeColumns))},
          {"renewal_fee", 0},
          {"security_deposit", 0},
          {"refundable_deposit", false},
          {"fine_applicable", false},
          {"late_fine_per_day", 0},
          {"maximum_fine_limit", 0},
          {"tax_applicable", false},
          {"tax_percentage", 0}}},
        {"borrowing",
         {{"unlimited_borrowing", false},
          {"borrow_limit", positiveInt(legacyFirstPresent(legacyRow, kBorrowLimitColumns), 6)},
          {"borrow_duration_days", positiveInt(legacyFirstPresent(legacyRow, kBorrowDaysColumns), 14)},
          {"unlimited_renewals_per_collection", false},
          {"renewal_limit", 1},
          {"reservation_limit", 1},
          {"hold_reservation_days", 2},
          {"allow_self_circulation", false}}},
        {"collection_access",
         joined({{"general_collection_access", true}},
                flags({"premium_collection_access", "rare_collection_access", "research_collection_access",
                       "journal_access", "ebook_access", "audiobook_access", "multimedia_access",
                       "reference_only_access", "digital_library_access"},
                      false))},
        {"facility_access",
         joined({{"reading_room_access", true}},
                flags({"silent_zone_access", "study_cabin_access", "computer_wifi_access", "locker_facility",
                       "printing_photocopy_access", "extended_hours_access"},
                      false))},
    };
    int groupOrder = 0;
    for (const auto& [groupKey, rules] : groups) {
        Json group = Json::object();
        group["id"] = ctx.id("plan-rule-group-" + groupKey, seed);
        group["membership_plan_id"] = planId;
        group["group_key"] = groupKey;
        group["label"] = groupKey;
        group["display_order"] = groupOrder++;
        group["created_at"] = ctx.timestamp;
        group["updated_at"] = ctx.timestamp;
        const std::string groupId = group["id"];
        ctx.bundle.addRow("membership_rule_groups", std::move(group));
        int ruleOrder = 0;
        for (const auto& [ruleKey, value] : rules) {
            Json rule = Json::object();
            rule["id"] = ctx.id("plan-rule-" + ruleKey, seed);
            rule["membership_rule_group_id"] = groupId;
            rule["rule_key"] = ruleKey;
            rule["label"] = ruleKey;
            rule["value_type"] = value.is_boolean() ? "boolean" : "number";
            rule["value_json"] = value.dump();
            rule["enabled"] = 1;
            rule["display_order"] = ruleOrder++;
            rule["created_at"] = ctx.timestamp;
            rule["updated_at"] = ctx.timestamp;
            ctx.bundle.addRow("membership_rules", std::move(rule));
        }
    }
}

LegacyKeyedIds LegacyMembershipConverter::buildMembershipPlans() {
    auto& ctx = _context;
    LegacyKeyedIds planMap;
    for (const auto& plan : ctx.target.membershipPlans()) {
        const std::string id = legacyText(plan.value("id", Json()));
        if (!id.empty()) planMap.set(legacyLookupKey(plan.value("name", Json())), id);
    }
    LegacyCodeAllocator codes([&ctx](const std::string& code) { return ctx.target.membershipPlanCodeTaken(code); });

    LegacyPagedReader plans = ctx.pages("mbershipSetting", kSettingsPageSize);
    while (auto row = plans.next()) {
        const std::string rowKey = legacyRowKey(*row);
        const std::string name = membershipPlanName(*row);
        const std::string key = legacyLookupKey(Json(name));
        const bool reused = planMap.contains(key);
        if (!reused) {
            const bool paid = legacyFee(legacyFirstPresent(*row, kPaidColumns)) > 0;
            const std::string id = addPlan(rowKey, name, codes.allocate(legacyCode(Json(name), rowKey)), paid, *row,
                                           planMap.size(), false);
            planMap.set(key, id);
        }
        ctx.addMapping("mbershipSetting", rowKey, "membership_plans", *planMap.find(key),
                       legacyReusedTargetMetadata(reused));
    }
    std::set<std::string> referenced;
    LegacyDistinctValues used(ctx.database, ctx.session, "borrowerDetails", {"memPlan"}, "Legacy plan");
    while (auto value = used.next()) referenced.insert(*value);
    for (const auto& name : referenced) {
        const std::string key = legacyLookupKey(Json(name));
        if (planMap.contains(key)) continue;
        const std::string seed = "referenced-" + key;
        planMap.set(key, addPlan(seed, name, codes.allocate(legacyCode(Json(name), seed)), false, Json::object(),
                                 planMap.size(), false));
    }
    if (planMap.empty()) {
        planMap.set("legacy plan", addPlan("legacy-plan", "Legacy plan", codes.allocate("LEGACY_PLAN"), false,
                                           Json::object(), 0, true));
    }
    return planMap;
}

}  // namespace shelvora::legacy_migration
