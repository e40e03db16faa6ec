#include "features/dashboard/domain/organization_context.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "core/config/app_config.h"
#include "core/services/interfaces/library_service.h"
#include "core/utils/checked_time.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

bool createdAtDigits(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
    if (pos + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

// A created-at text as an instant in microseconds: a date, optionally a time ("T" or a blank
// between) with seconds and fraction, optionally "Z" or an offset. A time without a zone is read
// as UTC so that every library is compared the same way.
std::optional<long long> createdAtInstant(const std::optional<std::string>& value) {
    using namespace std::chrono;
    if (!value) return std::nullopt;
    const std::string text = trim(*value);
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, offset = 0;
    long long fraction = 0;
    if (!createdAtDigits(text, pos, 4, year) || pos >= text.size() || text[pos++] != '-' ||
        !createdAtDigits(text, pos, 2, month) || pos >= text.size() || text[pos++] != '-' ||
        !createdAtDigits(text, pos, 2, day)) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!checked_time::inWindow(date)) return std::nullopt;
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' ')) {
        ++pos;
        if (!createdAtDigits(text, pos, 2, hour) || pos >= text.size() || text[pos++] != ':' ||
            !createdAtDigits(text, pos, 2, minute)) {
            return std::nullopt;
        }
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!createdAtDigits(text, pos, 2, second)) return std::nullopt;
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                long long scale = 100000;
                const std::size_t start = pos;
                for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, scale /= 10) {
                    fraction += (text[pos] - '0') * scale;
                }
                if (pos == start) return std::nullopt;
            }
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
            ++pos;
        } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            const int sign = text[pos++] == '-' ? -1 : 1;
            int offsetHours = 0, offsetMinutes = 0;
            if (!createdAtDigits(text, pos, 2, offsetHours)) return std::nullopt;
            if (pos < text.size() && text[pos] == ':') ++pos;
            if (pos < text.size() && !createdAtDigits(text, pos, 2, offsetMinutes)) return std::nullopt;
            offset = sign * (offsetHours * 3600 + offsetMinutes * 60);
        }
    }
    if (pos != text.size()) return std::nullopt;
    const auto instant = sys_days(date) + hours(hour) + minutes(minute) + seconds(second - offset);
    return duration_cast<microseconds>(instant.time_since_epoch()).count() + fraction;
}

bool organizationSameId(const std::optional<std::string>& stored, const std::string& id) { return stored && *stored == id; }

}  // namespace

OrganizationContextInputs OrganizationContextInputs::of(const AppConfig& config) {
    OrganizationContextInputs inputs;
    inputs.mode = config.mode();
    inputs.tenantId = config.tenantId();
    inputs.activeLibraryId = config.activeLibraryId();
    inputs.establishmentName = config.establishmentName();
    inputs.establishmentAddress = config.establishmentAddress();
    inputs.establishmentLogoUrl = config.establishmentLogoUrl();
    inputs.userKey = config.currentUserKey();
    inputs.isAdmin = config.isAdmin();
    inputs.sessionLibraryIds = config.sessionLibraryIds();
    return inputs;
}

bool isWebAddress(const std::string& value) {
    return value.starts_with("http://") || value.starts_with("https://");
}

Tenant placeholderTenant(const OrganizationContextInputs& inputs, const OrganizationContextTexts& texts) {
    Tenant tenant;
    tenant.id = inputs.tenantId.value_or("local-organization");
    tenant.name = inputs.establishmentName.value_or(texts.yourOrganization);
    tenant.logoUrl = inputs.establishmentLogoUrl;
    return tenant;
}

Library placeholderLibrary(const OrganizationContextInputs& inputs, const std::string& tenantId,
                           const OrganizationContextTexts& texts, PlaceholderLibraryUse use) {
    Library library;
    library.id = inputs.activeLibraryId.value_or(use == PlaceholderLibraryUse::Load ? "local-library"
                                                                                  : "local-main-library");
    library.tenantId = tenantId;
    library.name = texts.mainLibrary;
    library.address = inputs.establishmentAddress;
    library.logoUrl = inputs.establishmentLogoUrl;
    library.isMain = false;
    library.canDelete = true;
    return library;
}

