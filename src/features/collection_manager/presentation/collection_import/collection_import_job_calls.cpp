#include "features/collection_manager/presentation/collection_import/collection_import_job_calls.h"

#include "features/collection_manager/data/collection_item_repository.h"

namespace shelvora {

CollectionImportJobCalls collectionImportJobCalls(const std::shared_ptr<CollectionItemRepository>& items) {
    using Json = nlohmann::ordered_json;
    CollectionImportJobCalls calls;
    calls.createJob = [items](long long total, const std::string& key) { return items->createImportJob(total, key); };
    calls.fetchJob = [items](const std::string& id) { return items->fetchImportJob(id); };
    calls.appendRows = [items](const std::string& id, const Json& rows, long long startRow) {
        return items->appendImportJobRows(id, rows, startRow);
    };
    calls.startJob = [items](const std::string& id) { return items->startImportJob(id); };
    calls.processJob = [items](const std::string& id, int limit) { return items->processImportJob(id, limit); };
    calls.fetchJobRows = [items](const std::string& id) { return items->fetchImportJobRows(id); };
    calls.cancelJob = [items](const std::string& id) { return items->cancelImportJob(id); };
    return calls;
}

}  // namespace shelvora
