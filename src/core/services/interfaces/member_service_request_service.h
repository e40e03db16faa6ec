#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/models/member_service_request.h"

namespace shelvora {

// Requests that members send from the public catalogue (cloud only: local mode has none).
// Failures are thrown as the cloud error with the server's message or a fixed sentence.
class MemberServiceRequestService {
public:
    virtual ~MemberServiceRequestService() = default;

    // `page` counts from 1; an empty status or type lists all.
    virtual MemberServiceRequestPage list(const std::string& libraryId, int page, const std::string& status,
                                          const std::string& tenantId, const std::string& type) = 0;
    // The updated request as the server answers it.
    virtual nlohmann::ordered_json review(const nlohmann::ordered_json& request, const std::string& libraryId,
                                          const std::string& reply, const std::string& status,
                                          const std::string& tenantId) = 0;
    // Named `remove` because `delete` is a keyword.
    virtual void remove(const nlohmann::ordered_json& request, const std::string& libraryId,
                        const std::string& reason, const std::string& tenantId) = 0;
};

}  // namespace shelvora
