#pragma once

#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/member_service_request.h"
#include "core/models/pending_registration.h"
#include "core/widgets/async_task.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class SmallDataTable;
class MemberRequestActions;
class MemberServiceRequestService;
class PendingRegistrationService;

// Where the request pages get their services; an unset one comes from the application's backend.
struct MemberRequestServices {
    std::function<std::shared_ptr<PendingRegistrationService>()> registrations;
    std::function<std::shared_ptr<MemberServiceRequestService>()> requests;
};

// The calls of both request pages for the current mode, organization and library.
std::shared_ptr<MemberRequestActions> memberRequestActionsFor(AppConfig& config,
                                                              const MemberRequestServices& services = {});

// Self-registrations waiting for approval, and the switch that allows new ones. Cloud only:
// local mode shows the notice and makes no call.
class PendingRegistrationsPage : public QWidget {
    Q_OBJECT
public:
    PendingRegistrationsPage(AppConfig& config, std::function<void()> onClose, QWidget* parent = nullptr,
                             MemberRequestServices services = {});

    void load();
    void toggleRegistration(bool allow);
    void approve(const nlohmann::ordered_json& record);
    void reject(const nlohmann::ordered_json& record);

    QLabel* notice() const { return _notice; }
    QLabel* statusLabel() const { return _status; }
    QCheckBox* registrationSwitch() const { return _switch; }
    // The list's table (rebuilt with the list) and the area that holds it; hidden in local mode.
    SmallDataTable* table() const { return _table; }
    QWidget* tableArea() const { return _tableArea; }
    const std::vector<nlohmann::ordered_json>& registrations() const { return _list.registrations; }
    bool isLoading() const { return _loading; }

private:
    void rebuild();
    void rebuildTable();
    void setTexts(const QString& success, const QString& error);
    // The applicant's photo: a 48-pixel rounded square, loaded off the UI thread.
    QLabel* photoCell(const QString& url);
    // The row's menu: "View", "Approve" and "Reject", all waiting while one runs.
    QWidget* actionMenu(const nlohmann::ordered_json& record);
    // The narrow layout's row: the photo, name and contact, the menu, then the details.
    QWidget* compactRow(const nlohmann::ordered_json& record);

    AppConfig& _config;
    MemberRequestServices _services;
    bool _cloud = false;
    PendingRegistrationListResult _list;
    bool _loading = true;
    bool _saving = false;
    bool _acting = false;
    QString _success, _error;
    RequestSequence _loads;
    QHash<QString, QPixmap> _photos;  // by address; null: the picture could not be read
    QLabel* _count = nullptr;
    QLabel* _notice = nullptr;
    QLabel* _status = nullptr;
    QCheckBox* _switch = nullptr;
    QPushButton* _refresh = nullptr;
    QLineEdit* _search = nullptr;
    QWidget* _searchPanel = nullptr;
    QWidget* _loadingPanel = nullptr;
    QWidget* _tableArea = nullptr;
    QVBoxLayout* _tableHost = nullptr;
    SmallDataTable* _table = nullptr;
    std::string _tableShape;  // what the table shows, so an unchanged list keeps its table
};

// One page of the active library's member service requests, by type and status. Cloud only.
class MemberServiceRequestsPage : public QWidget {
    Q_OBJECT
public:
    MemberServiceRequestsPage(AppConfig& config, std::function<void()> onClose, QWidget* parent = nullptr,
                              MemberRequestServices services = {});

    void load(int page = 1);
    void review(const nlohmann::ordered_json& request);
    void remove(const nlohmann::ordered_json& request);
    // Where "View member details" of the review dialog leads: the members page for that id.
    void setOpenMember(std::function<void(const std::string& memberId)> openMember) { _openMember = std::move(openMember); }

    SmallDataTable* table() const { return _table; }
    QLabel* statusLabel() const { return _status; }
    bool isLoading() const { return _loading; }

private:
    void rebuild();
    void rebuildTable();
    void afterDialog(const QString& notice);
    // The member: the photo in a circle (a person icon without one), the name and the member id
    // in a pill with a copy button.
    QWidget* memberCell(const nlohmann::ordered_json& request);

    AppConfig& _config;
    MemberRequestServices _services;
    bool _cloud = false;
    std::function<void(const std::string&)> _openMember;
    std::optional<MemberServiceRequestPage> _page;
    std::string _type, _statusFilter;
    bool _loading = true;
    QString _notice, _error;
    QLabel* _count = nullptr;
    QLabel* _status = nullptr;
    QComboBox* _typeSelect = nullptr;
    QComboBox* _statusSelect = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _previous = nullptr;
    QPushButton* _next = nullptr;
    QLabel* _pageLabel = nullptr;
    QVBoxLayout* _tableHost = nullptr;
    SmallDataTable* _table = nullptr;
    QHash<QString, QPixmap> _photos;
};

}  // namespace shelvora
