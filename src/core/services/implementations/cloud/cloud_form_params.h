#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/http_client.h"
#include "core/services/implementations/cloud/cloud_request.h"

// A query in form encoding (a space is written "+") whose absent or empty values are left out,
// as the accounts and report resources read it.
namespace shelvora::cloud::form_params {

// The value percent-encoded, a space as "+" ("+" itself stays "%2B", and a literal "%" is "%25",
// so every "%20" stands for a space).
inline std::string encodeValue(std::string_view value) {
    return cloud::formEncode(value);
}

// Parameters in the order added; an absent or empty value is left out.
class Params {
public:
    Params& add(std::string_view name, const std::optional<std::string>& value) {
        if (value && !value->empty()) _parts.push_back(encodeValue(name) + "=" + encodeValue(*value));
        return *this;
    }
    Params& number(std::string_view name, long long value) { return add(name, std::to_string(value)); }
    // "" when empty, else "?a=1&b=2".
    std::string str() const {
        std::string out;
        for (size_t i = 0; i < _parts.size(); ++i) out += (i == 0 ? "?" : "&") + _parts[i];
        return out;
    }

private:
    std::vector<std::string> _parts;
};

}  // namespace shelvora::cloud::form_params
