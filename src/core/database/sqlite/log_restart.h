#pragma once

#include <functional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

// On `aside` (a connection of the store's file other than the store's own, or the store's own held
// by the caller): a commit that changes nothing and does not wait for the disk. When the log was
// emptied or wholly copied into the file, the engine starts it anew at this commit and flushes the
// new log's header (it does at every level of `synchronous` but OFF), here instead of in the
// store's next commit, with the store held; else the commit appends one page to the log. Another
// connection writing is never waited for. Answers whether the commit was made.
bool commitNothingAside(Connection& aside);

// Before a transaction of the store that should not wait for the disk with the store held (the
// first of a long background job, whose log was often just emptied): commitNothingAside on a
// connection opened for it, keyed as the store is. That commit makes the store's connection drop
// its page cache at its next transaction; `warm` then reads, on the same connection, what that
// transaction will read, so that the system's cache serves it instead of the disk. Nothing is
// done for a store without a file or key at hand. Answers whether the commit was made.
bool startLogAnewAside(SqliteDatabase& database, const std::function<void(Connection&)>& warm = {});

}  // namespace shelvora::sqlite
