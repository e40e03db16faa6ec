#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/services/implementations/cloud/cloud_request.h"

// The scope of the services that work on one library (visitors, the reading room): every read
// names the tenant and the library in its query, every write in its body.
namespace shelvora::cloud {

// The query string of a read: entries in order, absent or empty values left out, values
// form-encoded (a blank becomes "+"). The path and the query are always joined with "?", even
// when nothing is kept.
class LibraryReadQuery {
public:
    LibraryReadQuery& add(const std::string& name, const std::optional<std::string>& value) {
        if (!value || value->empty()) return *this;
        if (!_text.empty()) _text += '&';
        _text += formEncode(name) + "=" + formEncode(*value);
        return *this;
    }
    LibraryReadQuery& number(const std::string& name, long long value) { return add(name, std::to_string(value)); }
    std::string appendTo(const std::string& path) const { return path + "?" + _text; }

private:
    std::string _text;
};

inline LibraryReadQuery libraryScopeQuery(const std::string& tenantId, const std::string& libraryId) {
    LibraryReadQuery query;
    query.add("tenant_id", tenantId).add("library_id", libraryId);
    return query;
}

inline nlohmann::ordered_json libraryScopeBody(const std::string& tenantId, const std::string& libraryId) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["tenant_id"] = tenantId;
    body["library_id"] = libraryId;
    return body;
}

}  // namespace shelvora::cloud
