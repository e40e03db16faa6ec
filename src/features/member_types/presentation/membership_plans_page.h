#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/member_types/presentation/member_catalogue_ui.h"
#include "core/models/library.h"
#include "core/models/membership_plan.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace shelvora {

class AppConfig;

// The organization's membership plans: search, status filter, the editor, status switch, clone,
// typed-name delete and audit history, each action offered only with its permission key.
class MembershipPlansPage : public QWidget {
    Q_OBJECT
public:
    MembershipPlansPage(AppConfig& config, std::function<void()> onClose, MemberCatalogueServices services = {},
                   QWidget* parent = nullptr);

    const std::vector<MembershipPlan>& plans() const { return _plans; }
    std::vector<MembershipPlan> filteredPlans() const;
    QTableWidget* table() const { return _table; }
    QLabel* messageLabel() const { return _message; }
    QLineEdit* searchField() const { return _search; }
    QComboBox* statusFilter() const { return _statusFilter; }
    QPushButton* addButton() const { return _add; }
    bool isLoading() const { return _loading; }

    void load();
    void openEditor(const std::optional<MembershipPlan>& plan);
    void toggleStatus(const MembershipPlan& plan);
    void clonePlan(const MembershipPlan& plan);
    void deletePlan(const MembershipPlan& plan);
    void showAudit(const MembershipPlan& plan);

private:
    void rebuildTable();
    void setMessages(const QString& success, const QString& error);
    void replacePlan(const MembershipPlan& plan);
    // Runs a status change or clone; the answer replaces or joins the list.
    void runPlanChange(const std::string& action, std::function<MembershipPlan()> call, QString success);
    std::string editorTenantId() const;

    AppConfig& _config;
    MemberCatalogueServices _services;
    std::vector<MembershipPlan> _plans;
    std::vector<Library> _libraries;
    std::optional<std::string> _tenantId;
    bool _loading = true;
    bool _busy = false;
    QString _success, _error;
    QLineEdit* _search = nullptr;
    QComboBox* _statusFilter = nullptr;
    QLabel* _count = nullptr;
    QLabel* _message = nullptr;
    QTableWidget* _table = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _add = nullptr;
};

}  // namespace shelvora
