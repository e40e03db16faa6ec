#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/models/member.h"

namespace shelvora::members {

// Gathers the stored members an import's Member IDs and e-mails name, over several statements,
// each member once.
class MemberImportMatchCollector {
public:
    // The organization's members whose lower-case Member ID is among `memberIds` or whose
    // lower-case login e-mail is among `emails` (both in lookup form). One statement: each list is
    // probed through its lookup index and only the members found are read.
    void add(sqlite::Connection& db, const std::string& organization, std::span<const std::string> memberIds,
             std::span<const std::string> emails);

    // The members found, in the order found.
    std::vector<MemberImportMatch> take();

private:
    std::vector<MemberImportMatch> _found;
    std::unordered_set<std::int64_t> _seen;  // rowids
};

}  // namespace shelvora::members
