#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

class DeskPreferences;

// Which rows of a desk lookup the desk keeps, and whether it takes one at once or asks the
// librarian to choose. Members and copies are the loose maps the circulation service answers.
namespace desk_lookup {

using Json = nlohmann::ordered_json;

// Status ("active"...; "inactive"; "expired"; anything else as blocked) and member kind
// (student, faculty, staff, visitor) switches.
bool memberAllowed(const Json& member, const DeskPreferences& preferences);
// Status group and material (digital, rare, journal) switches.
bool itemAllowed(const Json& item, const DeskPreferences& preferences);

bool memberMatches(const Json& member, const DeskPreferences& preferences, const std::string& query, bool exact);
bool itemMatches(const Json& item, const DeskPreferences& preferences, const std::string& query, bool exact);

// The rows a member lookup keeps in the desk mode: in return mode every row, or with exact
// scanning the exact matches; otherwise the admitted rows that match the text.
std::vector<Json> keepMembers(const std::vector<Json>& rows, const std::string& deskMode,
                              const DeskPreferences& preferences, const std::string& query);
// In return and renew modes the rows on an open loan that match; otherwise the admitted rows
// that match.
std::vector<Json> keepItems(const std::vector<Json>& rows, const std::string& deskMode,
                            const DeskPreferences& preferences, const std::string& query);

// The row taken at once: the one exact match; else, without exact scanning, the only row. None:
// the librarian chooses.
std::optional<std::size_t> pick(const std::vector<Json>& kept, bool members, const DeskPreferences& preferences,
                                const std::string& query);

// (index + step) modulo count, wrapping at both ends.
int wrapSelection(int index, int step, int count);

}  // namespace desk_lookup
}  // namespace shelvora
