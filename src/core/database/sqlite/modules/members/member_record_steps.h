#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/members/member_scope.h"
#include "core/database/sqlite/modules/members/member_values.h"

// The steps the member create and update share, each on the operation's open transaction.
namespace shelvora::members {

// The organization's active member type with the id; refuses "Please select an active member
// type.".
Json activeMemberType(MemberScope& scope, std::string_view id);
// The organization's active plan with the id; refuses "Please select an active membership plan.".
Json activeMembershipPlan(MemberScope& scope, std::string_view id);
// The type's enabled field definitions in display order.
std::vector<sqlite::Row> enabledMemberTypeFields(sqlite::Connection& db, std::string_view memberTypeId);

// The member's own columns from the field values and the organization: full_name, email,
// email_is_virtual, dialing_code, country, country_iso, phone (digits), phone_identity,
// profile_image. A blank e-mail is generated when the organization wants it, else refused with
// "Email is required to create member login.".
Json coreValues(MemberScope& scope, const Json& memberType, const Json& fieldValues);
// The same from the organization's row and its e-mail settings as the caller read them.
Json coreValues(MemberScope& scope, const Json& memberType, const Json& fieldValues, const Json& organization,
                const Json& emailSettings);
// The field values with the one "email" entry set to the login e-mail (when there is one).
Json withResolvedEmailValue(const Json& fieldValues, const std::string& email);

// The given library ids (text, no blanks, first appearance kept), each of which must be a library
// of the organization ("Please select at least one library.", "One or more selected libraries are
// unavailable.") that the staff member may use.
std::vector<std::string> validatedLibraries(MemberScope& scope, const Json& libraryIds);
// Makes the member's library links equal to the list; links that stay keep their id and times.
void syncMemberLibraries(MemberScope& scope, const Json& memberRow, const std::vector<std::string>& libraryIds,
                         MemberRowsStored stored = MemberRowsStored::Maybe);
// Rewrites the member's field-value rows: one per enabled field (submitted or not), a "Member ID"
// row when the type has no member ID field, and none for other keys. The member row already holds
// the submitted Member ID.
void replaceMemberValues(MemberScope& scope, const Json& memberRow, const std::vector<sqlite::Row>& enabledFields,
                         const Json& fieldValues, MemberRowsStored stored = MemberRowsStored::Maybe);

}  // namespace shelvora::members
