#include "features/collection_manager/presentation/periodicals/periodicals_page_copies.h"

#include <chrono>

#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/id_micros.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/periodical_receiving_texts.h"
#include "features/collection_manager/domain/periodical_titles.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void tooManyCopies(const std::string& text) {
    throw StateError(text.empty() ? std::string(periodicalReceivingTextsEnglish().tooManyCopies) : text);
}

}  // namespace

Json loadPeriodicalCopyRows(const std::shared_ptr<CollectionItemRepository>& repository, const SessionCollectionRow& row,
                            const std::string& tooManyText) {
    Json rows = Json::array();
    if (!repository || row.id.empty()) return rows;
    if (row.copies > kPeriodicalCopyTableLimit) tooManyCopies(tooManyText);
    for (int offset = 0;;) {
        const auto page = repository->listCopies(row.id, offset);
        if (page.total > kPeriodicalCopyTableLimit) tooManyCopies(tooManyText);
        for (const auto& copy : page.items) rows.push_back(copy);
        offset += static_cast<int>(page.items.size());
        if (page.items.empty() || static_cast<long long>(rows.size()) >= page.total) break;
    }
    return rows;
}

SessionCollectionRow savePeriodicalCopyRows(const std::shared_ptr<CollectionItemRepository>& repository,
                                            const SessionCollectionRow& row, const Json& copyRows, const Json& copyFields,
                                            const CalendarDate& today, const CollectionCopyDeletionRequest* deletion) {
    if (!repository) throw refusalError(RefusalCode::collection_store_not_ready);
    CollectionCopyTableUpdate update;
    update.accessionSettings = row.accessionSettings;
    update.barcodeSettings = row.barcodeSettings;
    update.copyRows = copyRows;
    update.copyFields = copyFields;
    const bool clearEmpty = deletion != nullptr && copyRows.is_array() && copyRows.empty();
    update.item = Json{{"title", row.title},
                       {"type", row.type},
                       {"materialType", row.typeKey},
                       {"dataFields", periodicals::periodicalDataFieldsWithIssueSummary(row, copyRows, today, clearEmpty)}};
    const Json& category = material_json::member(material_json::member(row.dataFields, "basic"), "category");
    if (!category.is_null()) update.item["category"] = category;
    if (deletion) {
        update.deletedCopyIds = deletion->copyIds;
        update.copyDeletionReason = deletion->reason;
        update.copyDeletionConfirmationCode = deletion->confirmationCode;
        update.copyDeletionConfirmationInput = deletion->confirmationInput;
    }
    return sessionRowFromPersisted(repository->updateCopies(row.id, update));
}

std::int64_t periodicalNowMicros() { return nextIdMicros(systemClockInstance().now()); }

}  // namespace shelvora
