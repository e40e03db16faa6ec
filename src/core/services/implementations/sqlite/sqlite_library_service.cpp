#include "core/services/implementations/sqlite/sqlite_library_service.h"

#include <stdexcept>
#include <system_error>
#include <algorithm>

#include "core/models/ordered_json_text.h"
#include "core/config/paths.h"
#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/guarded_files.h"
#include "core/utils/text_shape.h"
#include "core/utils/atomic_file.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

std::vector<Library> librariesOf(const std::vector<Json>& rows) {
    std::vector<Library> libraries;
    libraries.reserve(rows.size());
    for (const auto& row : rows) libraries.push_back(Library::fromJson(row));
    return libraries;
}

// One folder or file name that stays inside its parent.
void requireLibraryImageSegment(std::string_view segment) {
    const bool unsafe = segment.empty() || segment == "." || segment == ".." ||
                        segment.find_first_of("/\\:") != std::string_view::npos ||
                        segment.find('\0') != std::string_view::npos;
    if (unsafe) throw std::invalid_argument("The library picture cannot be stored under this name.");
}

// The answers used when the questionnaire is skipped.
Json skippedLibraryDnaAnswers() {
    return Json{{"library_type", "other"},
                {"lending_enabled", true},
                {"materials", Json::array({"books"})},
                {"reading_room_enabled", false},
                {"visitor_tracking_enabled", false}};
}

// The organization type a finished questionnaire's library type stands for, where one plainly
// does (the ids and labels of the organization profile's type list).
std::optional<LibraryModule::OrganizationTypeName> libraryDnaOrganizationType(const Json& answers) {
    struct Pair {
        std::string_view answer;
        std::string_view id;
        std::string_view label;
    };
    static constexpr Pair kTypes[] = {
        {"public", "public_library", "Public Library"},
        {"school", "school", "School"},
        {"college_university", "educational_institute", "Educational Institute"},
        {"corporate_institutional", "company", "Company"},
        {"private_community", "community_library", "Community Library"},
    };
    const auto found = answers.find("library_type");
    if (found == answers.end() || !found->is_string()) return std::nullopt;
    const std::string answer = found->get<std::string>();
    for (const Pair& type : kTypes) {
        if (answer == type.answer) return LibraryModule::OrganizationTypeName{std::string(type.id), std::string(type.label)};
    }
    return std::nullopt;
}

// The profile as a caller may give it: the picture path is this service's own to set.
Json callerProfile(const Json& profile) {
    Json kept = profile.is_object() ? profile : Json::object();
    kept.erase("image_path");
    kept.erase("image_url");
    return kept;
}

bool libraryDnaFlag(const Json& answers, const char* key, bool whenMissing) {
    const auto found = answers.find(key);
    if (found == answers.end() || !found->is_boolean()) return whenMissing;
    return found->get<bool>();
}

}  // namespace

SqliteLibraryService::SqliteLibraryService(SqliteDatabase& database) : _database(database) {}

std::vector<Tenant> SqliteLibraryService::getTenants() {
    const auto rows = _database.libraries().getTenantRows();
    if (!rows.empty()) {
        std::vector<Tenant> tenants;
        for (const auto& row : rows) tenants.push_back(Tenant::fromJson(row));
        return tenants;
    }
    const auto profile = _database.libraries().getLibraryInfo();
    if (!profile) return {};
    Tenant tenant;
    tenant.id = kLocalOrganizationId;
    const auto name = orderedJsonText(*profile, "name");
    tenant.name = name && !isBlank(*name) ? *name : kDefaultOrganizationName;
    return {tenant};
}

