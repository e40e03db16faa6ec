#pragma once

#include <string>

namespace shelvora {

// The actions of a row of the collections list.
enum class CollectionRowAction { copies, addCopy, view360, editCatalog, printLabels, auditLog };

// "CollectionRowAction.view360" and so on.
std::string toString(CollectionRowAction action);

// The permission a row action needs, or "" when the list's own access suffices.
std::string collectionRowActionPermission(CollectionRowAction action);

}  // namespace shelvora
