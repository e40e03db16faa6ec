#pragma once

#include <mutex>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::print_labels {

// The label store's own schema step: the six tables when missing, the columns older tables lack
// and the two scope indexes. Runs once per store object; a failed run is tried again by the next
// operation. Callers arriving while it runs wait for it.
class PrintLabelStorage {
public:
    void ensure(sqlite::Connection& db);
    // The column check alone: adds the column when PRAGMA table_info does not list it.
    static void ensureColumn(sqlite::Connection& db, const char* table, const char* column, const char* definition);

private:
    std::mutex _mutex;
    bool _ready = false;
};

}  // namespace shelvora::print_labels
