#pragma once

namespace shelvora::sqlite {
class Connection;
}

// The member_membership_periods table, made by the members migration and again (for databases
// whose members tables came from elsewhere) by the later membership periods migration.
namespace shelvora::migrations {

// CREATE TABLE IF NOT EXISTS member_membership_periods: the history of a member's membership
// periods. Its lookup index is left to the membership periods migration.
void createMemberMembershipPeriodsTable(sqlite::Connection& db);

}  // namespace shelvora::migrations
