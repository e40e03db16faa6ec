#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// The deterministic id the conversion of a previous library program's database gives each record
// it creates: "lm_" and the first 28 lower-case hexadecimal digits of the SHA-256 of
// "<source fingerprint>|<kind>|<source key>". The kind is "copy", "member", "circulation", or
// "mapping-<source table>-<target table>" for a provenance row. A transfer recomputes these ids to
// prove that provenance it receives agrees with its source.
std::string legacyRecordIdentifier(std::string_view sourceFingerprint, std::string_view kind,
                                   std::string_view sourceKey);

}  // namespace shelvora
