#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// A failure of a discovery step whose message is the sentence a screen shows
// ("Open Library returned 500.").
class CatalogDiscoveryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CatalogDiscoveryResponse {
    int status = 0;
    std::string body;

    bool isSuccess() const { return status >= 200 && status <= 299; }
};

namespace catalog_request {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Answers nested deeper than this are refused, so no later step recurses without bound.
inline constexpr int kMaxJsonDepth = 64;

// The base address (without a trailing slash) joined with the path and the encoded query.
std::string address(std::string_view base, std::string_view path, const QueryParams& query = {});

// One plain GET with no headers of its own, nothing retried, at most `timeout` and `maxBodyBytes`.
// Answers whatever status arrived; a transport failure, the time-out or an oversized body throws
// HttpTransportError. The request and the answer go to the support log while it is on.
CatalogDiscoveryResponse get(std::string_view label, const std::string& url, std::chrono::milliseconds timeout,
                             std::uint64_t maxBodyBytes);

// The decoded body; throws CatalogDiscoveryError for text that is not JSON or nests too deeply.
nlohmann::ordered_json decodeJson(const std::string& body);

// Throws CatalogDiscoveryError("<service> returned <status>.") unless the status is 2xx.
void requireSuccess(const CatalogDiscoveryResponse& response, std::string_view service);

// get, requireSuccess and decodeJson in one: the decoded body of a 2xx answer.
nlohmann::ordered_json getJson(std::string_view label, std::string_view service, const std::string& url,
                               std::chrono::milliseconds timeout, std::uint64_t maxBodyBytes);

}  // namespace catalog_request
}  // namespace shelvora
