#include "core/database/sqlite/modules/reading_room/reading_room_members.h"

#include <cmath>

#include "core/database/sqlite/modules/visitors/visitor_rows.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora::reading_room {

using Json = nlohmann::ordered_json;

long long settingNumber(const nlohmann::ordered_json& settings, const char* key, long long fallback) {
    const auto it = settings.find(key);
    if (it == settings.end() || !it->is_number() || !std::isfinite(it->get<double>())) return fallback;
    return static_cast<long long>(std::trunc(it->get<double>()));
}

// Whether the member's plan lets them use the reading room: yes without a rule, with the rule off or
// with an empty value; "false", "0", "no", "off", false and 0 refuse.
bool planIncludesReadingRoom(sqlite::Connection& db, const nlohmann::ordered_json& member) {
    const auto rule = db.queryOne(
        "SELECT r.value_json, r.enabled FROM membership_rules r JOIN membership_rule_groups g "
        "ON g.id = r.membership_rule_group_id WHERE g.membership_plan_id = ? AND r.rule_key = 'reading_room_access' "
        "LIMIT 1",
        {visitors::textOf(member, "membership_plan_id")});
    if (!rule || (*rule)["enabled"] == 0) return true;
    const std::string text = visitors::textOf(*rule, "value_json");
    if (trim(text).empty()) return true;
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) value = text;
    if (value.is_object() && value.contains("value")) value = value["value"];
    if (value.is_null()) return true;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    const std::string word = toLowerAscii(trim(value.is_string() ? value.get<std::string>() : value.dump()));
    return !(word == "false" || word == "0" || word == "no" || word == "off");
}

void assertMemberMayUseReadingRoom(sqlite::Connection& db, const Json& member, const std::string& today) {
    const std::string expiry = trim(visitors::textOf(member, "membership_expiry_date"));
    if (!expiry.empty() && expiry < today) throw refusalError(RefusalCode::reading_room_membership_expired);
    if (!planIncludesReadingRoom(db, member)) {
        throw refusalError(RefusalCode::reading_room_plan_excludes_access);
    }
}

}  // namespace shelvora::reading_room
