#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/member_type_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud member type request; its text is the message alone.
class CloudMemberTypeException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Member types through the cloud's "/member-types" and "/member-type-templates" resources.
class CloudMemberTypeService final : public MemberTypeService {
public:
    explicit CloudMemberTypeService(std::shared_ptr<SecureApiClient> cloudApi);

    MemberTypeListResult getMemberTypes(const std::string& tenantId) override;
    MemberTypeTemplateResult getTemplates(const std::string& tenantId) override;
    MemberType createMemberType(const MemberType& memberType) override;
    MemberType updateMemberType(const MemberType& memberType) override;
    MemberType updateMemberTypeStatus(const std::string& status, const std::string& id) override;
    void deleteMemberType(const std::string& id) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
