#pragma once

#include "core/services/interfaces/member_type_service.h"

namespace shelvora {

class SqliteDatabase;

// Member types of local mode over the local member type store, which checks the actor's
// permission keys. The store cannot write member types yet, so the writing operations (and the
// seeding of the built-in templates that needs them) refuse with kNotAvailableMessage.
class SqliteMemberTypeService final : public MemberTypeService {
public:
    static constexpr const char* kNotAvailableMessage = "This action is not available in local mode yet.";

    explicit SqliteMemberTypeService(SqliteDatabase& database);

    MemberTypeListResult getMemberTypes(const std::string& tenantId) override;
    // The built-in templates, whatever organization is named.
    MemberTypeTemplateResult getTemplates(const std::string& tenantId) override;
    MemberType createMemberType(const MemberType& memberType) override;
    MemberType updateMemberType(const MemberType& memberType) override;
    MemberType updateMemberTypeStatus(const std::string& status, const std::string& id) override;
    void deleteMemberType(const std::string& id) override;

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