std::vector<Library> SqliteLibraryService::getLibraries(const std::string& tenantId,
                                                        const std::optional<std::string>& currentUserId,
                                                        const std::optional<std::string>& mainLibraryDescription) {
    auto& store = _database.libraries();
    const auto rows = store.getLibraryRows(tenantId, currentUserId);
    if (!rows.empty()) return librariesOf(rows);

    try {
        const auto profile = store.getLibraryInfo();
        if (!profile) return {};  // setup has not finished
        Json mainLibrary{{"id", LibraryModule::kMainLibraryId},
                         {"tenant_id", tenantId},
                         {"name", LibraryModule::kMainLibraryName},
                         {"description", nullptr},
                         {"is_main", 1}};
        if (const auto description = orderedJsonText(*profile, "description")) {
            mainLibrary["description"] = *description;
        } else if (mainLibraryDescription) {
            mainLibrary["description"] = *mainLibraryDescription;
        }
        return {Library::fromJson(store.createLibraryRow(mainLibrary))};
    } catch (const StateError&) {
        // The main library exists already (made by a parallel listing, or out of this user's
        // reach), or this user may not make it: it is made once, by someone who may, and the
        // listing shows what this user may see.
        return librariesOf(store.getLibraryRows(tenantId, currentUserId));
    }
}

Library SqliteLibraryService::createLibrary(const std::string& tenantId, const std::string& name,
                                            const std::string& description, const nlohmann::ordered_json& profile,
                                            const std::optional<std::string>& imagePath) {
    Json row{{"tenant_id", tenantId}, {"name", name}, {"description", description}, {"is_main", 0}};
    const Json given = callerProfile(profile);
    for (auto it = given.begin(); it != given.end(); ++it) row[it.key()] = *it;
    auto created = _database.libraries().createLibraryRow(row);
    if (imagePath) {
        const std::string libraryId = orderedJsonText(created, "id").value_or("");
        const auto organization = orderedJsonText(created, "tenant_id").value_or(tenantId);
        const auto stored = storeLibraryImage(organization, libraryId, *imagePath);
        created = _database.libraries().updateLibraryRow(libraryId, Json{{"image_path", stored.string()}});
    }
    return Library::fromJson(created);
}

Library SqliteLibraryService::updateLibrary(const std::string& tenantId, const std::string& libraryId,
                                            const std::string& name, const std::string& description,
                                            const nlohmann::ordered_json& profile,
                                            const std::optional<std::string>& imagePath, bool removeImage) {
    std::optional<Json> current;
    for (const auto& row : _database.libraries().getLibraryRows(tenantId)) {
        if (orderedJsonText(row, "id") == libraryId) current = row;
    }
    // A picture is stored only for a library of this organization within the actor's reach.
    if (!current) throw refusalError(RefusalCode::library_not_found);
    const auto oldPath = orderedJsonText(*current, "image_path");

    std::optional<std::string> newPath;
    if (imagePath) {
        const auto organization = orderedJsonText(*current, "tenant_id").value_or(tenantId);
        newPath = storeLibraryImage(organization, libraryId, *imagePath).string();
    }
    Json change{{"tenant_id", tenantId}, {"name", name}, {"description", description}};
    const Json given = callerProfile(profile);
    for (auto it = given.begin(); it != given.end(); ++it) change[it.key()] = *it;
    if (newPath || removeImage) change["image_path"] = newPath ? Json(*newPath) : Json(nullptr);
    const auto updated = _database.libraries().updateLibraryRow(libraryId, change);

    if ((newPath || removeImage) && oldPath && !isBlank(*oldPath) && oldPath != newPath) {
        // Only a picture this service copied is removed, whatever the row says.
        const auto file = guarded_files::canonicalInside(libraryImagesFolder(), fs::path(*oldPath));
        std::error_code ignored;
        if (file && fs::is_regular_file(fs::symlink_status(*file, ignored))) fs::remove(*file, ignored);
    }
    return Library::fromJson(updated);
}

void SqliteLibraryService::deleteLibrary(const std::string& libraryId) {
    _database.libraries().deleteLibraryRow(libraryId);
}

std::optional<OrganizationSettings> SqliteLibraryService::getOrganizationSettings(const std::optional<std::string>&) {
    const auto profile = _database.libraries().getLibraryInfo();
    if (!profile) return std::nullopt;
    Json map = *profile;
    map["id"] = kLocalOrganizationId;
    const auto subdomain = orderedJsonText(*profile, "subdomain");
    map["subdomain"] = subdomain ? Json(*subdomain) : Json(nullptr);
    const auto logo = orderedJsonText(*profile, "logo");
    map["logo_url"] = logo && !isRemoteLogoPath(logo) ? Json(*logo) : Json(nullptr);
    map.erase("logo");  // the model reads "logo" when "logo_url" is null
    return OrganizationSettings::fromJson(map);
}

