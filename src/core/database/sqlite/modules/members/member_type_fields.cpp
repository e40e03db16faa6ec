#include "core/database/sqlite/modules/members/member_type_fields.h"

#include <algorithm>

#include "core/database/sqlite/modules/member_type_module.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora::members {

namespace {

Json fixedMemberTypeField(const char* key, const char* label, int order, const char* inputType, bool required,
                          const Json& validation) {
    return Json{{"field_key", key}, {"label", label},   {"section", "general"},    {"input_type", inputType},
                {"required", required}, {"locked", true}, {"enabled", true}, {"validation", validation},
                {"display_order", order}};
}

const Json& fixedMemberTypeFields() {
    static const Json kFixed = Json::array({
        fixedMemberTypeField("profile_image", "Profile Image", 1, "image", false, Json::object()),
        fixedMemberTypeField("library_card_number", "Member ID", 2, "text", true, Json{{"unique", true}}),
        fixedMemberTypeField("full_name", "Name", 3, "text", true, Json::object()),
        fixedMemberTypeField("email", "Email", 4, "email", true, Json{{"unique", true}}),
    });
    return kFixed;
}

long long memberTypeFieldOrder(const Json& field, long long fallback) {
    return wholeNumberText(field.value("display_order", Json(nullptr))).value_or(fallback);
}

bool memberTypeFlagSet(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() == 1;
    return value.is_string() && value.get<std::string>() == "1";
}

bool memberTypeFlagCleared(const Json& value) {
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number()) return value.get<double>() == 0;
    return value.is_string() && value.get<std::string>() == "0";
}

}  // namespace

std::string memberTypeCodeFromName(std::string_view name) {
    std::string code;
    for (const char c : toUpperAscii(name)) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            code.push_back(c);
        } else if (!code.empty() && code.back() != '_') {
            code.push_back('_');
        }
    }
    while (!code.empty() && code.back() == '_') code.pop_back();
    return code.empty() ? "MEMBER_TYPE" : code;
}

Json normalizedMemberTypeFieldValidation(const Json& field) {
    Json source = field.value("validation", Json(nullptr));
    if (source.is_null()) source = field.value("validation_json", Json(nullptr));
    Json validation = jsonObject(source);
    if (MemberTypeModule::servedInputType(field.value("input_type", Json(nullptr))) == "image") validation.erase("unique");
    return validation;
}

Json normalizeMemberTypeFields(const Json& fields) {
    std::vector<Json> gathered;
    if (fields.is_array()) {
        for (const auto& field : fields) {
            if (!field.is_object()) continue;
            const std::string key = trimmedAt(field, "field_key");
            if (key.empty()) continue;
            const auto same = std::find_if(gathered.begin(), gathered.end(),
                                           [&](const Json& known) { return trimmedAt(known, "field_key") == key; });
            // A later field with the same key takes the earlier one's place.
            if (same != gathered.end()) {
                *same = field;
            } else {
                gathered.push_back(field);
            }
        }
    }
    const bool anyGiven = fields.is_array() && std::any_of(fields.begin(), fields.end(), [](const Json& f) { return f.is_object(); });
    if (!anyGiven) return fixedMemberTypeFields();

    for (const auto& fixed : fixedMemberTypeFields()) {
        const std::string key = fixed["field_key"].get<std::string>();
        auto given = std::find_if(gathered.begin(), gathered.end(),
                                  [&](const Json& field) { return trimmedAt(field, "field_key") == key; });
        if (given == gathered.end()) {
            gathered.push_back(fixed);
            continue;
        }
        Json merged;
        if (key == "profile_image") {
            merged = fixed;
            for (const auto& [entry, value] : given->items()) merged[entry] = value;
        } else {
            merged = *given;
            for (const auto& [entry, value] : fixed.items()) merged[entry] = value;
        }
        merged["locked"] = true;
        merged["enabled"] = true;
        *given = merged;
    }
    for (auto& field : gathered) {
        const std::string key = trimmedAt(field, "field_key");
        if (key == "profile_image") {
            field["locked"] = true;
            field["enabled"] = true;
            field["display_order"] = memberTypeFieldOrder(field, 1);
            field["validation"] = normalizedMemberTypeFieldValidation(field);
        } else if (key == "email") {
            // Members sign in with their e-mail: it is unique whatever a stored type says.
            Json validation = normalizedMemberTypeFieldValidation(field);
            validation["unique"] = true;
            field["validation"] = validation;
        } else if (key == "library_card_number") {
            field["locked"] = true;
            field["enabled"] = true;
            field["required"] = true;
            field["display_order"] = memberTypeFieldOrder(field, 2);
            Json validation = normalizedMemberTypeFieldValidation(field);
            validation["unique"] = true;
            field["validation"] = validation;
        }
    }
    std::stable_sort(gathered.begin(), gathered.end(), [](const Json& a, const Json& b) {
        return memberTypeFieldOrder(a, 0) < memberTypeFieldOrder(b, 0);
    });
    return Json(gathered);
}

void replaceMemberTypeFields(sqlite::Connection& db, std::string_view typeId, const Json& fields, const std::string& now) {
    const std::string type(typeId);
    db.execute("DELETE FROM member_type_fields WHERE member_type_id = ?", {type});
    long long position = 0;
    for (const auto& field : fields) {
        ++position;
        Json options = field.value("options", Json(nullptr));
        if (options.is_null()) options = field.value("options_json", Json(nullptr));
        Json optionList = Json::array();
        for (const auto& option : MemberTypeModule::fieldOptions(options)) optionList.push_back(option);
        const Json section = field.value("section", Json(nullptr));
        insertMemberStoreRow(
            db, "member_type_fields",
            Json{{"id", SecurityService::generateUuidV7()},
                 {"member_type_id", type},
                 {"field_key", textAt(field, "field_key").value_or("")},
                 {"label", textAt(field, "label").value_or("")},
                 {"section", section.is_null() ? std::string("general") : textAt(field, "section").value_or("general")},
                 {"input_type", MemberTypeModule::servedInputType(field.value("input_type", Json(nullptr)))},
                 {"required", memberTypeFlagSet(field.value("required", Json(nullptr))) ? 1 : 0},
                 {"locked", memberTypeFlagSet(field.value("locked", Json(nullptr))) ? 1 : 0},
                 {"enabled", memberTypeFlagCleared(field.value("enabled", Json(nullptr))) ? 0 : 1},
                 {"options_json", optionList.dump()},
                 {"validation_json", normalizedMemberTypeFieldValidation(field).dump()},
                 {"display_order", memberTypeFieldOrder(field, position)},
                 {"created_at", now},
                 {"updated_at", now}});
    }
}

}  // namespace shelvora::members
