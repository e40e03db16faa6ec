#include "core/services/implementations/cloud/cloud_library_card_service.h"

#include "core/services/diagnostic_id.h"

#include <stdexcept>
#include <utility>

#include "core/api/http_client.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/api/secure_api_client.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;

constexpr const char* kCardSource = "CloudLibraryCardService";
constexpr const char* kCardArchiveTemplate = "Unable to delete card template.";
constexpr const char* kCardCreateList = "Unable to create card list.";
constexpr const char* kCardDeleteList = "Unable to delete card list.";
constexpr const char* kCardDeleteProfile = "Unable to delete printer calibration profile.";
constexpr const char* kCardLoadList = "Unable to load card list.";
constexpr const char* kCardLoadLists = "Unable to load card lists.";
constexpr const char* kCardLoadProfiles = "Unable to load printer calibration profiles.";
constexpr const char* kCardLoadSettings = "Unable to load card settings.";
constexpr const char* kCardLoadTemplates = "Unable to load card templates.";
constexpr const char* kCardRefreshPreview = "Unable to refresh preview sample data.";
constexpr const char* kCardSaveProfile = "Unable to save printer calibration profile.";
constexpr const char* kCardSaveSettings = "Unable to save card settings.";
constexpr const char* kCardSaveTemplate = "Unable to save card template.";
constexpr const char* kCardSetDefault = "Unable to set default template.";

constexpr long long kCardFirstPageSize = 100;

[[noreturn]] void failCardOperation(const char* message) {
    throw CloudLibraryCardException(message, std::nullopt, std::nullopt);
}

template <typename T>
T requireCardData(ServiceResult<T> result, const char* fallback) {
    return cloud::requireData<CloudLibraryCardException>(std::move(result), fallback);
}

// The answer's object member `key`; a missing one fails the operation.
Json cardObjectMember(const Json& answer, const char* key, const char* fallback) {
    return cloud::requireObjectMember<CloudLibraryCardException>(answer, key, fallback);
}

// "?tenant_id=" and the form-encoded id (a blank becomes "+").
std::string cardTenantQuery(const std::string& tenantId) { return "?tenant_id=" + cloud::formEncode(tenantId); }

// The answer's object member `key`, or an empty object.
Json cardObjectOrEmpty(const Json& answer, const char* key) {
    const auto it = answer.find(key);
    return it != answer.end() && it->is_object() ? *it : Json::object();
}

// The answer's list `key`: absent gives none; a member that is not an object is skipped, or
// fails the operation when `strict`.
std::vector<Json> cardListMember(const Json& answer, const char* key, bool strict, const char* fallback) {
    std::vector<Json> out;
    const auto it = answer.find(key);
    if (it == answer.end() || it->is_null()) return out;
    if (!it->is_array()) {
        if (strict) failCardOperation(fallback);
        return out;
    }
    for (const auto& member : *it) {
        if (member.is_object()) {
            out.push_back(member);
        } else if (strict) {
            failCardOperation(fallback);
        }
    }
    return out;
}

// A meta number turned into text and read as a decimal integer.
std::optional<long long> metaNumber(const Json& meta, const char* key) {
    const auto it = meta.find(key);
    if (it == meta.end() || it->is_null()) return std::nullopt;
    const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    try {
        size_t used = 0;
        const long long value = std::stoll(text, &used, 10);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The paging meta of a list detail: its own "meta", else that of its "data" or "list" object.
Json cardListMeta(const Json& answer) {
    if (const auto it = answer.find("meta"); it != answer.end() && it->is_object()) return *it;
    for (const char* holder : {"data", "list"}) {
        const auto inner = answer.find(holder);
        if (inner == answer.end() || !inner->is_object()) continue;
        if (const auto it = inner->find("meta"); it != inner->end() && it->is_object()) return *it;
    }
    return Json::object();
}

// The first non-empty list of objects among "members", "items" and "data".
std::vector<Json> firstMemberList(const Json& holder) {
    for (const char* key : {"members", "items", "data"}) {
        const auto it = holder.find(key);
        if (it == holder.end() || !it->is_array()) continue;
        std::vector<Json> members;
        for (const auto& member : *it) {
            if (member.is_object()) members.push_back(member);
        }
        if (!members.empty()) return members;
    }
    return {};
}

std::vector<Json> cardListMembers(const Json& answer) {
    auto members = firstMemberList(answer);
    if (!members.empty()) return members;
    for (const char* holder : {"data", "list"}) {
        const auto inner = answer.find(holder);
        if (inner == answer.end() || !inner->is_object()) continue;
        members = firstMemberList(*inner);
        if (!members.empty()) return members;
    }
    return {};
}

}  // namespace

CloudLibraryCardService::CloudLibraryCardService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudLibraryCardService needs the client");
}

