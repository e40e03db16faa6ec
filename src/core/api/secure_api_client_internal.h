#pragma once

// Pieces shared by the two source files of SecureApiClient; nothing else includes this.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/api/secure_api_client.h"

namespace shelvora {
namespace api_internal {

// A successful answer that is not the JSON object the caller decodes.
class DecodeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An address as support.log keeps it: the query's names without their values, which may be a
// member's name or a search text.
std::string loggedAddress(std::string_view url);

}  // namespace api_internal

// One request of a verb that answers JSON.
struct SecureApiClient::Exchange {
    std::string method;
    std::string_view path;
    const char* requestLogLine = "";           // followed by the URL
    const char* skipLogLine = nullptr;          // written when an expired session stops the request
    bool sessionChecked = false;                // the verb checked the session itself
    std::optional<std::string> authTokenOverride;
    const nlohmann::ordered_json* jsonBody = nullptr;  // encoded as the body
    std::optional<std::string> body;                   // sent as it is (without jsonBody)
    std::function<void(HttpHeaders&)> adjustHeaders;
    std::chrono::milliseconds timeout{0};
    std::chrono::milliseconds headTimeout{0};
    bool decodeBody = false;
    std::string_view errorLogPrefix = "API Error: ";
    bool hideErrorDetails = false;
    // A verb's own answer to a transport failure; nothing leaves it to the diagnosis.
    std::function<std::optional<Raw>(const HttpError&)> onTransportError;
};

}  // namespace shelvora
