#include "core/services/interfaces/reporting_service.h"

#include <filesystem>

#include "core/reports/report_export_progress.h"
#include "core/utils/atomic_file.h"

namespace shelvora {

void ReportingService::exportReportToFile(const std::string& organizationId, const std::string& module,
                                          const Map& request, const std::string& path) {
    const std::string bytes = exportReport(organizationId, module, request);
    // A stop asked for while the last rows were written still leaves no file.
    report_export_progress::checkpoint();
    // Written beside the target under a temporary name and renamed, so a failed write never
    // leaves half a file under the chosen name.
    writeFileAtomically(std::filesystem::u8path(path), bytes);
}

}  // namespace shelvora
