#include "features/libraries/domain/library_manager_rules.h"

#include <algorithm>

#include "core/utils/text.h"
#include "features/dashboard/domain/organization_context.h"

namespace shelvora::libraries {

namespace {

// The byte length of the UTF-8 sequence led by `lead` (1 for a stray byte).
std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::string replaceFirstPlaceholder(std::string_view pattern, std::string_view value) {
    std::string out(pattern);
    if (const auto at = out.find("%1"); at != std::string::npos) out.replace(at, 2, value);
    return out;
}

std::string withoutFirstExceptionPrefix(std::string_view failure) {
    std::string text(failure);
    if (const auto at = text.find("Exception: "); at != std::string::npos) text.erase(at, 11);
    return text;
}

}  // namespace

std::string libraryInitial(const Library& library) {
    const std::string name = trim(library.name);
    if (name.empty()) return "L";
    const std::size_t length = std::min(utf8SequenceLength(static_cast<unsigned char>(name[0])), name.size());
    return toUpperUnicode(std::string_view(name).substr(0, length));
}

std::optional<std::string> activeTenantName(const std::vector<Tenant>& tenants, const std::string& tenantId) {
    for (const auto& tenant : tenants) {
        if (tenant.id == tenantId) return tenant.name;
    }
    if (tenants.empty()) return std::nullopt;
    return tenants.front().name;
}

std::string libraryDescriptionText(const Library& library, const std::vector<Tenant>& tenants,
                                   const std::string& tenantId, const LibraryListTexts& texts) {
    const std::string stored = trim(library.description.value_or(""));
    if (!stored.empty()) return stored;
    if (!library.isMain) return texts.notAvailable;
    const auto name = activeTenantName(tenants, tenantId);
    const bool named = name && !trim(*name).empty();
    return replaceFirstPlaceholder(texts.mainLibraryFor, named ? *name : texts.thisOrganization);
}

std::optional<std::string> mainLibraryDescriptionForTenant(const std::vector<Tenant>& tenants,
                                                           const std::string& tenantId, const LibraryListTexts& texts) {
    const auto name = activeTenantName(tenants, tenantId);
    if (!name) return std::nullopt;
    return replaceFirstPlaceholder(texts.mainLibraryFor, *name);
}

void mergeSavedLibrary(std::vector<Library>& libraries, Library saved) {
    const auto found =
        std::find_if(libraries.begin(), libraries.end(), [&](const Library& entry) { return entry.id == saved.id; });
    if (found != libraries.end()) {
        *found = std::move(saved);
    } else {
        libraries.push_back(std::move(saved));
    }
    libraries = sortLibrariesByCreatedAt(std::move(libraries));
}

void removeLibrary(std::vector<Library>& libraries, const std::string& libraryId) {
    std::erase_if(libraries, [&](const Library& entry) { return entry.id == libraryId; });
}

std::string writeTenantId(const std::optional<std::string>& pageTenantId, const std::optional<std::string>& configured) {
    if (pageTenantId && !pageTenantId->empty()) return *pageTenantId;
    if (configured && !configured->empty()) return *configured;
    return "local-organization";
}

std::string saveFailureMessage(std::string_view failure, std::string_view nameTaken, std::string_view fallback) {
    const std::string text = trim(withoutFirstExceptionPrefix(failure));
    if (text.find("A library with this name already exists") != std::string::npos) return std::string(nameTaken);
    return text.empty() ? std::string(fallback) : text;
}

std::string deleteFailureMessage(std::string_view failure, std::string_view fallback) {
    const std::string text = withoutFirstExceptionPrefix(failure);
    return text.empty() ? std::string(fallback) : text;
}

std::vector<LibraryRowEntry> libraryRowEntries(const Library& library, const LibraryActionRights& rights, bool busy) {
    std::vector<LibraryRowEntry> entries;
    if (rights.viewHistory) entries.push_back({LibraryRowAction::ViewHistory, !busy});
    if (rights.update) entries.push_back({LibraryRowAction::Edit, !busy});
    if (!library.isMain && rights.remove) {
        if (library.canDelete) {
            entries.push_back({LibraryRowAction::Delete, !busy});
        } else {
            entries.push_back({LibraryRowAction::CannotDelete, false});
        }
    }
    return entries;
}

}  // namespace shelvora::libraries
