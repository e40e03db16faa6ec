#pragma once

#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

// What item creation needs of the collection import engine: the organization's material-type
// definitions and the two small rules it applies to imported copy rows.
namespace shelvora::collection {

// Material-type key -> {"dataFields", "copyFields", "recordFlow", "nature"} for the organization's
// rows of collection_material_types (field maps decoded; anything but a JSON object reads as an
// empty map). An empty map when the table does not exist.
Json collectionImportFieldDefinitions(sqlite::Connection& executor, const std::string& tenantId);

// A blank "barcode" takes the trimmed "barcodeQrCode" when that is not blank. Changes the row in
// place and returns it.
Json& normalizeImportCopyRow(Json& copyRow);

// True when the value is a list holding a map row with a non-blank text or number under
// "accessionNumber", "barcode", "qrCode", "barcodeQrCode" or "rfidUid".
bool collectionImportHasExplicitCopyIdentifiers(const Json& copyRows);

}  // namespace shelvora::collection
