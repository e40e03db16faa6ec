#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// The organization's public page, its draft and its publication. Answers are the server's maps;
// failures are thrown as StateError.
class PublicPageService {
public:
    virtual ~PublicPageService() = default;

    virtual nlohmann::ordered_json load(const std::string& tenantId) = 0;
    virtual nlohmann::ordered_json saveDraft(const std::string& tenantId, const nlohmann::ordered_json& content) = 0;
    virtual nlohmann::ordered_json publish(const std::string& tenantId, const nlohmann::ordered_json& content) = 0;
};

}  // namespace shelvora
