#include "core/services/implementations/cloud/cloud_library_service.h"

#include "core/api/secure_api_client.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_answer_member.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using cloud::CloudQuery;

// The sentence each failing operation shows when the result brings no message of its own.
struct Fallback {
    static constexpr const char* create = "Unable to create library.";
    static constexpr const char* update = "Unable to update library.";
    static constexpr const char* uploadImage = "Unable to upload library image.";
    static constexpr const char* removeImage = "Unable to remove library image.";
    static constexpr const char* remove = "Unable to delete library.";
    static constexpr const char* saveDna = "Unable to save library setup.";
    static constexpr const char* updateOrganization = "Unable to update organization.";
    static constexpr const char* checkSubdomain = "Unable to check Library ID.";
};

// The answer's list member, each element read by Model::fromJson; none when the member is not a
// list. Throws FormatError for an element that is not an object.
template <typename Model>
SecureApiClient::FromJson<std::optional<std::vector<Model>>> listMember(std::string key) {
    return [key = std::move(key)](const Json& answer) -> std::optional<std::vector<Model>> {
        const auto it = answer.find(key);
        if (it == answer.end() || !it->is_array()) return std::nullopt;
        std::vector<Model> models;
        for (const auto& element : *it) {
            if (!element.is_object()) throw FormatError("The answer's \"" + key + "\" must hold objects.");
            models.push_back(Model::fromJson(element));
        }
        return models;
    };
}

// "tenant_id", "name", "description", then the form's further fields in their own order.
Json libraryBody(const std::string& tenantId, const std::string& name, const std::string& description,
                 const Json& profile) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["name"] = name;
    body["description"] = description;
    if (profile.is_object()) {
        for (const auto& [key, value] : profile.items()) body[key] = value;
    }
    return body;
}

bool hasPath(const std::optional<std::string>& path) { return path && !isBlank(*path); }

std::string libraryPath(const std::string& libraryId) { return CloudPath("/libraries").segment(libraryId).str(); }

std::string dnaPath(const std::string& tenantId) {
    return CloudQuery().add("tenant_id", tenantId).appendTo("/organization/library-dna");
}

// The settings of the answer's "tenant" object with its "capabilities"; none without a tenant.
std::optional<OrganizationSettings> readSettings(const Json& answer) {
    const auto tenant = answer.find("tenant");
    if (tenant == answer.end() || !tenant->is_object()) return std::nullopt;
    const auto capabilities = answer.find("capabilities");
    return OrganizationSettings::fromJson(*tenant, capabilities == answer.end() ? Json(nullptr) : *capabilities);
}

}  // namespace

CloudLibraryService::CloudLibraryService(std::shared_ptr<SecureApiClient> cloudApi) : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudLibraryService needs the client");
}

std::vector<Tenant> CloudLibraryService::getTenants() {
    const auto result = _cloudApi->get<std::optional<std::vector<Tenant>>>("/tenants", listMember<Tenant>("tenants"));
    if (!result.success || !result.data || !*result.data) return {};
    return **result.data;
}

std::vector<Library> CloudLibraryService::getLibraries(const std::string& tenantId, const std::optional<std::string>&,
                                                       const std::optional<std::string>&) {
    const auto path = CloudQuery().nonBlank("tenant_id", tenantId).appendTo("/libraries");
    const auto result = _cloudApi->get<std::optional<std::vector<Library>>>(path, listMember<Library>("libraries"));
    if (!result.success || !result.data || !*result.data) return {};
    return **result.data;
}

Library CloudLibraryService::createLibrary(const std::string& tenantId, const std::string& name,
                                           const std::string& description, const Json& profile,
                                           const std::optional<std::string>& imagePath) {
    const auto result = _cloudApi->post<std::optional<Library>>(
        "/libraries", {.body = libraryBody(tenantId, name, description, profile)},
        cloud::objectMember<Library>("library"));
    Library created = cloud::requireValue<CloudLibraryException>(result, Fallback::create);
    if (!hasPath(imagePath)) return created;
    return uploadLibraryImage(created.id, *imagePath);
}

