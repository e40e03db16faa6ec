#pragma once

#include "core/database/sqlite/modules/scheduled_reporting/scheduled_store_call.h"

namespace shelvora::scheduled_store {

// "listSchedules", "listRuns" and "listDownloads": one page, newest first, with its total.
Json listPage(StoreCall& call, std::string_view action, const Json& payload);
// "options": one page of the editor's choices of a kind ("savedViews", "libraries",
// "recipients") with the fixed choices beside it.
Json editorOptions(StoreCall& call, const Json& payload);

}  // namespace shelvora::scheduled_store
