#include "core/domain/collection/material_field_builder.h"

#include <set>
#include <sstream>

namespace shelvora::material_fields {
namespace {

std::set<std::string> flagSet(const std::string& flags) {
    std::set<std::string> set;
    std::istringstream in(flags);
    for (std::string flag; in >> flag;) set.insert(flag);
    return set;
}

// key, label, visible, required, searchable: the entries every field starts with.
Json fieldStart(const std::string& key, const std::string& label, const std::set<std::string>& flags) {
    Json field = Json::object();
    field["key"] = key;
    field["label"] = label;
    field["visible"] = flags.count("H") == 0;
    field["required"] = flags.count("R") > 0;
    field["searchable"] = flags.count("S") > 0;
    return field;
}

}  // namespace

Json dataField(const std::string& key, const std::string& label, int order, const std::string& type,
               const std::string& flags, const Json& defaultValue) {
    Json field = fieldStart(key, label, flagSet(flags));
    field["order"] = order;
    field["type"] = type;
    if (!defaultValue.is_null()) field["defaultValue"] = defaultValue;
    return field;
}

Json copyField(const std::string& key, const std::string& label, int order, const std::string& type,
               const std::string& flags, const Json& defaultValue, const Json& options, const Json& extras) {
    const auto set = flagSet(flags);
    Json field = fieldStart(key, label, set);
    if (set.count("LV")) field["lockedVisible"] = true;
    if (set.count("LR")) field["lockedRequired"] = true;
    field["order"] = order;
    field["type"] = type;
    if (!defaultValue.is_null()) field["defaultValue"] = defaultValue;
    const Json choices = options.is_null() ? defaultCopyFieldOptions(key) : options;
    if (!choices.is_null()) field["options"] = choices;
    if (extras.is_object()) {
        for (auto it = extras.begin(); it != extras.end(); ++it) field[it.key()] = it.value();
    }
    return field;
}

Json defaultCopyFieldOptions(const std::string& key) {
    if (key == "acquisitionSource") {
        return {"Purchase",      "Donation",    "Exchange",      "Subscription", "Government Supply",
                "Institutional Deposit", "Open Access", "Self Generated"};
    }
    if (key == "condition") return {"New", "Good", "Fair", "Damaged", "Needs Repair", "Preserved"};
    if (key == "status") {
        return {"Available", "Issued",  "Lost",         "Damaged", "Retired",
                "Withdrawn", "Donated", "Under Repair", "Archived"};
    }
    if (key == "lendingRestriction") return {"No Restriction", "Reference Only", "Restricted", "Special Approval"};
    if (key == "licenseType") {
        return {"Multi User", "Single User", "Perpetual", "Annual subscription", "Metered access", "Open access"};
    }
    return nullptr;
}

Json numbered(const std::vector<Json>& fields) {
    Json list = Json::array();
    int position = 0;
    for (Json field : fields) {
        field["order"] = ++position;
        list.push_back(std::move(field));
    }
    return list;
}

}  // namespace shelvora::material_fields
