#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/library_cards/card_scope.h"
#include "core/database/sqlite/modules/library_cards/card_values.h"

// Card printer calibration profiles: the corrections one staff member measured for one printer,
// kept per organization and user.
namespace shelvora::library_cards {

// The ruler measurement in its stored form: schema and version, the expected and measured
// lengths, both errors, the tolerance, "validated" when both errors lie within it (else
// "needs_adjustment"), when it was measured and the profile options in force. Anything that is
// not a non-empty object gives an empty object.
Json normalizeCalibrationData(const Json& value, const std::string& now);

// A stored row as answered: numbers, flags and the measurement read back.
Json profileRow(const Json& stored);

// The actor's live profiles in the organization, most recently changed first.
std::vector<Json> profileRows(const CardScope& scope);

// Writes the actor's profile: a new one, or an update of the actor's own row with that id.
// Refuses "Unable to save printer calibration without a user." without a signed-in user,
// "Printer profile is not available to this user." for another user's or organization's id, and
// "A printer profile with this name already exists." for a name another live profile of the actor
// holds.
Json saveProfile(const CardScope& scope, const Json& profile);

// Soft delete of the actor's own profile in the organization; its name is freed. Another id
// changes nothing.
void deleteProfile(const CardScope& scope, const std::string& profileId);

}  // namespace shelvora::library_cards
