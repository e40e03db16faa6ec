#pragma once

#include <string>

namespace shelvora {

class SqliteDatabase;

// The installation's password-hash salt lives with the organization's data (sys_metadata), so a
// restored database still verifies its passwords. Created once, as 32 random bytes, on first use.
std::string getOrCreatePasswordHashSalt(SqliteDatabase& store);

}  // namespace shelvora
