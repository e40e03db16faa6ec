#include "features/member_types/presentation/membership_plans_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "core/config/app_config.h"
#include "core/localization/preset_names.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/membership_plan_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/typed_confirmation_dialog.h"
#include "features/audit/presentation/audit_history_dialog.h"
#include "features/member_types/domain/membership_plan_rules.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/member_types/presentation/membership_plan_dialog.h"

namespace shelvora {

namespace {

using T = MemberCatalogueTexts;

std::string plansLower(std::string_view text) { return toLowerUnicode(text); }

void sortPlans(std::vector<MembershipPlan>& plans) {
    std::stable_sort(plans.begin(), plans.end(),
                     [](const MembershipPlan& a, const MembershipPlan& b) { return plansLower(a.name) < plansLower(b.name); });
}


QString planRuleCell(const MembershipPlan& plan, const char* key) {
    const auto value = plan.ruleValue(key);
    if (!value || value->is_null()) return QStringLiteral("-");
    return QString::fromStdString(value->is_string() ? value->get<std::string>() : MembershipPlanRules::numberText(*value));
}

struct MembershipPlansLoad {
    std::string tenantId;
    std::vector<Library> libraries;
    std::vector<MembershipPlan> plans;
};

}  // namespace

MembershipPlansPage::MembershipPlansPage(AppConfig& config, std::function<void()> onClose, MemberCatalogueServices services,
                                         QWidget* parent)
    : MemberCatalogueListPage(config, std::move(onClose), std::move(services),
                              Frame{.objectName = QStringLiteral("membership-plans"),
                                    .title = catalogueText(&T::plansTitle),
                                    .addLabel = catalogueText(&T::addPlan),
                                    .searchHint = catalogueText(&T::plansSearchHint),
                                    .table = {.columns = {{catalogueText(&T::planColumn), 280},
                                                          {catalogueText(&T::librariesColumn), 240},
                                                          {catalogueText(&T::borrowLimitColumn), 140},
                                                          {catalogueText(&T::validityColumn), 140},
                                                          {catalogueText(&T::status), 130},
                                                          {catalogueText(&T::actions), 96, Qt::AlignCenter}},
                                              .minTableWidth = 1020,
                                              .rowHeight = 96},
                                    .iconKey = QStringLiteral("plan"),
                                    .filterNarrowBelow = 760,
                                    .statusSelectWidth = 0},
                              parent) {
    setObjectName(QStringLiteral("membership-plans-page"));
    connect(addButton(), &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    load();
}

std::vector<MembershipPlan> MembershipPlansPage::filteredPlans() const {
    const std::string status = statusChoice();
    const std::string search = searchNeedle();
    std::vector<MembershipPlan> out;
    for (const auto& plan : _plans) {
        if (status != "all" && plan.status != status) continue;
        if (!search.empty() && foldForSearch(plan.name).find(search) == std::string::npos &&
            foldForSearch(plan.code).find(search) == std::string::npos) {
            continue;
        }
        out.push_back(plan);
    }
    return out;
}

void MembershipPlansPage::load(bool showLoading) {
    beginLoad(showLoading);
    SupportLogger::action("MembershipPlansPage", "load", std::string("showLoading=") + (showLoading ? "true" : "false"));
    auto library = _services.library();
    auto service = _services.membershipPlans();
    AppConfig* config = &_config;
    const std::string userKey = _config.currentUserKey();
    runInBackground(
        this,
        [library, service, config, userKey] {
            if (!library || !service) throw std::runtime_error("Unable to load membership plans.");
            MembershipPlansLoad result;
            std::vector<std::string> ids;
            for (const auto& tenant : library->getTenants()) ids.push_back(tenant.id);
            result.tenantId = config->tenantIdForCurrentMode(ids);
            result.libraries = library->getLibraries(result.tenantId, userKey);
            result.plans = service->getMembershipPlans(result.tenantId).plans;
            return result;
        },
        [this](MembershipPlansLoad result) {
            _tenantId = result.tenantId;
            _libraries = std::move(result.libraries);
            _plans = std::move(result.plans);
            sortPlans(_plans);
            SupportLogger::log("MembershipPlansPage: load SUCCESS tenant=" + result.tenantId +
                               " plans=" + std::to_string(_plans.size()));
            endLoad();
            rebuildTable();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error("MembershipPlansPage", "load", failureLogText(failure));
            setMessages({}, catalogueText(&T::planLoadFailed));
            endLoad();
        },
        BackgroundOptions{&_loads});
}

void MembershipPlansPage::rebuildTable() {
    const AppLanguage language = LocalizationScope::current().language();
    setCount(_plans.size());
    addButton()->setEnabled(!isBusy() && _config.hasPermission("membership_plans.create"));
    std::vector<CatalogueTableRow> rows;
    for (const MembershipPlan& plan : filteredPlans()) {
        const QString name = QString::fromStdString(
            localizedMembershipPlanName(plan.name, plan.templateKey, language));
        QStringList libraries;
        for (const auto& library : plan.libraries) libraries << QString::fromStdString(library.name);
        TableActionItems items;
        const auto offer = [&](std::string_view T::*label, const char* permission, std::function<void()> run,
                               bool destructive = false) {
            TableActionItem action;
            action.label = catalogueText(label);
            action.enabled = !isBusy() && _config.hasPermission(permission);
            action.destructive = destructive;
            action.onSelected = std::move(run);
            items.push_back(std::move(action));
        };
        offer(&T::auditHistory, "audit_logs.view", [this, plan] { showAudit(plan); });
        offer(&T::clone, "membership_plans.create", [this, plan] { clonePlan(plan); });
        offer(plan.isActive() ? &T::deactivate : &T::activate, "membership_plans.activate",
              [this, plan] { toggleStatus(plan); });
        offer(&T::editPlan, "membership_plans.update", [this, plan] { openEditor(plan); });
        offer(&T::del, "membership_plans.delete", [this, plan] { deletePlan(plan); }, true);
        CatalogueTableRow row;
        row.cells = {makeCatalogueIdentity(name, QString::fromStdString(plan.code)),
                     makeCatalogueText(libraries.join(QStringLiteral(", ")), 2),
                     makeCatalogueText(planRuleCell(plan, "borrow_limit")),
                     // " days" reads the same in every language.
                     makeCatalogueText(planRuleCell(plan, "duration_days") + QStringLiteral(" days")),
                     makeCatalogueStatusPill(plan.isActive()),
                     makeCatalogueActionMenu(std::move(items), name)};
        rows.push_back(std::move(row));
    }
    showRows(std::move(rows), catalogueText(&T::plansEmpty));
}

std::string MembershipPlansPage::editorTenantId() const {
    if (_tenantId && !_tenantId->empty()) return *_tenantId;
    if (const auto configured = _config.tenantId(); configured && !configured->empty()) return *configured;
    return "local-organization";
}

void MembershipPlansPage::replacePlan(const MembershipPlan& plan) {
    auto found = std::find_if(_plans.begin(), _plans.end(), [&](const MembershipPlan& p) { return p.id == plan.id; });
    if (found == _plans.end()) {
        _plans.push_back(plan);
    } else {
        *found = plan;
    }
    sortPlans(_plans);
}

void MembershipPlansPage::openEditor(const std::optional<MembershipPlan>& plan) {
    const bool isNew = !plan;
    const std::string tenant = editorTenantId();
    auto service = _services.membershipPlans();
    MembershipPlanDialog dialog(MembershipPlanEditorState(plan, tenant, _libraries, _config.activeLibraryId()),
                                QString::fromStdString(_config.currencySymbol()), this);
    QPointer<MembershipPlanDialog> guard(&dialog);
    const std::string action = isNew ? "createPlan" : "updatePlan";
    dialog.setSaveAction([guard, service, isNew, tenant, action](const MembershipPlan& draft) {
        SupportLogger::action("MembershipPlansPage", action, "tenant=" + tenant + "; plan=" + (isNew ? "new" : draft.id));
        runInBackground(
            guard.data(),
            [service, draft, isNew] {
                if (!service) throw std::runtime_error("");
                return isNew ? service->createMembershipPlan(draft) : service->updateMembershipPlan(draft);
            },
            [guard, action](MembershipPlan saved) {
                SupportLogger::log("MembershipPlansPage: " + action + " SUCCESS plan=" + saved.id);
                if (guard) guard->saveFinished(saved, {});
            },
            [guard, action](std::exception_ptr failure) {
                SupportLogger::error("MembershipPlansPage", action, failureLogText(failure));
                if (guard) guard->saveFinished(std::nullopt, cleanCatalogueError(failure, catalogueTexts().planSaveFailed));
            });
    });
    if (dialog.exec() == QDialog::Accepted && dialog.savedPlan()) {
        replacePlan(*dialog.savedPlan());
        setMessages(catalogueText(isNew ? &T::planCreated : &T::planUpdated), {});
        rebuildTable();
    }
}

void MembershipPlansPage::runPlanChange(const std::string& action, std::function<MembershipPlan()> call,
                                        QString success) {
    setBusy(true);
    rebuildTable();
    runInBackground(
        this, std::move(call),
        [this, success](MembershipPlan answer) {
            replacePlan(answer);
            setBusy(false);
            setMessages(success, {});
            rebuildTable();
        },
        [this, action](std::exception_ptr failure) {
            SupportLogger::error("MembershipPlansPage", action, failureLogText(failure));
            setBusy(false);
            setMessages({}, cleanCatalogueError(failure, catalogueTexts().planSaveFailed));
            rebuildTable();
        });
}

void MembershipPlansPage::toggleStatus(const MembershipPlan& plan) {
    const std::string status = plan.isActive() ? "inactive" : "active";
    SupportLogger::action("MembershipPlansPage", "togglePlanStatus", "plan=" + plan.id + "; status=" + status);
    auto service = _services.membershipPlans();
    const std::string id = plan.id;
    runPlanChange(
        "togglePlanStatus",
        [service, id, status] {
            if (!service) throw std::runtime_error("");
            return service->updateMembershipPlanStatus(id, status);
        },
        catalogueText(&T::planStatusUpdated));
}

void MembershipPlansPage::clonePlan(const MembershipPlan& plan) {
    SupportLogger::action("MembershipPlansPage", "clonePlan", "plan=" + plan.id);
    auto service = _services.membershipPlans();
    const std::string id = plan.id;
    runPlanChange(
        "clonePlan",
        [service, id] {
            if (!service) throw std::runtime_error("");
            return service->cloneMembershipPlan(id);
        },
        catalogueText(&T::planCloned));
}

void MembershipPlansPage::deletePlan(const MembershipPlan& plan) {
    TypedConfirmationTexts texts;
    texts.title = catalogueText(&T::del);
    // The message reads the same in every language.
    texts.message = QStringLiteral("This can affect members using \"") + QString::fromStdString(plan.name) +
                    QStringLiteral("\". Type the plan name to continue.");
    texts.confirmationText = QString::fromStdString(plan.name);
    texts.confirmLabel = catalogueText(&T::del);
    texts.cancelLabel = catalogueText(&T::cancel);
    if (!TypedConfirmationDialog::ask(this, texts)) return;
    setBusy(true);
    rebuildTable();
    SupportLogger::action("MembershipPlansPage", "deletePlan", "plan=" + plan.id);
    auto service = _services.membershipPlans();
    const std::string id = plan.id;
    runInBackground(
        this,
        [service, id] {
            if (!service) throw std::runtime_error("");
            service->deleteMembershipPlan(id);
        },
        [this, id] {
            std::erase_if(_plans, [&](const MembershipPlan& p) { return p.id == id; });
            setBusy(false);
            SupportLogger::log("MembershipPlansPage: deletePlan SUCCESS plan=" + id);
            setMessages(catalogueText(&T::planDeleted), {});
            rebuildTable();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error("MembershipPlansPage", "deletePlan", failureLogText(failure));
            setBusy(false);
            setMessages({}, cleanCatalogueError(failure, catalogueTexts().planSaveFailed));
            rebuildTable();
        });
}

void MembershipPlansPage::showAudit(const MembershipPlan& plan) {
    AuditHistoryRequest request;
    request.tenantId = !plan.tenantId.empty() ? plan.tenantId : editorTenantId();
    request.entityType = "membership_plan";
    request.entityId = plan.id;
    request.title = QStringLiteral("Audit History: ") + QString::fromStdString(plan.name);
    request.allowDelete = true;
    AuditHistoryDialog dialog(request, AuditHistoryContext::fromConfig(_config), this);
    dialog.exec();
}

}  // namespace shelvora

#include "moc_membership_plans_page.cpp"
