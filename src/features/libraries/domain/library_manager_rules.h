#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/library.h"

namespace shelvora::libraries {

// The list texts the rules below need, in the interface language.
struct LibraryListTexts {
    std::string notAvailable = "N/A";
    std::string mainLibraryFor = "This is the main Library for %1.";  // "%1": the organization's name
    std::string thisOrganization = "this organization";
};

// The first character of the trimmed name in upper case; "L" for a blank name.
std::string libraryInitial(const Library& library);

// The name of the organization with `tenantId`, else the first one's; none without organizations.
std::optional<std::string> activeTenantName(const std::vector<Tenant>& tenants, const std::string& tenantId);

// What the list shows as a library's description: the trimmed stored text; else "N/A", or for the
// main library the sentence naming the organization ("this organization" when none is known).
// A display text only: the form always opens with what is stored.
std::string libraryDescriptionText(const Library& library, const std::vector<Tenant>& tenants,
                                   const std::string& tenantId, const LibraryListTexts& texts);

// The description a local store gives the main library it creates; none without organizations.
std::optional<std::string> mainLibraryDescriptionForTenant(const std::vector<Tenant>& tenants,
                                                           const std::string& tenantId, const LibraryListTexts& texts);

// A saved library replaces the entry with its id or joins the list, which is sorted again.
void mergeSavedLibrary(std::vector<Library>& libraries, Library saved);
// Removes the library with the id; the list stays sorted.
void removeLibrary(std::vector<Library>& libraries, const std::string& libraryId);

// The organization a save writes to: the page's, else the configured one, else the local one.
std::string writeTenantId(const std::optional<std::string>& pageTenantId, const std::optional<std::string>& configured);

// A failed save's message: the failure's text without its first "Exception: ", trimmed; a
// duplicate-name refusal in its own sentence; `fallback` when nothing is left.
std::string saveFailureMessage(std::string_view failure, std::string_view nameTaken, std::string_view fallback);
// A failed deletion's message: the failure's text without its first "Exception: " (not trimmed);
// `fallback` when nothing is left.
std::string deleteFailureMessage(std::string_view failure, std::string_view fallback);

// The entries of a library's row menu, in order.
enum class LibraryRowAction { ViewHistory, Edit, Delete, CannotDelete };
struct LibraryRowEntry {
    LibraryRowAction action;
    bool enabled = true;
};
// What the signed-in user may do; the store checks the same keys again.
struct LibraryActionRights {
    bool viewHistory = false;  // "audit_logs.view"
    bool update = false;       // "library.update"
    bool remove = false;       // "library.delete"
};
// "View history" and "Edit" when allowed; for a branch that is not the main library "Delete" when it
// may be deleted, else the disabled "Cannot delete library". Everything is disabled while `busy`.
std::vector<LibraryRowEntry> libraryRowEntries(const Library& library, const LibraryActionRights& rights, bool busy);

}  // namespace shelvora::libraries
