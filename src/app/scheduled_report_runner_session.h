#pragma once

namespace shelvora {

class AppConfig;
struct DashboardSessionSeams;

// Gives the dashboard the foreground runner of scheduled reports over the application's state:
// the runner is keyed by the scheduled-reporting repository's scope key, generates files with
// the reporting engine's export builder and ticks on a worker of its own.
void installScheduledReportRunner(DashboardSessionSeams& seams, AppConfig& config);

}  // namespace shelvora
