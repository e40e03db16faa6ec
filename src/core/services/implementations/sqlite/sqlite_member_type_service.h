#pragma once

#include "core/services/interfaces/member_type_service.h"

namespace shelvora {

class SqliteDatabase;

// Member types of local mode over the local member type store, which checks the actor's
// member_types.* keys. Listing first gives the organization, once, a type of every built-in
// template but "blank" that no type takes by key, name or code (code: the key in capitals), each
// with a random eight-digit starting password stored only as its hash; a seeded type deleted
// later stays deleted. A default password travels to the store only as its hash.
class SqliteMemberTypeService final : public MemberTypeService {
public:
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
