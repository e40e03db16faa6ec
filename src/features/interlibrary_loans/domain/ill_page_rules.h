#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora::ill_page {

// The page's sections in the order of its strip: seven lists and the settings.
const std::vector<std::string>& sections();
// The key that lets staff manage a section; "ill.view" for anything unknown.
std::string permissionOf(const std::string& section);
// Whether the section's rows can be added to and changed (never history or settings).
bool isManaged(const std::string& section);
// Whether the section filters by partner library.
bool offersPartnerFilter(const std::string& section);

// Every status the lists use, in the order of the status filter.
const std::vector<std::string>& statuses();
// The status's label; statuses the page does not know are shown unchanged. Labels stay English.
std::string statusLabel(const std::string& status);
// The action's label; unknown actions are shown unchanged.
std::string actionLabel(const std::string& action);

// The workflow actions a row of the section offers in its status, in menu order; approve and
// reject only for staff who may approve.
std::vector<std::string> availableActions(const std::string& section, const std::string& status, bool mayApprove);
// Actions drawn as destructive in the row menu.
bool isDestructive(const std::string& action);
// Whether a borrowing or lending row still takes communication notes.
bool takesNotes(const std::string& section, const std::string& status);
// A flag the store may answer as true or 1.
bool isTrue(const nlohmann::ordered_json& value);

// The English label of a record field; unknown keys read with their underscores as blanks.
std::string fieldLabel(const std::string& key);
// The fields an action asks for, in order.
std::vector<std::string> actionFields(const std::string& action);
// Fields that hold a calendar day ("YYYY-MM-DD").
bool isDateField(const std::string& key);

// One field of the create dialog; "{currency}" as start stands for the organization's currency.
struct CreateField {
    std::string key;
    std::string start;
    bool required = false;
};
std::vector<CreateField> createFields(const std::string& resource);
// The text read as a whole number (blanks around it ignored), none otherwise.
std::optional<long long> wholeNumber(const std::string& text);
// The line a member or copy lookup result is listed with ("Atlas · B7").
std::string lookupTitle(bool member, const nlohmann::ordered_json& result);
// Whether the detail view leaves the field out (keys, versions, none, lists and maps).
bool isHiddenDetailField(const std::string& key, const nlohmann::ordered_json& value);

// The nine keys whose answers are part of the page's context.
const std::vector<std::string>& contextPermissions();

}  // namespace shelvora::ill_page
