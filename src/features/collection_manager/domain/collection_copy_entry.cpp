#include "features/collection_manager/domain/collection_copy_entry.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/utils/text.h"

namespace shelvora::collection_entry {

namespace {

constexpr std::array<std::string_view, 5> kCopyIdentifierFields = {"accessionNumber", "barcode", "barcodeQrCode",
                                                                   "qrCode", "rfidUid"};

// Never carried from the shared values into an added row: a copy's identifiers, ids and times.
constexpr std::array<std::string_view, 19> kCopyIdentityKeys = {
    "accessionNumber", "barcode",   "barcodeQrCode", "qrCode",     "rfidUid",   "copyId",    "copyUuid",
    "copyUUID",        "copy_id",   "copy_uuid",     "id",         "uuid",      "accession_number",
    "qr_code",         "rfid_uid",  "createdAt",     "created_at", "updatedAt", "updated_at"};

bool isCopyIdentityKey(std::string_view key) {
    return std::find(kCopyIdentityKeys.begin(), kCopyIdentityKeys.end(), key) != kCopyIdentityKeys.end();
}

Json asCopyRow(const Json& value) { return value.is_object() ? value : Json::object(); }

Json comparableCopyValue(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return trim(value.get<std::string>());
    return value;
}

}  // namespace

bool isCopyIdentifierField(std::string_view key) {
    return std::find(kCopyIdentifierFields.begin(), kCopyIdentifierFields.end(), key) != kCopyIdentifierFields.end();
}

Json resizeEntryCopies(const Json& rows, const Json& templateRow, std::int64_t count) {
    Json resized = Json::array();
    const std::int64_t wanted = std::clamp<std::int64_t>(count, 0, kMaxEntryCopyRows);
    const std::size_t existing = rows.is_array() ? rows.size() : 0;
    for (std::int64_t position = 0; position < wanted; ++position) {
        const auto index = static_cast<std::size_t>(position);
        if (index < existing) {
            resized.push_back(asCopyRow(rows[index]));
            continue;
        }
        Json row = asCopyRow(templateRow);
        if (position > 0) {
            for (auto it = row.begin(); it != row.end();) {
                it = isCopyIdentityKey(it.key()) ? row.erase(it) : std::next(it);
            }
        }
        resized.push_back(std::move(row));
    }
    return resized;
}

Json updateSharedCopyField(const Json& rows, const Json& sharedValues, std::string_view key, const Json& value,
                           bool overwrite) {
    Json updated = Json::array();
    if (!rows.is_array()) return updated;
    const std::string name(key);
    const Json previous =
        sharedValues.is_object() && sharedValues.contains(name) ? sharedValues.at(name) : Json(nullptr);
    const bool single = rows.size() == 1;
    const bool identifier = isCopyIdentifierField(key);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        Json row = asCopyRow(rows[index]);
        bool set = false;
        if (single) {
            set = true;
        } else if (identifier) {
            set = index == 0;
        } else if (overwrite) {
            set = true;
        } else {
            const Json current = row.contains(name) ? row.at(name) : Json(nullptr);
            set = !copyValueDiffers(current, previous);
        }
        if (set) row[name] = value;
        updated.push_back(std::move(row));
    }
    return updated;
}

bool copyValueDiffers(const Json& a, const Json& b) {
    return comparableCopyValue(a).dump() != comparableCopyValue(b).dump();
}

}  // namespace shelvora::collection_entry
