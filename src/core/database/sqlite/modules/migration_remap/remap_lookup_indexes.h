#pragma once

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::remap {

// The indexes behind the remap's reads of other stores' tables (scope, target resolution, the
// manifest's order) and of its own findings order; each made only where its table exists.
void ensureRemapLookupIndexes(sqlite::Connection& db);

}  // namespace shelvora::remap
