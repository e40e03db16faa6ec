#pragma once

// Migrations of this group, one MIGRATION(ClassName) per line; each class lives in its own file
// beside this one and ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_READING_ROOM_VISITORS_MIGRATIONS(MIGRATION) \
    MIGRATION(VisitorManagerMigration) \
    MIGRATION(ReadingRoomMigration) \
    MIGRATION(ReadingRoomCreatedOrderMigration) \
    MIGRATION(ReadingRoomInHouseLendingMigration) \
    MIGRATION(ReadingRoomAllocationPolicyMigration) \
    MIGRATION(VisitorRegisterCountIndexMigration) \
    MIGRATION(VisitorRegisterTotalsMigration) \
    MIGRATION(VisitorMemberTallyMigration) \
    MIGRATION(VisitorGuestSearchMigration)
