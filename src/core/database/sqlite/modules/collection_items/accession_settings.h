#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

// Accession and barcode settings in their normalised form, the organization-wide accession mode
// with its revision, and the acquisition defaults kept on a library catalogue.
namespace shelvora::collection {

inline constexpr const char* kAccessionSettingsStaleMessage =
    "Accession settings changed in another session. Reload and try again.";

// The value's text form parsed as a whole integer (surrounding blanks and a sign allowed), else
// fallback; then clamped to [minimum, maximum].
std::int64_t boundedInt(const Json& value, std::int64_t minimum, std::int64_t maximum, std::int64_t fallback);

// {"mode", "startingNumber", "totalDigits", "prefix", "postfix", "useCategoryCode",
//  "categoryCodeCharacters", "separator"} from any value (non-maps read as empty).
Json normalizeAccessionSettings(const Json& value);
// Normalised, with "mode" "auto" when mode is exactly "auto", else "manual".
Json normalizeAccessionSettingsWithMode(const Json& value, std::string_view mode);
// {"mode", "source", "startingNumber", "totalDigits", "prefix", "postfix", "separator"}.
Json normalizeBarcodeSettings(const Json& value);

// The organization's mode: "auto" only when its collection_accession_settings row says "auto".
std::string tenantAccessionMode(sqlite::Connection& executor, const std::string& tenantId);
// The settings normalised, with the organization's mode put over the item's own.
Json withTenantAccessionMode(sqlite::Connection& executor, const std::string& tenantId, const Json& settings);

// {"copyFields", "accessionSettings" (normalised; callers pass them with the organization's
// mode), "barcodeSettings" (unchanged)}; a value that is not a map becomes an empty map.
Json libraryCatalogAcquisitionDefaults(const Json& copyFields, const Json& accessionSettings,
                                       const Json& barcodeSettings);

// The organization's mode record: without a row {"tenantId", "mode": "manual"} (no revision);
// else {"id", "tenantId", "mode", "revision", "createdAt", "updatedAt"}.
Json getCollectionAccessionSettings(SqliteDatabase& database, const std::string& tenantId);

// Saves the organization's mode ("auto" when mode is exactly "auto", else "manual") when
// expectedRevision is the stored revision (0 without a row); otherwise throws StateError
// kAccessionSettingsStaleMessage. An unchanged mode writes nothing and answers the stored
// record; a change answers {"id", "tenantId", "mode", "revision", "updatedAt"}. Needs the
// "organization.update" permission; updated_by is the signed-in actor, else updatedBy.
Json saveCollectionAccessionSettings(SqliteDatabase& database, std::int64_t expectedRevision, std::string_view mode,
                                     const std::string& tenantId, const std::optional<std::string>& updatedBy);

}  // namespace shelvora::collection
