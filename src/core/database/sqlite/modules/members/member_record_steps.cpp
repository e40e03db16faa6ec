#include "core/database/sqlite/modules/members/member_record_steps.h"

#include <algorithm>
#include <set>

#include "core/database/sqlite/modules/members/member_email.h"
#include "core/database/sqlite/modules/members/member_id_numbering.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/membership_periods.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::members {

namespace {

// Whether the member's stored row for the key already holds what the row would store. Compared in
// SQL so each value meets the column's affinity and an absent one the column's default, as an
// insert would store them.
bool storedAsWritten(MemberScope& scope, const Json& row) {
    const auto param = [&](const char* column) { return ModuleRowValues::toParam(row.value(column, Json(nullptr))); };
    return scope.db
        .queryOne("SELECT 1 FROM member_field_values WHERE member_id = ? AND field_key = ? AND tenant_id IS ? AND "
                  "label IS ? AND input_type IS COALESCE(?, 'text') AND value_json IS ? AND display_value IS ? AND "
                  "unique_value IS ? AND required IS COALESCE(?, 0) AND display_order IS COALESCE(?, 0) LIMIT 1",
                  {param("member_id"), param("field_key"), param("tenant_id"), param("label"), param("input_type"),
                   param("value_json"), param("display_value"), param("unique_value"), param("required"),
                   param("display_order")})
        .has_value();
}

// Replaces the member's row for the key. A plain insert, so a unique value that another member
// holds fails the save instead of replacing that member's row. A value saved as it was keeps its
// row, with its id, times and search texts.
void writeFieldValueRow(MemberScope& scope, const Json& row, MemberRowsStored stored) {
    if (stored == MemberRowsStored::Maybe) {
        if (storedAsWritten(scope, row)) return;
        scope.db.execute("DELETE FROM member_field_values WHERE member_id = ? AND field_key = ?",
                         {textAt(row, "member_id").value_or(""), textAt(row, "field_key").value_or("")});
    }
    insertMemberStoreRow(scope.db, "member_field_values", row);
}

Json fieldValueRow(MemberScope& scope, const Json& memberRow, const std::string& key, const Json& definition,
                   const Json& value, const std::optional<std::string>& uniqueValue) {
    return Json{{"id", SecurityService::generateUuidV7()},
                {"tenant_id", memberRow.value("tenant_id", Json(nullptr))},
                {"member_id", memberRow.value("id", Json(nullptr))},
                {"field_key", key},
                {"label", definition.value("label", Json(nullptr))},
                {"input_type", definition.value("input_type", Json(nullptr))},
                {"value_json", Json{{"value", value}}.dump()},
                {"display_value", display(value)},
                {"unique_value", uniqueValue ? Json(*uniqueValue) : Json(nullptr)},
                {"required", definition.value("required", Json(0))},
                {"display_order", definition.value("display_order", Json(0))},
                {"created_at", scope.now},
                {"updated_at", scope.now}};
}

}  // namespace

Json activeMemberType(MemberScope& scope, std::string_view id) {
    const auto row = scope.db.queryOne(
        "SELECT * FROM member_types WHERE id = ? AND tenant_id = ? AND status = ? LIMIT 1",
        {trim(id), scope.organization, "active"});
    if (!row) throw refusalError(RefusalCode::member_type_inactive);
    return *row;
}

Json activeMembershipPlan(MemberScope& scope, std::string_view id) {
    Json plan = membershipPlanForPeriod(scope.db, scope.organization, id, true);
    if (plan.is_null()) throw refusalError(RefusalCode::membership_plan_inactive);
    return plan;
}

std::vector<sqlite::Row> enabledMemberTypeFields(sqlite::Connection& db, std::string_view memberTypeId) {
    return db.query("SELECT * FROM member_type_fields WHERE member_type_id = ? AND enabled = 1 ORDER BY display_order ASC",
                    {std::string(memberTypeId)});
}

namespace {

Json coreValuesWith(MemberScope& scope, const Json& memberType, const Json& fieldValues, const Json& organization,
                    const Json* emailSettings) {
    const Json values = valuesByKey(fieldValues);
    const Json phoneParts = phoneInput(values.value("phone", Json(nullptr)));

    const auto phone = digits(textAt(phoneParts, "phone"));
    const Json dialingCode =
        phoneParts.contains("dialing_code") ? phoneParts["dialing_code"] : organization.value("dialing_code", Json(nullptr));
    std::string email = toLowerAscii(trim(textAt(values, "email").value_or("")));
    if (email.empty()) {
        const Json settings = emailSettings ? *emailSettings : memberEmailSettingsFor(scope.db, scope.organization);
        if (settings["mode"] == "auto") email = generateMemberEmail(scope.db, memberType, values, settings);
    }
    if (email.empty()) throw refusalError(RefusalCode::member_login_email_required);

    const auto pick = [&](const char* partKey, const char* organizationKey) {
        const auto part = textAt(phoneParts, partKey);
        return part ? Json(*part) : organization.value(organizationKey, Json(nullptr));
    };
    const auto image = textAt(values, "profile_image");
    Json core = Json::object();
    core["full_name"] = trim(textAt(values, "full_name").value_or(""));
    core["email"] = email;
    core["email_is_virtual"] = isGeneratedMemberEmail(email) ? 1 : 0;
    core["dialing_code"] = dialingCode.is_null() || dialingCode.is_string() ? dialingCode : Json(dialingCode.dump());
    core["country"] = pick("country", "country");
    core["country_iso"] = pick("country_iso", "country_iso");
    core["phone"] = phone ? Json(*phone) : Json(nullptr);
    core["phone_identity"] =
        phone ? Json(digits(textAt(core, "dialing_code")).value_or("") + *phone) : Json(nullptr);
    core["profile_image"] = image ? Json(*image) : Json(nullptr);
    return core;
}

}  // namespace