std::string CloudLibraryCardService::diagnosticId(const std::string& value) {
    return shelvora::diagnosticId(value);
}

Json CloudLibraryCardService::archiveTemplate(const std::string& templateId) {
    const auto path = CloudPath("/library-cards/templates").segment(templateId).literal("/archive").str();
    const auto answer = requireCardData(_cloudApi->post<Json>(path, {}, cloud::wholeAnswer), kCardArchiveTemplate);
    return cardObjectMember(answer, "template", kCardArchiveTemplate);
}

Json CloudLibraryCardService::createCardList(const std::string& tenantId, const std::string& name,
                                             const std::string& description, const std::vector<std::string>& memberIds,
                                             const std::string& /*createdBy*/) {
    // The server records the signed-in user as the creator.
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["name"] = name;
    body["description"] = description;
    body["member_ids"] = memberIds;
    const auto answer = requireCardData(
        _cloudApi->post<Json>("/library-cards/lists", {.body = std::move(body)}, cloud::wholeAnswer), kCardCreateList);
    return cardObjectMember(answer, "list", kCardCreateList);
}

void CloudLibraryCardService::deleteCardList(const std::string& listId, bool, const std::string&) {
    cloud::requireSuccess<CloudLibraryCardException>(
        _cloudApi->del(CloudPath("/library-cards/lists").segment(listId).str()), kCardDeleteList);
}

void CloudLibraryCardService::deletePrinterCalibrationProfile(const std::string& profileId) {
    cloud::requireSuccess<CloudLibraryCardException>(
        _cloudApi->del(CloudPath("/library-cards/printer-calibration-profiles").segment(profileId).str()),
        kCardDeleteProfile);
}

Json CloudLibraryCardService::_getCardListDetailPage(const std::string& listId, long long page, long long perPage) {
    const auto path = CloudPath("/library-cards/lists").segment(listId).str() + "?page=" + std::to_string(page) +
                      "&per_page=" + std::to_string(perPage);
    return requireCardData(_cloudApi->get<Json>(path, cloud::wholeAnswer), kCardLoadList);
}

Json CloudLibraryCardService::getCardListDetail(const std::string& listId, bool canManageAll,
                                                const std::string& userId) {
    const std::string detail =
        "list=" + listId + " user=" + diagnosticId(userId) + " canManageAll=" + (canManageAll ? "true" : "false");
    SupportLogger::action(kCardSource, "getCardListDetail", detail);
    try {
        Json first = _getCardListDetailPage(listId, 1, kCardFirstPageSize);
        const Json meta = cardListMeta(first);
        const long long total = std::max(0LL, metaNumber(meta, "total").value_or(0));
        const long long perPage = metaNumber(meta, "per_page").value_or(kCardFirstPageSize);
        long long pages = perPage >= 1 ? (total + perPage - 1) / perPage : 1;
        if (pages <= 1) {
            SupportLogger::log(std::string(kCardSource) + ": getCardListDetail SUCCESS | list=" + listId +
                               " members=" + std::to_string(total) + " pages=" + std::to_string(pages));
            return first;
        }
        // A runaway total cannot keep the fetch going for ever.
        pages = std::min<long long>(pages, kMaxListPages);
        auto members = cardListMembers(first);
        for (long long page = 2; page <= pages; ++page) {
            const auto found = cardListMembers(_getCardListDetailPage(listId, page, perPage));
            // A page without members means the server has nothing more to give.
            if (found.empty()) break;
            members.insert(members.end(), found.begin(), found.end());
        }
        first["members"] = members;
        SupportLogger::log(std::string(kCardSource) + ": getCardListDetail SUCCESS | list=" + listId +
                           " members=" + std::to_string(members.size()) + " pages=" + std::to_string(pages));
        return first;
    } catch (const std::exception& error) {
        SupportLogger::error(kCardSource, "getCardListDetail", error.what(), detail);
        throw;
    }
}

