#include <nlohmann/json.hpp>
#include <algorithm>

#include "core/api/http_client.h"
#include "core/utils/text.h"
#include "features/cloud_backup/data/cloud_backup_drive_items.h"
#include "features/cloud_backup/data/cloud_backup_json.h"
#include "features/cloud_backup/data/cloud_backup_provider.h"
#include "features/cloud_backup/data/cloud_backup_url.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"
#include "core/utils/text_shape.h"

// Listing, looking up and deleting the backup objects in the drive.
namespace shelvora {
namespace {

constexpr std::size_t kMaxPageEntries = 1000;

}  // namespace

bool isCloudBackupObjectName(const std::string& name) {
    constexpr std::string_view kPrefix = "shelvora-backup-";
    constexpr std::string_view kSuffix = ".scbk";
    if (name.size() > 128 || !startsWith(name, kPrefix) || !endsWith(name, kSuffix)) return false;
    const std::string_view stem = std::string_view(name).substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    return !stem.empty() && stem.size() <= 100 && std::all_of(stem.begin(), stem.end(), [](char c) {
               return text_shape::isAsciiAlnum(c) || c == '_' || c == '-';
           });
}

std::string CloudBackupProvider::driveUrl(const std::string& path) const {
    if (_kind == CloudBackupProviderKind::googleDrive) return _environment.endpoints.googleApiOrigin + "/drive/v3/" + path;
    return _environment.endpoints.microsoftGraphOrigin + "/v1.0/me/drive/" + path;
}

std::string CloudBackupProvider::objectUrl(const std::string& id) const {
    return driveUrl((_kind == CloudBackupProviderKind::googleDrive ? "files/" : "items/") +
                    HttpClient::encodePathSegment(id));
}

std::string CloudBackupProvider::folderId(CloudBackupCancellation& cancellation) {
    {
        std::lock_guard lock(_mutex);
        if (_folderId) return *_folderId;
    }
    Request lookup;
    lookup.url = HttpClient::withQuery(driveUrl("special/approot"), {{"$select", "id"}});
    lookup.authenticated = true;
    const HttpResponse answer = request(lookup, &cancellation);
    requireSuccess(answer);
    const auto body = parseJsonObject(answer.body);
    const auto id = body.find("id");
    if (id == body.end() || !id->is_string() || id->get<std::string>().empty()) {
        throw CloudBackupProviderException("provider_response_invalid");
    }
    std::lock_guard lock(_mutex);
    _folderId = id->get<std::string>();
    return *_folderId;
}

CloudBackupObject CloudBackupProvider::ownedObject(const std::string& body, const std::string& folder) const {
    const auto item = parseJsonObject(body);
    if (!driveItemIsOwned(item, _kind, folder)) throw CloudBackupProviderException("object_not_owned");
    return driveItemObject(item, _kind);
}

CloudBackupObjectPage CloudBackupProvider::list(CloudBackupCancellation& cancellation,
                                                const std::optional<std::string>& pageToken, int pageSize) {
    if (pageSize < 1 || pageSize > 100) throw CloudBackupProviderException("invalid_page_size");
    const bool google = _kind == CloudBackupProviderKind::googleDrive;
    std::string folder;
    Request page;
    page.authenticated = true;
    if (google) {
        std::vector<std::pair<std::string, std::string>> query = {
            {"spaces", "appDataFolder"},
            {"q", "trashed = false and appProperties has { key='shelvoraBackup' and value='1' }"},
            {"fields", std::string("nextPageToken,files(") + kGoogleObjectFields + ")"},
            {"pageSize", std::to_string(pageSize)},
            {"orderBy", "modifiedTime desc"},
        };
        if (pageToken) query.emplace_back("pageToken", *pageToken);
        page.url = HttpClient::withQuery(driveUrl("files"), query);
    } else {
        folder = folderId(cancellation);
        const std::string first = HttpClient::withQuery(
            driveUrl("items/" + HttpClient::encodePathSegment(folder) + "/children"),
            {{"$top", std::to_string(pageSize)}, {"$select", kOneDriveObjectFields}});
        if (pageToken) {
            // A next link must stay on the first page's origin and path: it carries our token.
            const auto next = ParsedUrl::parse(*pageToken);
            const auto base = ParsedUrl::parse(first);
            if (!next || !base || next->hasUserInfo || next->scheme != base->scheme || next->host != base->host ||
                next->port != base->port || next->path != base->path ||
                (base->scheme == "https" && next->port != 443)) {
                throw CloudBackupProviderException("invalid_page_token");
            }
            page.url = *pageToken;
        } else {
            page.url = first;
        }
    }
    const HttpResponse answer = request(page, &cancellation);
    requireSuccess(answer);
    const auto body = parseJsonObject(answer.body);
    const auto entries = body.find(google ? "files" : "value");
    if (entries == body.end() || !entries->is_array() || entries->size() > kMaxPageEntries) {
        throw CloudBackupProviderException("provider_response_invalid");
    }
    CloudBackupObjectPage out;
    for (const auto& entry : *entries) {
        if (!entry.is_object() || !driveItemIsOwned(entry, _kind, folder)) continue;
        out.objects.push_back(driveItemObject(entry, _kind));
    }
    const auto next = body.find(google ? "nextPageToken" : "@odata.nextLink");
    if (next != body.end() && next->is_string()) out.nextPageToken = next->get<std::string>();
    return out;
}

CloudBackupObject CloudBackupProvider::getObject(const std::string& id, CloudBackupCancellation& cancellation) {
    if (id.empty()) throw CloudBackupProviderException("object_not_owned");
    const bool google = _kind == CloudBackupProviderKind::googleDrive;
    const std::string folder = google ? std::string() : folderId(cancellation);
    Request lookup;
    lookup.authenticated = true;
    lookup.url = google ? HttpClient::withQuery(objectUrl(id), {{"fields", kGoogleObjectFields}})
                        : HttpClient::withQuery(objectUrl(id), {{"$select", kOneDriveObjectFields}});
    const HttpResponse answer = request(lookup, &cancellation);
    requireSuccess(answer);
    CloudBackupObject object = ownedObject(answer.body, folder);
    if (object.id != id) throw CloudBackupProviderException("object_not_owned");
    return object;
}

CloudBackupObject CloudBackupProvider::verified(const CloudBackupObject& object, CloudBackupCancellation& cancellation) {
    if (object.id.empty() || !isCloudBackupObjectName(object.name)) {
        throw CloudBackupProviderException("object_not_owned");
    }
    CloudBackupObject current = getObject(object.id, cancellation);
    if (current.name != object.name) throw CloudBackupProviderException("object_not_owned");
    if (current.size != object.size || (object.revision && current.revision != object.revision)) {
        throw CloudBackupProviderException("object_changed");
    }
    return current;
}

void CloudBackupProvider::remove(const CloudBackupObject& object, CloudBackupCancellation& cancellation) {
    verified(object, cancellation);
    Request removal;
    removal.method = "DELETE";
    removal.url = objectUrl(object.id);
    removal.authenticated = true;
    if (_kind == CloudBackupProviderKind::oneDrive && object.revision) {
        removal.headers.emplace_back("If-Match", *object.revision);
    }
    requireSuccess(request(removal, &cancellation));
}

}  // namespace shelvora
