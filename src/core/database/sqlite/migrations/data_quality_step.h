#pragma once

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::migrations {

// The data-quality scan, finding and evidence tables with their indexes. Idempotent: the
// data-quality store runs it on each newly opened database.
void dataQualityStep(sqlite::Connection& db);

}  // namespace shelvora::migrations
