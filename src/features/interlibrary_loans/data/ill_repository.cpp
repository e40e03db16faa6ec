#include "features/interlibrary_loans/data/ill_repository.h"

#include "core/api/secure_api_client.h"
#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/interlibrary_loans_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/interlibrary_loans/domain/ill_page_rules.h"

namespace shelvora {
namespace {

using Json = IllRepository::Json;

constexpr const char* kSource = "IllRepository";
constexpr const char* kRoot = "/interlibrary-loans";
constexpr const char* kLocalOrganization = "local-organization";

std::string textOf(const Json& map, const char* key) {
    if (!map.is_object() || !map.contains(key) || map[key].is_null()) return "";
    return map[key].is_string() ? map[key].get<std::string>() : map[key].dump();
}

// A day as the end of the organization's day (a time without a zone is its wall clock).
std::optional<std::string> endOfDay(const std::string& day) {
    if (trim(day).empty()) return std::nullopt;
    return trim(day) + "T23:59:59";
}

// "?a=1&b=" with every value form-encoded, empty ones included.
std::string formQuery(const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string query;
    for (const auto& [name, value] : parameters) {
        query += (query.empty() ? "?" : "&") + name + "=" + cloud::formEncode(value);
    }
    return query;
}

}  // namespace

IllRepository::IllRepository(AppConfig& config, IllRepositoryBackends backends)
    : _config(config), _backends(std::move(backends)) {}

bool IllRepository::local() const { return _config.mode() == AppMode::Local; }

SqliteDatabase& IllRepository::database() const {
    return _backends.localDatabase ? _backends.localDatabase() : SqliteDatabase::instance();
}

std::shared_ptr<SecureApiClient> IllRepository::api() const {
    if (_backends.cloudApi) return _backends.cloudApi();
    if (auto* services = dynamic_cast<ServiceBackendManager*>(&_config.backendManager())) return services->cloudApi();
    return nullptr;
}

Json IllRepository::scope() const {
    Json map = Json::object();
    map["tenant_id"] = local() ? std::string(kLocalOrganization) : _config.tenantId().value_or("");
    map["library_id"] = _config.activeLibraryId().value_or("");
    return map;
}

std::optional<std::string> IllRepository::actorId() const {
    if (const auto session = _config.sessionUserId()) return session;
    if (const auto last = _config.lastLoginUserId()) return last;
    if (const auto email = _config.sessionEmail()) return email;
    if (const std::string admin = _config.adminEmail(); !admin.empty()) return admin;
    return std::nullopt;
}

Json IllRepository::permissions() const {
    Json keys = Json::array();
    for (const std::string& key : ill_page::contextPermissions()) {
        if (_config.hasPermission(key)) keys.push_back(key);
    }
    return keys;
}

Json IllRepository::identity() const {
    Json body = scope();
    const auto actor = actorId();
    body["actor_id"] = actor ? Json(*actor) : Json();
    body["permissions"] = permissions();
    return body;
}

void IllRepository::guard() const {
    const auto library = _config.activeLibraryId();
    if (scope()["tenant_id"].get<std::string>().empty() || !library || library->empty() ||
        !_config.hasPermission("ill.view")) {
        throw IllException("forbidden");
    }
}

template <typename Result>
Result IllRepository::logged(const std::string& name, const std::function<Result()>& body) {
    guard();
    SupportLogger::action(kSource, name);
    try {
        Result result = body();
        SupportLogger::log(std::string(kSource) + " " + name + " succeeded");
        return result;
    } catch (const IllException& refusal) {
        // The code only: a cloud refusal's message may quote the request (a search, a name).
        SupportLogger::error(kSource, name, refusal.code());
        throw;
    } catch (const std::exception& error) {
        SupportLogger::error(kSource, name, error.what());
        throw;
    }
}

Json IllRepository::cloudGet(const std::string& path) {
    const auto client = api();
    if (!client) throw IllException("action_failed");
    auto whole = [](const Json& answer) { return answer; };
    const auto result = client->get<Json>(path, whole, {.logResponseBody = false});
    if (!result.success) throw IllException(result.errorCode.value_or("action_failed"), result.message);
    return result.data && result.data->is_object() ? *result.data : Json::object();
}

Json IllRepository::cloudSend(const std::string& method, const std::string& path, const Json& body) {
    const auto client = api();
    if (!client) throw IllException("action_failed");
    auto whole = [](const Json& answer) { return answer; };
    const auto result = method == "PUT" ? client->put<Json>(path, body, whole, false)
                                        : client->post<Json>(path, {.body = body, .logBody = false}, whole);
    if (!result.success) throw IllException(result.errorCode.value_or("action_failed"), result.message);
    return result.data && result.data->is_object() ? *result.data : Json::object();
}

IllPage IllRepository::list(const std::string& resource, const IllListQuery& query) {
    return logged<IllPage>("list_" + resource, [&] {
        if (local()) {
            Json payload = identity();
            payload["page"] = query.page;
            payload["per_page"] = query.pageSize;
            payload["search"] = query.search;
            payload["status"] = query.status;
            payload["partner_id"] = query.partnerId;
            payload["date_from"] = query.dateFrom;
            payload["date_to"] = query.dateTo;
            payload["sort"] = query.sort;
            return IllPage::fromMap(database().interlibraryLoans().queryInterlibraryLoans(resource, payload));
        }
        const Json where = scope();
        const std::string path = cloud::CloudPath(kRoot).segment(resource).str() +
                                 formQuery({{"tenant_id", where["tenant_id"]},
                                            {"library_id", where["library_id"]},
                                            {"page", std::to_string(query.page)},
                                            {"per_page", std::to_string(query.pageSize)},
                                            {"search", query.search},
                                            {"status", query.status},
                                            {"partner_id", query.partnerId},
                                            {"date_from", query.dateFrom},
                                            {"date_to", query.dateTo},
                                            {"sort", query.sort}});
        return IllPage::fromMap(cloudGet(path));
    });
}

Json IllRepository::detail(const std::string& resource, const std::string& id) {
    return logged<Json>("detail_" + resource, [&] {
        if (local()) return database().interlibraryLoans().getInterlibraryLoan(resource, id, identity())["item"];
        const Json where = scope();
        const std::string path = cloud::CloudPath(kRoot).segment(resource).segment(id).str() +
                                 formQuery({{"tenant_id", where["tenant_id"]}, {"library_id", where["library_id"]}});
        const Json answer = cloudGet(path);
        return answer.contains("item") ? answer["item"] : Json();
    });
}

Json IllRepository::settings() {
    return logged<Json>("settings", [&] {
        if (local()) {
            Json payload = identity();
            payload["currency_code"] = _config.currencyCode();
            return database().interlibraryLoans().queryInterlibraryLoans("settings", payload)["item"];
        }
        const Json where = scope();
        const Json answer = cloudGet(std::string(kRoot) + "/settings" +
                                     formQuery({{"tenant_id", where["tenant_id"]}, {"library_id", where["library_id"]}}));
        return answer.contains("item") ? answer["item"] : Json();
    });
}

void IllRepository::circulationStep(const std::string& resource, const std::string& action, Json& body,
                                    const Json& previous) {
    auto& circulation = database().collectionItems().circulation();
    const std::string tenant = scope()["tenant_id"];
    if (resource == "borrowing" && (action == "issue-member" || action == "return-member")) {
        const Json metadata{{"ill_request_id", textOf(previous, "id")},
                            {"ill_request_number", textOf(previous, "request_number")}};
        const std::string copy = textOf(previous, "copy_id");
        if (copy.empty()) throw IllException("circulation_link_required");
        if (action == "issue-member") {
            const std::string memberId = textOf(previous, "member_id");
            if (memberId.empty()) throw IllException("circulation_link_required");
            const Json loan = circulation.issueCollectionCopy(tenant, copy, endOfDay(textOf(previous, "due_date")),
                                                              _config.activeLibraryId().value_or(""), memberId, metadata);
            body["circulation_transaction_id"] = textOf(loan, "id");
            return;
        }
        const std::string loan = textOf(previous, "circulation_transaction_id");
        if (loan.empty()) throw IllException("circulation_link_required");
        circulation.returnCollectionCopy(tenant, loan, metadata);
        return;
    }
    if (resource != "renewals" || action != "approve") return;
    // Only a borrowed item that is out with a member has a loan to renew.
    auto& store = database().interlibraryLoans();
    const std::string requestId = textOf(previous, "request_id");
    Json request;
    for (const char* direction : {"borrowing", "lending"}) {
        try {
            request = store.getInterlibraryLoan(direction, requestId, identity())["item"];
            break;
        } catch (const IllException&) {
        }
    }
    const std::string loan = textOf(request, "circulation_transaction_id");
    if (textOf(request, "status") != "issued_to_member" || loan.empty()) return;
    std::string due = textOf(body, "approved_due_date");
    if (trim(due).empty()) due = textOf(previous, "requested_due_date");
    const Json renewed = circulation.renewCollectionCopy(
        tenant, loan, endOfDay(due), Json{{"ill_request_id", requestId}, {"ill_renewal_id", textOf(previous, "id")}});
    body["circulation_transaction_id"] = textOf(renewed, "id");
}

IllItem IllRepository::mutate(const std::string& resource, const std::string& action, const Json& payload,
                              const std::string& idempotencyKey, const std::optional<std::string>& id,
                              std::optional<long long> version) {
    const std::string name = resource + "_" + action;
    return logged<IllItem>(name, [&] {
        Json body = payload.is_object() ? payload : Json::object();
        const Json who = identity();
        for (const auto& [key, value] : who.items()) body[key] = value;
        body["idempotency_key"] = idempotencyKey;
        if (version) body["version"] = *version;
        if (local()) {
            // The member's loan is written inside the command's transaction: a refused command
            // leaves no loan behind, and a replayed one makes none.
            const bool withLoan = id && ((resource == "borrowing" && (action == "issue-member" || action == "return-member")) ||
                                         (resource == "renewals" && action == "approve"));
            InterlibraryLoansModule::CommandStep step;
            if (withLoan) {
                step = [&](Json& work, const Json& previous) { circulationStep(resource, action, work, previous); };
            }
            const Json answer = database().interlibraryLoans().mutateInterlibraryLoan(resource, action, id, body, step);
            return IllItem(answer.contains("item") ? answer["item"] : Json::object());
        }
        cloud::CloudPath path(kRoot);
        path.segment(resource);
        const bool put = id && action == "save";
        if (id) {
            path.segment(*id);
            if (!put) path.segment(action);
        }
        const Json answer = cloudSend(put ? "PUT" : "POST", path.str(), body);
        return IllItem(answer.contains("item") ? answer["item"] : Json::object());
    });
}

}  // namespace shelvora
