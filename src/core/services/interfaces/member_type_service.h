#pragma once

#include <string>

#include "core/models/member_type.h"

namespace shelvora {

// Member types and the templates they start from. Failures are thrown: the local store's errors,
// or the cloud service's CloudMemberTypeException.
class MemberTypeService {
public:
    virtual ~MemberTypeService() = default;

    virtual MemberTypeListResult getMemberTypes(const std::string& tenantId) = 0;
    virtual MemberTypeTemplateResult getTemplates(const std::string& tenantId) = 0;
    // `memberType` has no id yet.
    virtual MemberType createMemberType(const MemberType& memberType) = 0;
    // `memberType` carries its id.
    virtual MemberType updateMemberType(const MemberType& memberType) = 0;
    // `status` is "active" or "inactive".
    virtual MemberType updateMemberTypeStatus(const std::string& status, const std::string& id) = 0;
    virtual void deleteMemberType(const std::string& id) = 0;
};

}  // namespace shelvora
