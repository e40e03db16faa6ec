#include "core/database/store_open_failure.h"

#include "core/database/migration.h"

namespace shelvora {

StoreOpenFailure::Kind StoreOpenFailure::kindOf(const std::exception_ptr& error) {
    if (!error) return Kind::Other;
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseUnreadableError&) {
        return Kind::Unreadable;
    } catch (const DatabaseDamagedError&) {
        return Kind::Damaged;
    } catch (const NewerSchemaError&) {
        return Kind::NewerSchema;
    } catch (...) {
        return Kind::Other;
    }
}

std::string_view StoreOpenFailure::code(Kind kind) {
    switch (kind) {
        case Kind::Unreadable: return "database_unreadable";
        case Kind::Damaged: return "database_damaged";
        case Kind::NewerSchema: return "database_newer_schema";
        case Kind::MigrationFailed: return "database_migration_failed";
        case Kind::Other: break;
    }
    return "database_open_failed";
}

}  // namespace shelvora