Json coreValues(MemberScope& scope, const Json& memberType, const Json& fieldValues) {
    const auto organizationRow = scope.db.queryOne("SELECT * FROM tenants WHERE id = ? LIMIT 1", {scope.organization});
    return coreValuesWith(scope, memberType, fieldValues, organizationRow ? Json(*organizationRow) : Json::object(),
                          nullptr);
}

Json coreValues(MemberScope& scope, const Json& memberType, const Json& fieldValues, const Json& organization,
                const Json& emailSettings) {
    return coreValuesWith(scope, memberType, fieldValues, organization, &emailSettings);
}

Json withResolvedEmailValue(const Json& fieldValues, const std::string& email) {
    const std::string lower = toLowerAscii(trim(email));
    if (lower.empty()) return fieldValues;
    Json values = Json::array();
    for (const auto& entry : fieldValues) {
        if (fieldKeyOf(entry) != "email") values.push_back(entry);
    }
    values.push_back(Json{{"field_key", "email"}, {"value", lower}});
    return values;
}

std::vector<std::string> validatedLibraries(MemberScope& scope, const Json& libraryIds) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    if (libraryIds.is_array()) {
        for (const auto& element : libraryIds) {
            std::string id = element.is_string() ? element.get<std::string>() : element.is_null() ? "" : element.dump();
            if (!id.empty() && seen.insert(id).second) ids.push_back(std::move(id));
        }
    }
    if (ids.empty()) throw refusalError(RefusalCode::library_selection_required);
    // Only the organization's own libraries count; a library of another organization is
    // unavailable here whatever its id.
    const auto found = queryInChunks(scope.db, "libraries", "id", ids, "tenant_id = ?", {scope.organization});
    if (found.size() != ids.size()) throw refusalError(RefusalCode::libraries_unavailable);
    scope.database.requireCurrentActorLibraryAccess(ids);
    return ids;
}

void syncMemberLibraries(MemberScope& scope, const Json& memberRow, const std::vector<std::string>& libraryIds,
                         MemberRowsStored stored) {
    const std::string memberId = textAt(memberRow, "id").value_or("");
    if (stored == MemberRowsStored::Maybe) {
        sqlite::Params params{memberId};
        params.insert(params.end(), libraryIds.begin(), libraryIds.end());
        scope.db.execute("DELETE FROM member_libraries WHERE member_id = ? AND library_id NOT IN (" +
                             placeholders(libraryIds.size()) + ")",
                         params);
    }
    for (const auto& library : libraryIds) {
        scope.db.execute(
            "INSERT OR IGNORE INTO member_libraries (id, tenant_id, member_id, library_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {SecurityService::generateUuidV7(), textAt(memberRow, "tenant_id").value_or(""), memberId, library,
             scope.now, scope.now});
    }
}

void replaceMemberValues(MemberScope& scope, const Json& memberRow, const std::vector<sqlite::Row>& enabledFields,
                         const Json& fieldValues, MemberRowsStored stored) {
    const std::string memberId = textAt(memberRow, "id").value_or("");
    const Json values = valuesByKey(fieldValues);
    std::vector<std::string> keptKeys;
    // A key written earlier in this call (a type listing one twice) is replaced as before.
    const auto storedFor = [&](const std::string& key) {
        return stored == MemberRowsStored::None && std::find(keptKeys.begin(), keptKeys.end(), key) == keptKeys.end()
                   ? MemberRowsStored::None
                   : MemberRowsStored::Maybe;
    };
    bool typeHasMemberIdField = false;
    for (const auto& field : enabledFields) {
        const std::string key = textAt(field, "field_key").value_or("");
        const Json value = values.value(key, Json(nullptr));
        const std::string shown = trim(display(value));
        const Json validation = jsonObject(field.value("validation_json", Json(nullptr)));
        // E-mail uniqueness is read from the members' own e-mail, which older stores may hold twice:
        // its field value keeps no unique key that such a store could collide on.
        const bool unique =
            key != "email" && validation.value("unique", Json(false)) == Json(true) && !shown.empty();
        writeFieldValueRow(scope, fieldValueRow(scope, memberRow, key, field, value,
                                                unique ? std::optional<std::string>(uniqueFieldValue(shown))
                                                       : std::nullopt),
                           storedFor(key));
        keptKeys.push_back(key);
        typeHasMemberIdField = typeHasMemberIdField || key == kMemberIdKey;
    }
    const std::string memberIdValue = submittedMemberId(fieldValues);
    if (!typeHasMemberIdField && !memberIdValue.empty()) {
        const Json definition = {{"label", "Member ID"}, {"input_type", "text"}, {"required", 1}, {"display_order", -90}};
        writeFieldValueRow(scope,
                           fieldValueRow(scope, memberRow, kMemberIdKey, definition, Json(memberIdValue),
                                         uniqueFieldValue(memberIdValue)),
                           storedFor(kMemberIdKey));
        keptKeys.push_back(kMemberIdKey);
    }
    if (stored == MemberRowsStored::None) return;
    if (keptKeys.empty()) {
        scope.db.execute("DELETE FROM member_field_values WHERE member_id = ?", {memberId});
        return;
    }
    sqlite::Params params{memberId};
    params.insert(params.end(), keptKeys.begin(), keptKeys.end());
    scope.db.execute("DELETE FROM member_field_values WHERE member_id = ? AND field_key NOT IN (" +
                         placeholders(keptKeys.size()) + ")",
                     params);
}

}  // namespace shelvora::members
