#include "core/services/implementations/sqlite/sqlite_member_type_service.h"

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/member_type_templates.h"

namespace shelvora {

SqliteMemberTypeService::SqliteMemberTypeService(SqliteDatabase& database) : _database(database) {}

MemberTypeListResult SqliteMemberTypeService::getMemberTypes(const std::string& tenantId) {
    MemberTypeListResult result;
    for (const auto& row : _database.memberTypes().getMemberTypeRows(tenantId)) {
        result.memberTypes.push_back(MemberType::fromJson(row));
    }
    return result;
}

MemberTypeTemplateResult SqliteMemberTypeService::getTemplates(const std::string&) {
    return MemberTypeTemplateResult{MemberTypeTemplates::all()};
}

MemberType SqliteMemberTypeService::createMemberType(const MemberType&) { throw StateError(kNotAvailableMessage); }

MemberType SqliteMemberTypeService::updateMemberType(const MemberType&) { throw StateError(kNotAvailableMessage); }

MemberType SqliteMemberTypeService::updateMemberTypeStatus(const std::string&, const std::string&) {
    throw StateError(kNotAvailableMessage);
}

void SqliteMemberTypeService::deleteMemberType(const std::string&) { throw StateError(kNotAvailableMessage); }

}  // namespace shelvora
