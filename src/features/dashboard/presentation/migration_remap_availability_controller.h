#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "features/dashboard/domain/dashboard_session_work.h"

namespace shelvora {

class AppConfig;

// Tells the dashboard whether a post-migration remap can be offered to the active library: the
// eligibility answer of the remap store, asked on a worker. One check at a time; a failure keeps
// the entry hidden and only reaches the support log. Destroying the controller drops the answer
// of a check still running, and nobody is told of it.
class MigrationRemapAvailabilityController final : public MigrationRemapAvailabilitySeam {
public:
    using Json = nlohmann::ordered_json;
    // The "eligibility" action of the remap store for the dashboard's scope; runs on a worker.
    using EligibilityCheck = std::function<Json()>;

    explicit MigrationRemapAvailabilityController(EligibilityCheck check);
    ~MigrationRemapAvailabilityController() override;

    void refresh() override;
    bool eligible() const override { return _eligible; }
    void setOnChanged(std::function<void()> onChanged) override { _onChanged = std::move(onChanged); }
    bool loading() const { return _loading; }

private:
    void notify();

    EligibilityCheck _check;
    std::unique_ptr<QObject> _context;  // the answers' owner: gone with the controller
    std::function<void()> _onChanged;
    bool _eligible = false;
    bool _loading = false;
};

// The dashboard's factory of remap checks: one over the local store of `config` for the scope's
// library and acting staff member.
std::function<std::unique_ptr<MigrationRemapAvailabilitySeam>(const DashboardScopeInputs&)>
migrationRemapAvailabilityFactory(AppConfig& config);

}  // namespace shelvora
