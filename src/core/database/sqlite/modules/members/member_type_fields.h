#pragma once

#include <string>
#include <string_view>

#include "core/database/sqlite/modules/members/member_values.h"

// The write side of member type definitions: the code made from a name, the field list with its
// four fixed fields (profile image, Member ID, name, e-mail) and the stored field rows.
namespace shelvora::members {

// Upper case, runs of anything but A-Z and 0-9 made one "_", no "_" at either end;
// "MEMBER_TYPE" when nothing remains.
std::string memberTypeCodeFromName(std::string_view name);

// The given fields with the fixed fields present and partly fixed, sorted by display order.
Json normalizeMemberTypeFields(const Json& fields);

// The field's validation map ("validation", else "validation_json"); an image field loses "unique".
Json normalizedMemberTypeFieldValidation(const Json& field);

// Replaces every field row of the type with the normalised fields.
void replaceMemberTypeFields(sqlite::Connection& db, std::string_view typeId, const Json& fields, const std::string& now);

}  // namespace shelvora::members
