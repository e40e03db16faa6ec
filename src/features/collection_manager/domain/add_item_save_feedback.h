#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/entry_form_schema.h"

// What a refused "Save Item" tells the fields: the store's refusal of copy identifiers turned
// into one sentence, messages at the fields it names and the field to focus; and the repeated
// identifiers among the copy rows that stop a save before it reaches the store.
namespace shelvora {

class AppLocalizations;
struct CopiesDialogTexts;

// A refusal of the store that names fields (the dialog takes it from the repository's copy
// validation failure).
struct AddItemRefusal {
    std::string message;
    std::optional<int> rowIndex;
    std::optional<std::string> field;  // the identifier field it concerns
    std::map<std::string, std::vector<std::string>> fieldErrors;  // path to messages
};

struct AddItemSaveFeedback {
    std::string message;
    // Messages at fields: "dataFields.<section>.<key>" for form fields, "<row>.<key>" for copy cells.
    std::map<std::string, std::string> fieldIssues;
    // "copy-row:<row>:<key>" or "data:<section>:<key>"; none when no field can take the focus.
    std::optional<std::string> focusTarget;
};

// The feedback of a refusal; none when it names no field (the plain failure sentence is shown
// then). Technical messages (SQL, constraints, stack traces) are never shown.
std::optional<AddItemSaveFeedback> addItemValidationFeedback(const AddItemRefusal& refusal, const EntrySections& sections,
                                                             const AppLocalizations& localizations);

// The first identifier repeated among the copy rows (accession number, then barcode, then RFID
// UID; values compared trimmed and without letter case, each identifier on its own): its row,
// key and the sentence naming it. None when every identifier is used once.
struct RepeatedCopyIdentifier {
    std::size_t row = 0;
    std::string key;
    std::string message;
};
std::optional<RepeatedCopyIdentifier> repeatedCopyIdentifier(const nlohmann::ordered_json& rows,
                                                             const CopiesDialogTexts& texts);

}  // namespace shelvora
