#include "core/database/legacy_migration/legacy_canonical_transformer.h"

#include "core/database/legacy_migration/legacy_remap_source_reader.h"

namespace shelvora::legacy_migration {

Json LegacyCanonicalTransformer::readRemapSourceBatch(const Json& requests,
                                                      const LegacyMigrationSession& session) const {
    LegacyRemapSourceReader::checkBatch(requests, session);
    LegacyRemapSourceReader reader(session);
    return reader.readRemapSourceBatch(requests);
}

Json LegacyCanonicalTransformer::readRemapSourceFieldLabels(const LegacyMigrationSession& session) const {
    LegacyRemapSourceReader reader(session);
    return reader.readRemapSourceFieldLabels();
}

}  // namespace shelvora::legacy_migration
