#pragma once

#include <set>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

// Which built-in templates (membership plans, member types) an organization has been given. A
// template is given once: after it was made, or found already taken by a record of the same key,
// name or code, it is remembered, so a record deleted later does not come back.
namespace shelvora::TemplateSeedMarks {

// Creates the marks table when missing.
void ensureTable(sqlite::Connection& db);
// The template keys of the catalogue ("membership_plans", "member_types") already given.
std::set<std::string> givenKeys(sqlite::Connection& db, std::string_view organization, std::string_view catalogue);
// Remembers the template; a second mark of the same template changes nothing.
void markGiven(sqlite::Connection& db, std::string_view organization, std::string_view catalogue,
               std::string_view templateKey);

// The template keys, names and codes the organization's records already hold (trimmed, any letter
// case): a template matching one of them takes no record's place.
class TakenNames {
public:
    void add(std::string_view key, std::string_view name, std::string_view code);
    bool holds(std::string_view key, std::string_view name, std::string_view code) const;

private:
    std::set<std::string> _keys;
    std::set<std::string> _names;
    std::set<std::string> _codes;
};

}  // namespace shelvora::TemplateSeedMarks
