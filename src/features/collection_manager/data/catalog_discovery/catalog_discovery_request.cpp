#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"

#include <nlohmann/json.hpp>

#include "core/api/http_client.h"
#include "core/utils/support_logger.h"

namespace shelvora::catalog_request {
namespace {

using Json = nlohmann::ordered_json;

class TooDeep : public std::exception {};

}  // namespace

std::string address(std::string_view base, std::string_view path, const QueryParams& query) {
    std::string url(base);
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += path;
    return query.empty() ? url : HttpClient::withQuery(url, query);
}

CatalogDiscoveryResponse get(std::string_view label, const std::string& url, std::chrono::milliseconds timeout,
                             std::uint64_t maxBodyBytes) {
    const std::string prefix = "CatalogDiscovery[" + std::string(label) + "] ";
    if (SupportLogger::isEnabled()) SupportLogger::log(prefix + "REQUEST " + url);
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.timeout = timeout;
    request.maxBodyBytes = maxBodyBytes;
    HttpClient client;
    HttpResponse response = client.send(request).takeResponse();
    if (SupportLogger::isEnabled()) {
        SupportLogger::log(prefix + "RESPONSE " + std::to_string(response.status) + " " + url + "\n" + response.body);
    }
    return {response.status, std::move(response.body)};
}

Json decodeJson(const std::string& body) {
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth) throw TooDeep();
        return true;
    };
    try {
        return Json::parse(body, limitDepth);
    } catch (const TooDeep&) {
        throw CatalogDiscoveryError("The answer is nested too deeply to read.");
    } catch (const Json::exception& error) {
        SupportLogger::error("CatalogDiscovery", "read answer", error.what());
        throw CatalogDiscoveryError("The answer is not valid JSON.");
    }
}

void requireSuccess(const CatalogDiscoveryResponse& response, std::string_view service) {
    if (!response.isSuccess()) {
        throw CatalogDiscoveryError(std::string(service) + " returned " + std::to_string(response.status) + ".");
    }
}

Json getJson(std::string_view label, std::string_view service, const std::string& url,
             std::chrono::milliseconds timeout, std::uint64_t maxBodyBytes) {
    const auto response = get(label, url, timeout, maxBodyBytes);
    requireSuccess(response, service);
    return decodeJson(response.body);
}

}  // namespace shelvora::catalog_request
