#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Reading the answers met while the collections page turns catalogue records into a label list:
// the copies a "label_print" batch answers, and the id of the list the label service created.
namespace shelvora {

// The copy ids of a batch copy answer: of the maps under "copies", the text of "copyId", else
// "copy_id", else "id" (a key counts only when present and not null), trimmed, without empty
// ids and repeats.
std::vector<std::string> copyIdsFromBatchResult(const nlohmann::ordered_json& answer);

// The id of a created label list: "id", else "uuid", else "list_id", else "listId" of the
// answer, else of its "list" map; empty when there is none.
std::string labelListIdFromResult(const nlohmann::ordered_json& answer);

}  // namespace shelvora
