#pragma once

#include <vector>

#include "core/database/sqlite/modules/members/member_values.h"

// The decorated member map, the one shape in which the member store returns a member: the row
// with its libraries and library_ids, its field_values (with "value" read from value_json), its
// member_type and membership_plan summaries, profile_image(_url) and typed flags.
namespace shelvora::members {

// One decorated map per row, in input order, with a fixed number of queries however many rows:
// libraries, field values, and member types and plans only for rows that do not carry their
// names already (lists longer than 500 ids are looked up 500 at a time). Rows without any id
// come back undecorated.
std::vector<Json> decorateMemberRows(sqlite::Connection& db, const std::vector<Json>& rows);
Json decorateMemberRow(sqlite::Connection& db, const Json& row);
// The same for a row whose type and plan rows (its member_type_id's and membership_plan_id's) the
// caller has just read in this transaction.
Json decorateMemberRow(sqlite::Connection& db, const Json& row, const Json& memberType, const Json& plan);

// One map from a row, its library rows, its field value rows and the looked-up type and plan
// (null when not looked up or not found).
Json decoratedMemberMap(const Json& row, const Json& libraries, const Json& fieldValues, const Json& plan,
                        const Json& memberType);

}  // namespace shelvora::members