OrganizationSettings SqliteLibraryService::updateOrganizationSettings(const OrganizationSettings& settings,
                                                                      const std::optional<std::string>& logoPath) {
    Json map = settings.toLocalMap();
    if (isRemoteLogoPath(orderedJsonText(map, "logo"))) map["logo"] = nullptr;
    if (logoPath && !logoPath->empty()) map["logo"] = *logoPath;
    _database.libraries().saveLibraryInfo(map);
    Json answer = map;
    answer["id"] = kLocalOrganizationId;
    answer["logo_url"] = map["logo"];
    answer.erase("logo");
    return OrganizationSettings::fromJson(answer);
}

SubdomainCheckResult SqliteLibraryService::checkSubdomain(const std::string&, const std::optional<std::string>&) {
    return SubdomainCheckResult{.available = true, .message = ""};
}

LibraryDnaProfile SqliteLibraryService::getLibraryDna(const std::string& tenantId) {
    const auto stored = _database.libraries().getLibraryDna(tenantId);
    return LibraryDnaProfile::fromJson(stored ? *stored : Json(nullptr));
}

LibraryDnaProfile SqliteLibraryService::saveLibraryDna(const std::string& tenantId,
                                                       const nlohmann::ordered_json& answers, long long currentStep,
                                                       const std::string& status) {
    const Json given = answers.is_object() ? answers : Json::object();
    const Json effective = status == "skipped" ? skippedLibraryDnaAnswers() : given;
    const Json preferences{
        {"circulation_prominent", libraryDnaFlag(effective, "lending_enabled", true)},
        {"reading_room_visible", libraryDnaFlag(effective, "reading_room_enabled", false)},
        {"visitor_manager_visible", libraryDnaFlag(effective, "visitor_tracking_enabled", false)},
    };
    const Json profile{{"status", status},
                       {"current_step", currentStep},
                       {"answers", effective},
                       {"feature_preferences", preferences}};
    // The finished questionnaire names the organization's type, so the organization profile
    // does not ask for it again.
    const auto type = status == "completed" ? libraryDnaOrganizationType(effective) : std::nullopt;
    _database.libraries().saveLibraryDna(tenantId, profile, type);
    return LibraryDnaProfile::fromJson(profile);
}

fs::path SqliteLibraryService::storeLibraryImage(std::string_view organizationId, std::string_view libraryId,
                                                 const fs::path& source) {
    requireLibraryImageSegment(organizationId);
    requireLibraryImageSegment(libraryId);
    // The chosen file is read once, capped, and checked to be a picture before anything is written.
    const auto read = guarded_files::readRegularFile(source, kMaxLibraryImageBytes, true);
    if (!read.bytes) {
        throw std::invalid_argument(read.refusal == guarded_files::ReadRefusal::TooLarge
                                        ? "The library picture must be 8 MB or smaller."
                                        : "Choose a picture file for the library.");
    }
    if (!guarded_files::hasImageHeader(*read.bytes)) throw std::invalid_argument("Choose a picture file for the library.");
    const fs::path folder = PathHelper::ensureDirectory(libraryImagesFolder() / std::string(organizationId));
    std::string extension = toLowerAscii(source.extension().string());
    const bool plainExtension = extension.size() >= 2 && extension.size() <= 6 &&
                                std::all_of(extension.begin() + 1, extension.end(), text_shape::isAsciiAlnum);
    if (!plainExtension) extension = ".jpg";
    const fs::path destination = folder / (std::string(libraryId) + extension);
    writeFileAtomically(destination, *read.bytes);
    return destination;
}

fs::path SqliteLibraryService::libraryImagesFolder() {
    return PathHelper::getApplicationSupportDirectory() / "library_images";
}

bool SqliteLibraryService::isRemoteLogoPath(const std::optional<std::string>& path) {
    return path && shelvora::isRemoteLogoPath(*path);
}

}  // namespace shelvora
