#include "core/database/legacy_record_identifier.h"

#include "core/utils/sha256_stream.h"

namespace shelvora {

std::string legacyRecordIdentifier(std::string_view sourceFingerprint, std::string_view kind,
                                   std::string_view sourceKey) {
    Sha256Stream digest;
    digest.update(sourceFingerprint);
    digest.update("|");
    digest.update(kind);
    digest.update("|");
    digest.update(sourceKey);
    return "lm_" + digest.hexDigest().substr(0, 28);
}

}  // namespace shelvora
