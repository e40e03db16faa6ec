#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/async_task.h"
#include "features/member_types/presentation/member_catalogue_list_page.h"
#include "core/models/library.h"
#include "core/models/membership_plan.h"


namespace shelvora {

// The organization's membership plans: search, status filter, the editor, status switch, clone,
// typed-name delete and audit history, each action offered only with its permission key.
class MembershipPlansPage : public MemberCatalogueListPage {
    Q_OBJECT
public:
    MembershipPlansPage(AppConfig& config, std::function<void()> onClose, MemberCatalogueServices services = {},
                   QWidget* parent = nullptr);

    const std::vector<MembershipPlan>& plans() const { return _plans; }
    std::vector<MembershipPlan> filteredPlans() const;

    void load(bool showLoading = true) override;
    void openEditor(const std::optional<MembershipPlan>& plan);
    void toggleStatus(const MembershipPlan& plan);
    void clonePlan(const MembershipPlan& plan);
    void deletePlan(const MembershipPlan& plan);
    void showAudit(const MembershipPlan& plan);

protected:
    void rebuildTable() override;

private:
    void replacePlan(const MembershipPlan& plan);
    // Runs a status change or clone; the answer replaces or joins the list.
    void runPlanChange(const std::string& action, std::function<MembershipPlan()> call, QString success);
    std::string editorTenantId() const;

    std::vector<MembershipPlan> _plans;
    std::vector<Library> _libraries;
    std::optional<std::string> _tenantId;
    RequestSequence _loads;
};

}  // namespace shelvora
