#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/members/member_scope.h"
#include "core/database/sqlite/modules/members/member_values.h"

// The write path of one member record, on the caller's open transaction: create (login user,
// member row, first period, libraries, field values, search text, optional fee, audit entry) and
// update (the same rows from a new payload). Refusals throw StateError with the form's sentence;
// the caller's transaction then rolls everything back, member ID counter included.
namespace shelvora::members {

// scope.organization is the new member's organization. Answers the decorated member map, with
// "accounts" when a fee was collected.
Json createMemberRowInTransaction(MemberScope& scope, const Json& payload, bool ensureTables = true);

// The stored member row with the id, in the session's organization when there is one; refuses
// "Member not found.". Sets scope.organization to the member's organization.
Json storedMemberRow(MemberScope& scope, std::string_view memberId);

// Answers the decorated member map after the update.
Json updateMemberRowInTransaction(MemberScope& scope, std::string_view memberId, const Json& payload,
                                  bool ensureTables = true);

// The staff member must be allowed every library of the decorated member (none passes only with
// full access).
void requireMemberLibraryAccess(MemberScope& scope, const Json& decoratedMember);

// Records one member event in the operation's transaction, in the scope's organization. The
// values are moved into the entry, and the after side is handed back: a caller that returns it
// passes it through without a copy of its tree.
std::optional<Json> auditMemberEvent(MemberScope& scope, const std::string& memberId, const char* event,
                                     std::optional<Json> before, std::optional<Json> after);

}  // namespace shelvora::members
