#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// Index probes answering "is this identifier taken in the library?" one value at a time, so that
// no check and no numbering run ever reads every copy of a library.
namespace shelvora::collection {

// The comparison key of a copies column as the column check compares it: spaces removed and
// letters upper-cased by the engine. The expression indexes on copies are built on this exact
// text, so the probes below are served by them.
std::string copyIdentifierColumnKey(std::string_view column);

// The copies columns holding identifiers of a type ("accession", "barcode_qr", "rfid"); empty for
// any other type.
std::vector<std::string_view> copyIdentifierColumns(std::string_view type);

// Whether a copy of an organization's library holds a normalised identifier value, by its
// current history rows or its live column values. Statements are prepared once and reused, so one
// probe serves a whole save or batch; the connection's kept statements serve them when it keeps
// them, so a save's probes compile nothing.
class CopyIdentifierProbe {
public:
    CopyIdentifierProbe(sqlite::Connection& executor, std::string tenantId);

    // A current copy_identifiers row of a copy outside `excluded` holds the value.
    bool heldInHistory(const std::string& libraryId, std::string_view type, const std::string& normalized,
                       const std::unordered_set<std::string>& excluded = {});
    // A live copy outside `excluded` holds the value in the type's columns.
    bool heldInColumns(const std::string& libraryId, std::string_view type, const std::string& normalized,
                       const std::unordered_set<std::string>& excluded = {});
    // Either of the two: the value fails the uniqueness rule for a copy outside `excluded`.
    bool held(const std::string& libraryId, std::string_view type, const std::string& normalized,
              const std::unordered_set<std::string>& excluded = {}) {
        return heldInHistory(libraryId, type, normalized, excluded) ||
               heldInColumns(libraryId, type, normalized, excluded);
    }

    // Every statement the probe runs, with its parameters' meaning in order (tenant, library,
    // [type,] value), for plan checks.
    static std::vector<std::string> statementTexts();

private:
    bool anyOutside(sqlite::Statement& statement, const sqlite::Params& params,
                    const std::unordered_set<std::string>& excluded);
    sqlite::Statement& columnStatement(std::string_view column);

    sqlite::Connection& _executor;
    std::string _tenantId;
    std::optional<sqlite::Statement> _history;
    std::optional<sqlite::Statement> _columns[4];
};

}  // namespace shelvora::collection
