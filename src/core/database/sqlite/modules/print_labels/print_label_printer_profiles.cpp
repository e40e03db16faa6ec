#include "core/database/sqlite/modules/print_labels/print_label_printer_profiles.h"

#include <map>

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora::print_labels {

namespace {

constexpr const char* kPrinterProfileColumns = "id, tenant_id, user_id, name, profile_json, is_default, updated_at";

// The id a row is reported under.
std::string reportedId(const sqlite::Row& row) {
    const Json settings = decodeJsonMap(row.value("profile_json", Json()));
    const std::string preset = textOr(settings, "preset_id", "");
    return isBuiltInProfileId(preset) ? preset : textOr(row, "id", "");
}

bool ownedBy(const sqlite::Row& row, const std::string& userKey) {
    const Json& user = row.value("user_id", Json());
    if (userKey.empty()) return user.is_null();
    return user.is_string() && user.get<std::string>() == userKey;
}

}  // namespace

bool isBuiltInProfileId(const std::string& id) {
    return id == "preset-print-label-a4-sheet" || id == "preset-print-label-roll-gap" ||
           id == "preset-print-label-thermal-300";
}

Json serializeProfileRow(const sqlite::Row& row) {
    Json profile = Json::object();
    profile["id"] = reportedId(row);
    profile["tenant_id"] = row.value("tenant_id", Json());
    profile["user_id"] = row.value("user_id", Json());
    profile["name"] = row.value("name", Json());
    profile["profile_json"] = decodeJsonMap(row.value("profile_json", Json()));
    profile["is_default"] = intToFlag(row.value("is_default", Json()));
    profile["updated_at"] = row.value("updated_at", Json());
    return profile;
}

std::vector<Json> profileRows(sqlite::Connection& db, const std::string& tenantId, const std::string& userKey) {
    // Two saves in one millisecond share their time: the later row comes first then too.
    const std::string order = " AND deleted_at IS NULL ORDER BY is_default DESC, updated_at DESC, rowid DESC";
    const auto rows =
        userKey.empty()
            ? db.query(std::string("SELECT ") + kPrinterProfileColumns +
                           " FROM print_label_printer_calibration_profiles WHERE tenant_id = ?" + order,
                       {tenantId})
            : db.query(std::string("SELECT ") + kPrinterProfileColumns +
                           " FROM print_label_printer_calibration_profiles WHERE tenant_id = ? AND "
                           "(user_id IS NULL OR user_id = ?)" + order,
                       {tenantId, userKey});
    std::vector<sqlite::Row> kept;
    std::map<std::string, std::size_t> place;
    for (const auto& row : rows) {
        const std::string key = reportedId(row);
        const auto found = place.find(key);
        if (found == place.end()) {
            place.emplace(key, kept.size());
            kept.push_back(row);
        } else if (ownedBy(row, userKey)) {
            kept[found->second] = row;
        }
    }
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!intToFlag(kept[i].value("is_default", Json()))) continue;
        if (ownedBy(kept[i], userKey)) {
            chosen = i;
            break;
        }
        if (!chosen) chosen = i;
    }
    std::vector<Json> profiles;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        Json profile = serializeProfileRow(kept[i]);
        profile["is_default"] = chosen && *chosen == i;
        profiles.push_back(std::move(profile));
    }
    return profiles;
}

Json saveProfile(const SqliteDatabase& database, sqlite::Connection& db, const Json& profile,
                 const std::string& tenantId, const std::string& userKey) {
    if (isBlank(userKey)) throw refusalError(RefusalCode::printer_calibration_user_required);
    const std::string requested = trim(textOr(profile, "id", ""));
    const bool presetRequest = isBuiltInProfileId(requested);
    const std::string now = nowStamp(database);
    const int isDefault = flagToInt(profile.is_object() ? profile.value("is_default", Json()) : Json());

    std::optional<sqlite::Row> existing;
    if (!requested.empty()) {
        for (const auto& row : db.query(std::string("SELECT ") + kPrinterProfileColumns +
                                            " FROM print_label_printer_calibration_profiles WHERE tenant_id = ? AND "
                                            "user_id = ? AND deleted_at IS NULL",
                                        {tenantId, userKey})) {
            const bool matches =
                textOr(row, "id", "") == requested ||
                (presetRequest && textOr(decodeJsonMap(row.value("profile_json", Json())), "preset_id", "") == requested);
            if (matches) {
                existing = row;
                break;
            }
        }
        if (!existing && !presetRequest) throw refusalError(RefusalCode::printer_profile_unavailable);
    }
    const std::string id = existing ? textOr(*existing, "id", "") : newId(database, kPrinterIdPrefix);

    Json settings = profile.is_object() ? profile : Json::object();
    if (profile.is_object() && profile.contains("profile_json") && !profile["profile_json"].is_null()) {
        if (!profile["profile_json"].is_object()) throw FormatError("The printer profile settings are not an object.");
        settings = profile["profile_json"];
    }
    settings.erase("preset_id");
    if (presetRequest) settings["preset_id"] = requested;
    const std::string trimmedName = trim(textOr(profile, "name", ""));
    const std::string name = trimmedName.empty() ? std::string("Default Printer Profile") : trimmedName;

    if (isDefault == 1) {
        db.execute(
            "UPDATE print_label_printer_calibration_profiles SET is_default = 0, updated_at = ? WHERE tenant_id = ? "
            "AND user_id = ? AND is_default = 1 AND id != ?",
            {now, tenantId, userKey, id});
    }
    if (existing) {
        db.execute(
            "UPDATE print_label_printer_calibration_profiles SET name = ?, profile_json = ?, is_default = ?, "
            "updated_at = ?, deleted_at = NULL WHERE id = ? AND tenant_id = ? AND user_id = ?",
            {name, settings.dump(), isDefault, now, id, tenantId, userKey});
    } else {
        db.execute(
            "INSERT INTO print_label_printer_calibration_profiles (id, tenant_id, user_id, name, profile_json, "
            "is_default, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, NULL)",
            {id, tenantId, userKey, name, settings.dump(), isDefault, now});
    }
    sqlite::Row row = Json::object();
    row["id"] = id;
    row["tenant_id"] = tenantId;
    row["user_id"] = userKey;
    row["name"] = name;
    row["profile_json"] = settings;
    row["is_default"] = isDefault;
    row["updated_at"] = now;
    return serializeProfileRow(row);
}

int deleteProfile(const SqliteDatabase& database, sqlite::Connection& db, const std::string& id,
                  const std::string& tenantId, const std::vector<std::string>& userKeys) {
    if (userKeys.empty()) return 0;
    std::string marks;
    sqlite::Params params = {nowStamp(database), id, tenantId};
    for (const auto& key : userKeys) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(key);
    }
    db.execute("UPDATE print_label_printer_calibration_profiles SET deleted_at = ? WHERE id = ? AND tenant_id = ? "
               "AND user_id IN (" + marks + ")",
               params);
    return db.changes();
}

}  // namespace shelvora::print_labels
