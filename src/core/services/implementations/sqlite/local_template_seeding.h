#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

class SqliteDatabase;

// One built-in template that a listing may make for the organization.
struct LocalTemplateCandidate {
    std::string key;
    std::string name;
    std::string code;
    // Makes the record through the store; throws when the store refuses.
    std::function<void()> create;
};

// The seeding of built-in membership plans and member types, shared by both local services.
namespace LocalTemplateSeeding {

// Gives the organization, in order, every candidate it was never given, in one store transaction
// (so two listings never both make one). A candidate whose key, name or code (trimmed, any letter
// case) one of the rows already holds is only remembered as given. The first creation that fails
// ends the seeding quietly; the templates after it are tried at the next listing. A template once
// given is never made again, even after its record was deleted. The catalogue names the table.
void seedOnce(SqliteDatabase& database, const std::string& tenantId, std::string_view catalogue,
              const std::vector<nlohmann::ordered_json>& rows, const std::vector<LocalTemplateCandidate>& candidates);

}  // namespace LocalTemplateSeeding
}  // namespace shelvora
