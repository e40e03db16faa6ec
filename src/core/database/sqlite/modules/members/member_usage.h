#pragma once

#include <string>
#include <string_view>

#include "core/errors/errors.h"

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::members {

// What a member record points at that must not vanish while members use it.
enum class MemberReference { MemberType, MembershipPlan };

// How many of the organization's members use the type or plan (an index range count).
long long membersUsing(sqlite::Connection& db, const std::string& organization, MemberReference reference,
                       const std::string& id);

// The refusal to delete a type or plan still in use, naming how many members use it.
StateError inUseDeletionRefusal(MemberReference reference, long long members);

}  // namespace shelvora::members
