#include "core/database/sqlite/modules/migration_remap/remap_member_refresh.h"

#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_validation.h"
#include "core/database/sqlite/modules/members/member_values.h"
#include "core/database/sqlite/modules/migration_remap/remap_access.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/database/sqlite/modules/migration_remap/remap_targets.h"
#include "core/errors/errors.h"

namespace shelvora::remap {

void refreshMember(sqlite::Connection& db, const Json& before, const Json& after, const Json& changes) {
    const std::string memberId = column(after, "id");
    const std::string organization = column(after, "tenant_id");
    Json row = after;
    Json derived = Json::object();
    if (row.contains("phone_identity")) {
        const auto phone = members::digits(members::textAt(row, "phone"));
        derived["phone_identity"] =
            phone ? Json(members::digits(members::textAt(row, "dialing_code")).value_or("") + *phone) : Json(nullptr);
        row["phone_identity"] = derived["phone_identity"];
    }
    const bool identityChanged = changes.contains("email") || changes.contains("phone") || changes.contains("dialing_code");
    const std::string userId = column(before, "user_id");
    if (identityChanged && !userId.empty()) {
        const std::string email = changes.contains("email") ? column(row, "email") : std::string();
        const std::optional<std::string> identity =
            changes.contains("phone") || changes.contains("dialing_code") ? members::textAt(row, "phone_identity")
                                                                          : std::nullopt;
        try {
            members::validateUniqueUser(db, email, identity, userId);
        } catch (const StateError&) {
            remapFail("remap_duplicate_identity");
        }
        Json login = Json::object();
        for (const char* name : {"email", "phone", "dialing_code", "phone_identity"}) {
            if (row.contains(name)) login[name] = row[name];
        }
        members::updateMemberStoreRow(db, "users", userId, login);
    }
    if (row.contains("search_index")) {
        const auto plan = db.queryOne("SELECT * FROM membership_plans WHERE id = ?", {bindable(member(row, "membership_plan_id"))});
        const auto type = db.queryOne("SELECT * FROM member_types WHERE id = ?", {bindable(member(row, "member_type_id"))});
        const auto values = db.query("SELECT * FROM member_field_values WHERE member_id = ? ORDER BY id", {memberId});
        Json fieldValues = Json::array();
        for (const auto& value : values) fieldValues.push_back(value);
        derived["search_index"] = members::buildMemberSearchIndex(row, plan ? *plan : Json::object(),
                                                                  type ? *type : Json::object(), fieldValues);
    }
    if (derived.empty()) return;
    members::updateMemberStoreRow(db, "members", memberId, derived);
    if (derived.contains("search_index")) {
        members::syncMemberSearchFts(db, derived["search_index"].get<std::string>(), memberId, organization);
    }
}

}  // namespace shelvora::remap
