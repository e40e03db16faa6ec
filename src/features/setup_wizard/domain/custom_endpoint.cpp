#include "features/setup_wizard/domain/custom_endpoint.h"

#include "core/api/http_client.h"
#include "core/utils/text.h"

namespace shelvora {

bool isAllowedCustomEndpoint(std::string_view url) {
    const std::string address = trim(url);
    if (address.empty()) return false;
    return !HttpClient::checkUrl(address + "/test-api-connection").has_value();
}

}  // namespace shelvora
