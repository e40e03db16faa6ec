#include "core/database/sqlite/sort_helper_thread.h"

#include <exception>
#include <string>

#include "core/database/sqlite/pragma_integer.h"

namespace shelvora::sqlite {

SortHelperThread::SortHelperThread(Connection& db) : _db(db) {
    const long long previous = pragmaInteger(db, "threads");
    if (previous >= 1) return;
    db.execute("PRAGMA threads = 1");
    _previous = previous;
}

SortHelperThread::~SortHelperThread() {
    if (!_previous) return;
    try {
        _db.execute("PRAGMA threads = " + std::to_string(*_previous));
    } catch (const std::exception&) {
        // The limit stays raised; what a sort gives does not depend on it.
    }
}

}  // namespace shelvora::sqlite
