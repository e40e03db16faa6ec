#include "features/collection_manager/domain/collection_row_action.h"

namespace shelvora {

std::string toString(CollectionRowAction action) {
    switch (action) {
        case CollectionRowAction::copies: return "CollectionRowAction.copies";
        case CollectionRowAction::addCopy: return "CollectionRowAction.addCopy";
        case CollectionRowAction::view360: return "CollectionRowAction.view360";
        case CollectionRowAction::editCatalog: return "CollectionRowAction.editCatalog";
        case CollectionRowAction::printLabels: return "CollectionRowAction.printLabels";
        case CollectionRowAction::auditLog: return "CollectionRowAction.auditLog";
    }
    return "CollectionRowAction.copies";
}

std::string collectionRowActionPermission(CollectionRowAction action) {
    return action == CollectionRowAction::auditLog ? "audit_logs.view" : "";
}

}  // namespace shelvora