std::vector<Json> CloudLibraryCardService::getCardLists(const std::string& tenantId, bool canManageAll,
                                                        const std::string& userId) {
    const std::string path = "/library-cards/lists" + cardTenantQuery(tenantId);
    const std::string detail = "tenant=" + tenantId + " user=" + diagnosticId(userId) +
                               " canManageAll=" + (canManageAll ? "true" : "false") + " path=" + path;
    SupportLogger::action(kCardSource, "getCardLists", detail);
    try {
        auto lists = cardListMember(requireCardData(_cloudApi->get<Json>(path, cloud::wholeAnswer), kCardLoadLists),
                                    "lists", true, kCardLoadLists);
        SupportLogger::log(std::string(kCardSource) + ": getCardLists SUCCESS | count=" + std::to_string(lists.size()));
        return lists;
    } catch (const std::exception& error) {
        SupportLogger::error(kCardSource, "getCardLists", error.what(), detail);
        throw;
    }
}

std::vector<Json> CloudLibraryCardService::getPrinterCalibrationProfiles(const std::string& tenantId,
                                                                         const std::string& /*userId*/) {
    const auto answer =
        requireCardData(_cloudApi->get<Json>("/library-cards/printer-calibration-profiles" + cardTenantQuery(tenantId),
                                             cloud::wholeAnswer),
                        kCardLoadProfiles);
    return cardListMember(answer, "profiles", true, kCardLoadProfiles);
}

Json CloudLibraryCardService::getSettings(const std::string& tenantId) {
    return cardObjectOrEmpty(
        requireCardData(_cloudApi->get<Json>("/library-cards/settings" + cardTenantQuery(tenantId), cloud::wholeAnswer),
                        kCardLoadSettings),
        "settings");
}

std::vector<Json> CloudLibraryCardService::getTemplates(const std::string& tenantId) {
    const auto answer = requireCardData(
        _cloudApi->get<Json>("/library-cards" + cardTenantQuery(tenantId), cloud::wholeAnswer), kCardLoadTemplates);
    return cardListMember(answer, "templates", false, kCardLoadTemplates);
}

Json CloudLibraryCardService::refreshPreviewSampleData(const std::vector<std::string>& fields,
                                                       const std::string& tenantId) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["fields"] = fields;
    const auto answer = requireCardData(_cloudApi->post<Json>("/library-cards/preview-sample-data/refresh",
                                                              {.body = std::move(body)}, cloud::wholeAnswer),
                                        kCardRefreshPreview);
    return cardObjectOrEmpty(answer, "preview_sample_data");
}

Json CloudLibraryCardService::savePrinterCalibrationProfile(const Json& profile, const std::string& tenantId,
                                                            const std::string& /*userId*/) {
    Json body = profile.is_object() ? profile : Json::object();
    body["tenant_id"] = tenantId;
    const auto answer = requireCardData(_cloudApi->post<Json>("/library-cards/printer-calibration-profiles",
                                                              {.body = std::move(body)}, cloud::wholeAnswer),
                                        kCardSaveProfile);
    return cardObjectMember(answer, "profile", kCardSaveProfile);
}

Json CloudLibraryCardService::saveSettings(const Json& settings, const std::string& tenantId) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["settings"] = settings;
    const auto answer =
        requireCardData(_cloudApi->post<Json>("/library-cards/settings", {.body = std::move(body)}, cloud::wholeAnswer),
                        kCardSaveSettings);
    return cardObjectOrEmpty(answer, "settings");
}

Json CloudLibraryCardService::saveTemplate(const Json& cardTemplate, const std::optional<std::string>& templateId,
                                           const std::string& tenantId) {
    Json body = cardTemplate.is_object() ? cardTemplate : Json::object();
    body["tenant_id"] = tenantId;
    // The page passes an id only for the organization's own templates; anything else is new.
    const auto answer =
        templateId && !templateId->empty()
            ? requireCardData(_cloudApi->put<Json>(CloudPath("/library-cards/templates").segment(*templateId).str(),
                                                   body, cloud::wholeAnswer),
                              kCardSaveTemplate)
            : requireCardData(
                  _cloudApi->post<Json>("/library-cards/templates", {.body = std::move(body)}, cloud::wholeAnswer),
                  kCardSaveTemplate);
    return cardObjectMember(answer, "template", kCardSaveTemplate);
}

Json CloudLibraryCardService::setDefaultTemplate(const std::string& templateId, const std::string& tenantId) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    const auto path = CloudPath("/library-cards/templates").segment(templateId).literal("/default").str();
    const auto answer =
        requireCardData(_cloudApi->post<Json>(path, {.body = std::move(body)}, cloud::wholeAnswer), kCardSetDefault);
    return cardObjectMember(answer, "template", kCardSetDefault);
}

}  // namespace shelvora
