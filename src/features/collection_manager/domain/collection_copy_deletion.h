#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Deleting ticked copies from the copies dialog: which ticked rows are stored copies, whether the
// store's preview allows all of them, the confirmation code and what the confirmation accepts.
namespace shelvora {

// What a deletion hands to the store with the rows to keep.
struct CollectionCopyDeletionRequest {
    std::vector<std::string> copyIds;  // stored copies, no repeats, row order
    std::string reason;                // trimmed, never empty
    std::string confirmationCode;      // the code shown
    std::string confirmationInput;     // the code as typed, trimmed
};

struct CopyDeletionPlan {
    std::vector<std::size_t> indexes;  // the ticked rows, ascending
    std::vector<std::string> copyIds;  // the ticked rows that were stored when last loaded or saved
    nlohmann::ordered_json rowsToKeep = nlohmann::ordered_json::array();
};

// A copy row's id: the first present, non-null "copyId", "copyUuid" or "id", trimmed ("" when none).
std::string copyDeletionRowId(const nlohmann::ordered_json& row);

// Ticked rows added since the last load or save have no stored id and simply drop out.
CopyDeletionPlan planCopyDeletion(const std::set<std::size_t>& ticked, const nlohmann::ordered_json& rows,
                                  const nlohmann::ordered_json& baselineRows);

// The preview allows the deletion: every id affected and none skipped.
bool copyDeletionPreviewAllows(const nlohmann::ordered_json& preview, std::size_t requested);

// A fresh code from 1000 to 9999, each equally likely, from the system's secure random source.
std::string drawCopyDeletionCode();

// A reason that is not blank and the typed code equal to the shown one (both trimmed).
bool copyDeletionCanConfirm(const std::string& reason, const std::string& typedCode, const std::string& code);

}  // namespace shelvora
