#include "core/database/sqlite/modules/data_migration/migration_values.h"

#include <array>
#include <charconv>

#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"

namespace shelvora::data_migration {

namespace {

std::optional<std::string> textOf(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    if (value.is_binary()) return std::nullopt;
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool containsFolded(const std::string& lowerName, std::string_view part) {
    return lowerName.find(part) != std::string::npos;
}

}  // namespace

long long migrationInt(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    const auto text = textOf(value);
    if (!text) return 0;
    const std::string trimmed = trim(*text);
    long long parsed = 0;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, error] = std::from_chars(begin, end, parsed);
    if (error != std::errc() || ptr != end || begin == end) return 0;
    return parsed;
}

bool isMigrationIntegerText(const std::string& text) {
    if (text.empty() || text.size() > 18) return false;
    const std::size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

std::optional<std::string> migrationNullable(const Json& value) {
    const auto text = textOf(value);
    if (!text) return std::nullopt;
    std::string trimmed = trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

Json migrationJsonMapOrList(const Json& value, const Json& fallback) {
    if (!value.is_string() || isBlank(value.get_ref<const std::string&>())) {
        if (value.is_object() || value.is_array()) return value;
        return fallback;
    }
    Json decoded = Json::parse(value.get_ref<const std::string&>(), nullptr, false);
    if (decoded.is_discarded()) return fallback;
    return decoded;
}

Json migrationJsonMap(const Json& value) {
    Json decoded = migrationJsonMapOrList(value, Json::object());
    return decoded.is_object() ? decoded : Json::object();
}

std::string migrationText(const Json& map, std::string_view key) {
    if (!map.is_object()) return {};
    const auto found = map.find(key);
    if (found == map.end()) return {};
    return textOf(*found).value_or("");
}

std::string canonicalJsonText(const Json& value) { return value.dump(); }

std::string recordsChecksum(const Json& records) { return migrationHash(canonicalJsonText(records)); }

std::string migrationHash(std::string_view text) {
    Sha256Stream digest;
    digest.update(text);
    return digest.hexDigest();
}

bool sameChecksum(std::string_view a, std::string_view b) { return toLowerAscii(a) == toLowerAscii(b); }

bool isSecretLikeColumn(std::string_view column) {
    const std::string name = toLowerAscii(column);
    if (name == "password" || endsWith(name, "_password")) return true;
    for (const std::string_view part : {"password_", "token", "secret", "private_key", "api_key", "encryption_key"}) {
        if (containsFolded(name, part)) return true;
    }
    return false;
}

void removeSecretLikeColumns(Json& record) {
    if (!record.is_object()) return;
    std::vector<std::string> secret;
    for (const auto& [key, _] : record.items()) {
        if (isSecretLikeColumn(key)) secret.push_back(key);
    }
    for (const auto& key : secret) record.erase(key);
}

const std::vector<std::string>& actorColumns() {
    // Every column of a transfer table that names a local account besides user_id: the ledger's
    // staff (who received, reversed or cancelled a payment), the desk's and the reading room's.
    static const std::vector<std::string> columns = {
        "created_by",     "updated_by",  "deleted_by",   "performed_by",        "changed_by",
        "verified_by",    "resolved_by", "contributor_user_id", "cancelled_by", "received_by",
        "reversed_by",    "responsible_by", "generated_by", "last_regenerated_by", "assigned_by",
        "removed_by",     "exited_by",   "ended_by",     "actor_id"};
    return columns;
}

bool isActorColumn(std::string_view column) {
    for (const auto& actor : actorColumns()) {
        if (actor == column) return true;
    }
    return false;
}

const std::vector<TransferredFileColumn>& transferredFileColumns() {
    static const std::vector<TransferredFileColumn> columns = {
        {"library_card_assets", "file_path", "id"}, {"library_locations", "image_path", "id"},
        {"members", "profile_image", "id"},         {"print_label_assets", "file_path", "id"},
        {"tenants", "logo", "id"},                  {"users", "profile_image", "uuid"},
    };
    return columns;
}

const TransferredFileColumn* transferredFileColumn(std::string_view table) {
    for (const auto& column : transferredFileColumns()) {
        if (column.table == table) return &column;
    }
    return nullptr;
}

std::string migrationNow(const Clock& clock) { return formatUtcIsoTime(clock.now()); }

void requireTransferable(const Json& record, std::string_view table, std::string_view key) {
    bool carried = true;
    for (const auto& [_, value] : record.items()) {
        if (value.is_binary()) carried = false;
    }
    if (carried) {
        try {
            (void)canonicalJsonText(record);
        } catch (const Json::type_error&) {
            carried = false;
        }
    }
    if (!carried) {
        throw StateError("The record " + std::string(key) + " of " + std::string(table) +
                         " holds a value that cannot be transferred.");
    }
}

}  // namespace shelvora::data_migration