std::vector<Library> sortLibrariesByCreatedAt(std::vector<Library> libraries) {
    struct Keyed {
        std::optional<long long> instant;
        std::string lowerName;
        Library library;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(libraries.size());
    for (auto& library : libraries) {
        keyed.push_back({createdAtInstant(library.createdAt), toLowerUnicode(library.name), std::move(library)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.instant && b.instant && *a.instant != *b.instant) return *a.instant < *b.instant;
        if (a.instant.has_value() != b.instant.has_value()) return a.instant.has_value();
        return a.lowerName < b.lowerName;
    });
    std::vector<Library> sorted;
    sorted.reserve(keyed.size());
    for (auto& entry : keyed) sorted.push_back(std::move(entry.library));
    return sorted;
}

Tenant activeTenant(const std::vector<Tenant>& tenants, const OrganizationContextInputs& inputs,
                    const OrganizationContextTexts& texts) {
    for (const auto& tenant : tenants) {
        if (organizationSameId(inputs.tenantId, tenant.id)) return tenant;
    }
    if (!tenants.empty()) return tenants.front();
    return placeholderTenant(inputs, texts);
}

Library activeLibrary(const std::vector<Library>& libraries, const Tenant& tenant,
                      const OrganizationContextInputs& inputs, const OrganizationContextTexts& texts) {
    for (const auto& library : libraries) {
        if (organizationSameId(inputs.activeLibraryId, library.id)) return library;
    }
    if (!libraries.empty()) return libraries.front();
    return placeholderLibrary(inputs, tenant.id, texts, PlaceholderLibraryUse::Display);
}

std::vector<Library> librariesVisibleToSession(std::vector<Library> libraries, const OrganizationContextInputs& inputs) {
    if (inputs.isAdmin) return libraries;
    std::erase_if(libraries, [&](const Library& library) {
        return std::find(inputs.sessionLibraryIds.begin(), inputs.sessionLibraryIds.end(), library.id) ==
               inputs.sessionLibraryIds.end();
    });
    return libraries;
}

std::optional<std::filesystem::path> resolveOrganizationLogo(
    const OrganizationContextInputs& inputs,
    const std::function<std::optional<std::filesystem::path>(const std::string&)>& cachedLogo) {
    const std::string url = inputs.establishmentLogoUrl.value_or("");
    if (url.empty()) return std::nullopt;
    if (inputs.mode == AppMode::Cloud) return cachedLogo ? cachedLogo(url) : std::nullopt;
    if (isWebAddress(url)) return std::nullopt;
    std::error_code error;
    const std::filesystem::path path(url);
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return path;
}

OrganizationContext loadOrganizationContext(LibraryService& service, const OrganizationContextInputs& inputs,
                                            const OrganizationContextTexts& texts,
                                            const OrganizationLoadOptions& options) {
    const bool cloud = inputs.mode == AppMode::Cloud;
    const auto requireToken = [&] {
        if (cloud && options.hasValidToken && !options.hasValidToken()) throw OrganizationSessionExpired{};
    };

    OrganizationContext context;
    context.tenants = service.getTenants();
    requireToken();
    if (context.tenants.empty()) context.tenants.push_back(placeholderTenant(inputs, texts));

    const Tenant* chosen = &context.tenants.front();
    for (const auto& tenant : context.tenants) {
        if (organizationSameId(inputs.tenantId, tenant.id)) {
            chosen = &tenant;
            break;
        }
    }
    context.tenantId = chosen->id;
    if (inputs.tenantId != context.tenantId) context.tenantIdToStore = context.tenantId;

    std::vector<Library> libraries =
        service.getLibraries(context.tenantId, inputs.userKey, texts.mainLibraryDescription(chosen->name));
    requireToken();
    const bool serviceHadLibraries = !libraries.empty();
    if (options.visibleToSessionOnly) libraries = librariesVisibleToSession(std::move(libraries), inputs);
    if (!serviceHadLibraries) {
        libraries.push_back(placeholderLibrary(inputs, context.tenantId, texts, PlaceholderLibraryUse::Load));
    }

    std::optional<std::string> activeId;
    for (const auto& library : libraries) {
        if (organizationSameId(inputs.activeLibraryId, library.id)) activeId = library.id;
    }
    if (!activeId && serviceHadLibraries && !libraries.empty()) activeId = libraries.front().id;
    if (activeId && activeId != inputs.activeLibraryId) context.activeLibraryIdToStore = activeId;

    context.logoFile = resolveOrganizationLogo(inputs, options.cachedLogo);
    context.libraries = sortLibrariesByCreatedAt(std::move(libraries));
    return context;
}

}  // namespace shelvora
