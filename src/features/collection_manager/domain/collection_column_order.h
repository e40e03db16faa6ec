#pragma once

#include <string>
#include <vector>

// The column order of the collections table: the saved per-user order cleaned on load, the order
// the table shows, and the order a dragged header column produces.
namespace shelvora {

// "title", "identifiers", "type", "copies", "actions".
const std::vector<std::string>& defaultCollectionColumnOrder();

// A saved order as it is kept: keys trimmed, blanks, "status" and repeats dropped (first kept);
// the default order when nothing is left. "actions" keeps its saved place.
std::vector<std::string> normalizePersistedCollectionColumnOrder(const std::vector<std::string>& saved);

// Whether a loaded order must be written back once, cleaned (it still names the retired "status").
bool collectionColumnOrderNeedsMigration(const std::vector<std::string>& saved);

// The keys to show: the saved keys that exist (exact match, each once), then the available keys
// the saved order does not know, in their order; "actions" always last when available.
std::vector<std::string> normalizeCollectionColumnOrder(const std::vector<std::string>& saved,
                                                        const std::vector<std::string>& available);

// The display order of the available keys for a saved order: as above with "title" moved first.
std::vector<std::string> orderedCollectionColumnKeys(const std::vector<std::string>& available,
                                                     const std::vector<std::string>& saved);

// Whether a header column accepts a dragged one: never "title", never onto "title", never onto
// itself, and only keys of the shown order.
bool collectionColumnAcceptsDrop(const std::vector<std::string>& ordered, const std::string& dragged,
                                 const std::string& target);

// The whole order after `dragged` is dropped on `target`: after it when dragged to the right,
// before it when dragged to the left; unchanged when either key is missing.
std::vector<std::string> moveCollectionColumn(const std::vector<std::string>& ordered, const std::string& dragged,
                                              const std::string& target);

}  // namespace shelvora
