#include "core/database/sqlite/modules/members/member_id_numbering.h"

#include <algorithm>

#include "core/database/sqlite/modules/members/stationary_settings.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::members {

namespace {

constexpr long long kMemberIdSearchLimit = 100000;

long long clampedSetting(const Json& settings, const char* key, long long fallback, long long low, long long high) {
    const long long value = wholeNumberText(settings.value(key, Json(nullptr))).value_or(fallback);
    return std::clamp(value, low, high);
}

std::string settingText(const Json& settings, const char* key) {
    return settings.value(key, Json("")).is_string() ? settings.value(key, Json("")).get<std::string>() : "";
}

}  // namespace

std::string cleanMemberIdText(const Json& value) {
    const std::string text = value.is_string() ? value.get<std::string>() : value.is_null() ? "" : value.dump();
    std::string cleaned;
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            cleaned.push_back(c);
        }
    }
    return cleaned;
}

std::string cleanMemberIdSeparator(const Json& value) {
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    if (!text.empty() && (text[0] == '-' || text[0] == '_')) return text.substr(0, 1);
    return "";
}

Json normalizeMemberIdSettings(const Json& value) {
    const Json stored = jsonObject(value);
    const Json useCode = stored.value("use_member_type_code", Json(nullptr));
    const std::string resetRule = textAt(stored, "reset_rule").value_or("");
    Json settings = Json::object();
    settings["mode"] = textAt(stored, "mode").value_or("") == "auto" ? "auto" : "manual";
    settings["prefix"] = cleanMemberIdText(stored.value("prefix", Json(nullptr)));
    settings["use_member_type_code"] = (useCode.is_boolean() && useCode.get<bool>()) ||
                                       (useCode.is_number_integer() && useCode.get<long long>() == 1) ||
                                       (useCode.is_string() && useCode.get<std::string>() == "1");
    settings["member_type_chars"] = clampedSetting(stored, "member_type_chars", 3, 1, 8);
    settings["separator"] = cleanMemberIdSeparator(stored.value("separator", Json(nullptr)));
    settings["starting_number"] = std::max(1LL, wholeNumberText(stored.value("starting_number", Json(nullptr))).value_or(1));
    settings["current_number"] = std::max(0LL, wholeNumberText(stored.value("current_number", Json(nullptr))).value_or(0));
    settings["total_digits"] = clampedSetting(stored, "total_digits", 5, 1, 12);
    settings["postfix"] = cleanMemberIdText(stored.value("postfix", Json(nullptr)));
    settings["reset_rule"] = resetRule == "yearly" || resetRule == "monthly" ? resetRule : "never";
    return settings;
}

std::string formatMemberId(const Json& settings, const Json& memberType, long long number) {
    std::vector<std::string> parts;
    if (const auto prefix = settingText(settings, "prefix"); !prefix.empty()) parts.push_back(prefix);
    if (settings.value("use_member_type_code", false) && memberType.is_object()) {
        const std::string code = textAt(memberType, "code").value_or("");
        const std::string source = code.empty() ? textAt(memberType, "name").value_or("") : code;
        const std::string cleaned = cleanMemberIdText(Json(source));
        const auto chars = static_cast<std::size_t>(settings.value("member_type_chars", 3LL));
        if (!cleaned.empty()) parts.push_back(cleaned.substr(0, std::min(chars, cleaned.size())));
    }
    std::string serial = std::to_string(number);
    const auto digits = static_cast<std::size_t>(settings.value("total_digits", 5LL));
    if (serial.size() < digits) serial.insert(0, digits - serial.size(), '0');
    parts.push_back(serial);
    if (const auto postfix = settingText(settings, "postfix"); !postfix.empty()) parts.push_back(postfix);
    return join(parts, settingText(settings, "separator"));
}

long long nextMemberIdStartNumber(sqlite::Connection& db, std::string_view organization, const Json& settings) {
    const long long starting = std::max(1LL, settings.value("starting_number", 1LL));
    if (!db.queryOne("SELECT 1 FROM members WHERE tenant_id = ? LIMIT 1", {std::string(organization)})) return starting;
    const long long current = settings.value("current_number", 0LL);
    return current < 1 ? starting : current + 1;
}

