#pragma once

#include <string>
#include <vector>

#include "core/models/member_type.h"

namespace shelvora {

// The field columns of the members table: the enabled fields of the types, in type order, without
// the fields the table always shows; the first definition of a key wins; by display order.
std::vector<MemberTypeField> memberTableFieldColumns(const std::vector<MemberType>& types);

// The movable columns: the fixed ones, the field columns, then expiry, created, status, actions.
// The member id sits in a fixed identity column and is not among them.
std::vector<std::string> memberAvailableColumnKeys(const std::vector<MemberTypeField>& fieldColumns);

// A saved or dragged order cleaned against the columns that exist now: the known keys in the
// given order, then the missing ones in their own order.
std::vector<std::string> cleanMemberColumnOrder(const std::vector<std::string>& order,
                                                const std::vector<std::string>& available);

// The sort key of a table sort index (1 is the identity column); anything unknown sorts by
// "created_at".
std::string memberSortKeyForColumn(int index, const std::vector<MemberTypeField>& fieldColumns);

// The sort index of a column key; 0 for a key without one ("actions").
int memberSortIndexForKey(const std::string& key, const std::vector<MemberTypeField>& fieldColumns);

// A table column's width in logical pixels: the fixed columns' own, 180 for a field column, 150
// for the Member ID.
int memberColumnWidth(const std::string& key);

// The search fields, in order: the fixed ones, one per field column, then expiry, created, status.
struct MemberSearchFieldItem {
    std::string key;
    std::string fieldLabel;  // the stored label of a field column; empty for the fixed items
};
std::vector<MemberSearchFieldItem> memberSearchFieldItems(const std::vector<MemberTypeField>& fieldColumns);

}  // namespace shelvora
