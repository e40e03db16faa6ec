#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/config/app_settings.h"
#include "core/models/library.h"

namespace shelvora {

class AppConfig;
class LibraryService;

// The AppConfig fields the organization context reads.
struct OrganizationContextInputs {
    AppMode mode = AppMode::Local;
    std::optional<std::string> tenantId;
    std::optional<std::string> activeLibraryId;
    std::optional<std::string> establishmentName;
    std::optional<std::string> establishmentAddress;
    std::optional<std::string> establishmentLogoUrl;
    std::string userKey;
    bool isAdmin = false;
    std::vector<std::string> sessionLibraryIds;

    static OrganizationContextInputs of(const AppConfig& config);
};

// The localized texts of the placeholders.
struct OrganizationContextTexts {
    std::string yourOrganization = "Your Organization";
    std::string mainLibrary = "Main Library";
    // "This is the main Library for <name>."
    std::function<std::string(const std::string& name)> mainLibraryDescription = [](const std::string& name) {
        return "This is the main Library for " + name + ".";
    };
};

// The organization used while none is known: the stored id (else "local-organization"), the
// establishment name (else "Your Organization") and logo.
Tenant placeholderTenant(const OrganizationContextInputs& inputs, const OrganizationContextTexts& texts);
// The library of a load that found none ("local-library" without a stored id) or of the display
// before any load ("local-main-library").
enum class PlaceholderLibraryUse { Load, Display };
Library placeholderLibrary(const OrganizationContextInputs& inputs, const std::string& tenantId,
                           const OrganizationContextTexts& texts, PlaceholderLibraryUse use);

// A sorted copy: readable created-at times first, earlier first; then by lower-cased name.
std::vector<Library> sortLibrariesByCreatedAt(std::vector<Library> libraries);

// The tenant and library the header shows: the stored ones when listed, else the first, else the
// placeholders.
Tenant activeTenant(const std::vector<Tenant>& tenants, const OrganizationContextInputs& inputs,
                    const OrganizationContextTexts& texts);
Library activeLibrary(const std::vector<Library>& libraries, const Tenant& tenant,
                      const OrganizationContextInputs& inputs, const OrganizationContextTexts& texts);

// Administrators see every library; anyone else only the libraries of their session.
std::vector<Library> librariesVisibleToSession(std::vector<Library> libraries, const OrganizationContextInputs& inputs);

// What one organization load found and what it repairs in AppConfig.
struct OrganizationContext {
    std::vector<Tenant> tenants;
    std::vector<Library> libraries;  // sorted
    std::string tenantId;            // the chosen organization
    // Set only when AppConfig must change.
    std::optional<std::string> tenantIdToStore;
    std::optional<std::string> activeLibraryIdToStore;
    std::optional<std::filesystem::path> logoFile;
};

struct OrganizationLoadOptions {
    // Narrow the libraries to the session's (the workspace header does; the dashboard does not).
    bool visibleToSessionOnly = false;
    // Cloud mode: whether the session still has a valid token; false stops the load.
    std::function<bool()> hasValidToken;
    // Cloud mode: a local copy of the organization logo.
    std::function<std::optional<std::filesystem::path>(const std::string& url)> cachedLogo;
};

// Thrown when a cloud token ran out during the load; the caller signs out.
struct OrganizationSessionExpired {};

// The organization load: organizations (a placeholder when none), the chosen organization, its
// libraries (a placeholder when none), the active library and the logo. Runs off the UI thread;
// service failures are thrown.
OrganizationContext loadOrganizationContext(LibraryService& service, const OrganizationContextInputs& inputs,
                                            const OrganizationContextTexts& texts,
                                            const OrganizationLoadOptions& options = {});

// The organization logo as a local file: cloud mode asks the cache; local mode takes a stored
// path (not a web address) that exists.
std::optional<std::filesystem::path> resolveOrganizationLogo(
    const OrganizationContextInputs& inputs,
    const std::function<std::optional<std::filesystem::path>(const std::string&)>& cachedLogo);

// Whether a text is a web address ("http://" or "https://").
bool isWebAddress(const std::string& value);

}  // namespace shelvora