bool memberIdExists(sqlite::Connection& db, std::string_view organization, std::string_view memberId,
                    const std::optional<std::string>& excludeMemberId) {
    sqlite::Params params{std::string(organization), toLowerAscii(trim(memberId))};
    std::string exclusion;
    if (excludeMemberId) {
        exclusion = " AND id != ?";
        params.emplace_back(*excludeMemberId);
    }
    // The expression index on (tenant_id, LOWER(library_card_number)), named: with an edit's
    // exclusion and no statistics the planner may prefer a covering index of the organization and
    // test every member in it.
    if (db.queryOne("SELECT 1 FROM members INDEXED BY idx_members_tenant_member_id_lower WHERE tenant_id = ? AND "
                    "LOWER(library_card_number) = ?" + exclusion +
                        " LIMIT 1",
                    params)) {
        return true;
    }
    params = {std::string(organization), kMemberIdKey, uniqueFieldValue(memberId)};
    exclusion.clear();
    if (excludeMemberId) {
        exclusion = " AND member_id != ?";
        params.emplace_back(*excludeMemberId);
    }
    return db
        .queryOne("SELECT 1 FROM member_field_values WHERE tenant_id = ? AND field_key = ? AND unique_value = ?" +
                      exclusion + " LIMIT 1",
                  params)
        .has_value();
}

Json nextAvailableMemberId(sqlite::Connection& db, std::string_view organization, const Json& settings,
                           const Json& memberType, std::optional<long long> startNumber,
                           const std::set<std::string>& reserved) {
    long long number = startNumber ? *startNumber : nextMemberIdStartNumber(db, organization, settings);
    for (long long tried = 0; tried < kMemberIdSearchLimit; ++tried, ++number) {
        const std::string id = formatMemberId(settings, memberType, number);
        const std::string key = toLowerAscii(trim(id));
        if (key.empty() || reserved.count(key) || memberIdExists(db, organization, id)) continue;
        return Json{{"member_id", id}, {"next_number", number}};
    }
    throw refusalError(RefusalCode::member_id_generation_failed);
}

std::string submittedMemberId(const Json& fieldValues) {
    for (const auto& entry : fieldValues) {
        if (fieldKeyOf(entry) == kMemberIdKey) return trim(display(entry.value("value", Json(nullptr))));
    }
    return "";
}

Json withGeneratedMemberId(sqlite::Connection& db, std::string_view organization, Json& stationary,
                           const Json& memberType, const Json& fieldValues) {
    if (!submittedMemberId(fieldValues).empty() || trim(organization).empty()) return fieldValues;
    Json settings = normalizeMemberIdSettings(stationary.value("member_id", Json(nullptr)));
    if (settings["mode"] != "auto") return fieldValues;

    const Json found = nextAvailableMemberId(db, organization, settings, memberType);
    settings["current_number"] = found["next_number"];
    stationary["member_id"] = settings;
    writeStationarySettings(db, organization, stationary);

    Json values = Json::array();
    for (const auto& entry : fieldValues) {
        if (entry.value("field_key", Json(nullptr)) != kMemberIdKey) values.push_back(entry);
    }
    values.push_back(Json{{"field_key", kMemberIdKey}, {"value", found["member_id"]}});
    return values;
}

Json memberTypeForPreview(sqlite::Connection& db, std::string_view organization, std::string_view memberTypeId) {
    if (!isBlank(memberTypeId)) {
        if (auto row = db.queryOne("SELECT * FROM member_types WHERE id = ? AND tenant_id = ? AND status = ? LIMIT 1",
                                   {trim(memberTypeId), std::string(organization), "active"})) {
            return *row;
        }
    }
    if (auto row = db.queryOne(
            "SELECT * FROM member_types WHERE tenant_id = ? AND status = ? ORDER BY display_order ASC, name ASC LIMIT 1",
            {std::string(organization), "active"})) {
        return *row;
    }
    return nullptr;
}

}  // namespace shelvora::members