Library CloudLibraryService::updateLibrary(const std::string& tenantId, const std::string& libraryId,
                                           const std::string& name, const std::string& description, const Json& profile,
                                           const std::optional<std::string>& imagePath, bool removeImage) {
    const auto result = _cloudApi->put<std::optional<Library>>(libraryPath(libraryId),
                                                               libraryBody(tenantId, name, description, profile),
                                                               cloud::objectMember<Library>("library"));
    Library updated = cloud::requireValue<CloudLibraryException>(result, Fallback::update);
    if (hasPath(imagePath)) return uploadLibraryImage(libraryId, *imagePath);
    if (!removeImage) return updated;
    const auto removal = _cloudApi->del<std::optional<Library>>(
        CloudPath(libraryPath(libraryId)).literal("/image").str(), {}, cloud::objectMember<Library>("library"));
    return cloud::requireValue<CloudLibraryException>(removal, Fallback::removeImage);
}

Library CloudLibraryService::uploadLibraryImage(const std::string& libraryId, const std::string& imagePath) {
    const auto result = _cloudApi->postMultipart<std::optional<Library>>(
        CloudPath(libraryPath(libraryId)).literal("/image").str(), {}, {{"image", imagePath}},
        cloud::objectMember<Library>("library"));
    return cloud::requireValue<CloudLibraryException>(result, Fallback::uploadImage);
}

void CloudLibraryService::deleteLibrary(const std::string& libraryId) {
    cloud::requireOk<CloudLibraryException>(_cloudApi->del(libraryPath(libraryId)), Fallback::remove);
}

std::optional<OrganizationSettings> CloudLibraryService::getOrganizationSettings(
    const std::optional<std::string>& tenantId) {
    const auto path = CloudQuery().nonBlank("tenant_id", tenantId).appendTo("/organization/settings");
    const auto result = _cloudApi->get<std::optional<OrganizationSettings>>(path, readSettings);
    if (!result.success || !result.data) return std::nullopt;
    return *result.data;
}

OrganizationSettings CloudLibraryService::updateOrganizationSettings(const OrganizationSettings& settings,
                                                                     const std::optional<std::string>& logoPath) {
    SecureApiClient::FormFiles files;
    if (hasPath(logoPath)) files.emplace_back("logo", *logoPath);
    const auto result = _cloudApi->postMultipart<std::optional<OrganizationSettings>>(
        "/organization/settings", settings.toFormFields(), files, readSettings);
    return cloud::requireValue<CloudLibraryException>(result, Fallback::updateOrganization);
}

SubdomainCheckResult CloudLibraryService::checkSubdomain(const std::string& subdomain,
                                                         const std::optional<std::string>& tenantId) {
    const auto path = CloudQuery()
                          .add("subdomain", subdomain)
                          .nonBlank("tenant_id", tenantId)
                          .appendTo("/organization/subdomain/check");
    const auto result = _cloudApi->get<SubdomainCheckResult>(path, SubdomainCheckResult::fromJson);
    if (result.success && result.data) return *result.data;
    return SubdomainCheckResult{.available = false, .message = cloud::failureMessage(result, Fallback::checkSubdomain)};
}

LibraryDnaProfile CloudLibraryService::getLibraryDna(const std::string& tenantId) {
    // A failed load offers the questionnaire again rather than hiding it.
    const auto result = _cloudApi->get<std::optional<LibraryDnaProfile>>(
        dnaPath(tenantId), cloud::objectMember<LibraryDnaProfile>("library_dna"));
    if (!result.success || !result.data || !*result.data) return LibraryDnaProfile::defaultProfile();
    return **result.data;
}

LibraryDnaProfile CloudLibraryService::saveLibraryDna(const std::string& tenantId, const Json& answers,
                                                      long long currentStep, const std::string& status) {
    Json body = Json::object();
    body["status"] = status;
    body["current_step"] = currentStep;
    body["answers"] = answers;
    const auto result = _cloudApi->put<std::optional<LibraryDnaProfile>>(
        dnaPath(tenantId), body, cloud::objectMember<LibraryDnaProfile>("library_dna"));
    return cloud::requireValue<CloudLibraryException>(result, Fallback::saveDna);
}

}  // namespace shelvora
