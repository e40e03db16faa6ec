#include "core/services/implementations/sqlite/sqlite_member_type_service.h"

#include <nlohmann/json.hpp>

#include "core/database/sqlite/migrations/default_member_password.h"
#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/local_template_seeding.h"
#include "core/database/sqlite/modules/members/member_type_templates.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The store's save form: the type's body with its id when it has one, and the default password
// only as its hash (none when not given, so the stored hash stays).
Json memberTypeLocalRow(const MemberType& memberType) {
    Json row = Json::object();
    if (!memberType.id.empty()) row["id"] = memberType.id;
    Json body = memberType.toJson();
    body.erase("default_password");
    for (auto entry = body.begin(); entry != body.end(); ++entry) {
        row[entry.key()] = entry.value();
        if (entry.key() == "template_key" && memberType.defaultPassword && !memberType.defaultPassword->empty()) {
            row["default_password_hash"] = SecurityService::hashPassword(*memberType.defaultPassword);
        }
    }
    return row;
}

}  // namespace

SqliteMemberTypeService::SqliteMemberTypeService(SqliteDatabase& database) : _database(database) {}

MemberTypeListResult SqliteMemberTypeService::getMemberTypes(const std::string& tenantId) {
    auto& store = _database.memberTypes();
    const auto rows = store.getMemberTypeRows(tenantId);
    if (_database.currentActorHolds("member_types.create")) {
        std::vector<LocalTemplateCandidate> candidates;
        const auto& templates = MemberTypeTemplates::all();
        for (std::size_t position = 0; position < templates.size(); ++position) {
            const auto& item = templates[position];
            if (item.key == "blank") continue;
            MemberType memberType;
            memberType.tenantId = tenantId;
            memberType.name = item.name;
            memberType.code = toUpperAscii(item.key);
            memberType.templateKey = item.key;
            memberType.status = "active";
            memberType.displayOrder = static_cast<long long>(position);
            memberType.fields = item.fields;
            candidates.push_back({item.key, item.name, memberType.code, [this, memberType]() mutable {
                                      // Each seeded type gets its own random starting password,
                                      // kept only as its hash.
                                      memberType.defaultPassword = migrations::generateDefaultMemberPassword();
                                      createMemberType(memberType);
                                  }});
        }
        LocalTemplateSeeding::seedOnce(_database, tenantId, "member_types", rows, candidates);
    }
    MemberTypeListResult result;
    for (const auto& row : store.getMemberTypeRows(tenantId)) result.memberTypes.push_back(MemberType::fromJson(row));
    return result;
}

MemberTypeTemplateResult SqliteMemberTypeService::getTemplates(const std::string&) {
    return MemberTypeTemplateResult{MemberTypeTemplates::all()};
}

MemberType SqliteMemberTypeService::createMemberType(const MemberType& memberType) {
    return MemberType::fromJson(_database.memberTypes().createMemberTypeRow(memberTypeLocalRow(memberType)));
}

MemberType SqliteMemberTypeService::updateMemberType(const MemberType& memberType) {
    return MemberType::fromJson(
        _database.memberTypes().updateMemberTypeRow(memberType.id, memberTypeLocalRow(memberType)));
}

MemberType SqliteMemberTypeService::updateMemberTypeStatus(const std::string& status, const std::string& id) {
    return MemberType::fromJson(_database.memberTypes().updateMemberTypeStatusRow(id, status));
}

void SqliteMemberTypeService::deleteMemberType(const std::string& id) { _database.memberTypes().deleteMemberTypeRow(id); }

}  // namespace shelvora
