#include "features/dashboard/presentation/migration_remap_availability_controller.h"

#include <exception>

#include "core/config/app_config.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/support_logger.h"
#include "features/migration_remap/data/local_migration_remap_repository.h"
#include "core/widgets/async_task.h"
#include "features/migration_remap/presentation/migration_remap_scope.h"

namespace shelvora {

namespace {
constexpr const char* kAvailabilityLogSource = "MigrationRemapAvailability";
}  // namespace

MigrationRemapAvailabilityController::MigrationRemapAvailabilityController(EligibilityCheck check)
    : _check(std::move(check)), _context(std::make_unique<QObject>()) {}

MigrationRemapAvailabilityController::~MigrationRemapAvailabilityController() = default;

void MigrationRemapAvailabilityController::refresh() {
    if (_loading) return;
    _loading = true;
    _eligible = false;
    notify();
    auto check = _check;
    runInBackground(
        _context.get(),
        [check] {
            // Logged here so that a check whose controller went meanwhile is still recorded.
            try {
                const Json answer = check ? check() : Json::object();
                return answer.is_object() && answer.contains("eligible") && answer["eligible"].is_boolean() &&
                       answer["eligible"].get<bool>();
            } catch (...) {
                SupportLogger::error(kAvailabilityLogSource, "eligibilityCheckFailed",
                                     failureDetail(std::current_exception()));
                throw;
            }
        },
        [this](bool eligible) {
            _eligible = eligible;
            _loading = false;
            notify();
        },
        [this](std::exception_ptr) {
            _eligible = false;
            _loading = false;
            notify();
        });
}

void MigrationRemapAvailabilityController::notify() {
    if (_onChanged) _onChanged();
}

std::function<std::unique_ptr<MigrationRemapAvailabilitySeam>(const DashboardScopeInputs&)>
migrationRemapAvailabilityFactory(AppConfig& config) {
    AppConfig* app = &config;
    return [app](const DashboardScopeInputs&) -> std::unique_ptr<MigrationRemapAvailabilitySeam> {
        const MigrationRemapScope scope = MigrationRemapScope::of(*app);
        if (!scope.canLoad()) return nullptr;
        auto repository = std::make_shared<LocalMigrationRemapRepository>(SqliteDatabase::instance(), scope.tenantId,
                                                                          scope.libraryId, scope.actorId);
        return std::make_unique<MigrationRemapAvailabilityController>(
            [repository] { return repository->eligibility(); });
    };
}

}  // namespace shelvora
