#pragma once

#include <functional>
#include <optional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// Raises the connection's page cache to at least `kib` KiB while it lives and sets the usual size
// back afterwards, whatever the outcome: for a long read or write that would otherwise read and
// decrypt the same pages from the file again and again.
class LargerPageCache {
public:
    using WithConnection = std::function<void(const std::function<void(Connection&)>& work)>;

    LargerPageCache(WithConnection withConnection, long long kib);
    ~LargerPageCache();
    LargerPageCache(const LargerPageCache&) = delete;
    LargerPageCache& operator=(const LargerPageCache&) = delete;

    // The connection it enlarged is gone (the store closed or opened another file): nothing is
    // set back.
    void dismiss() { _previous.reset(); }

private:
    WithConnection _withConnection;
    std::optional<long long> _previous;
};

}  // namespace shelvora::sqlite
