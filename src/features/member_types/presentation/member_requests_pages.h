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
class QTableWidget;

namespace shelvora {

class AppConfig;
class MemberRequestActions;

// The calls of both request pages for the current mode, organization and library.
std::shared_ptr<MemberRequestActions> memberRequestActionsFor(AppConfig& config);

// Self-registrations waiting for approval, and the switch that allows new ones. Cloud only:
// local mode shows the notice and makes no call.
class PendingRegistrationsPage : public QWidget {
    Q_OBJECT
public:
    PendingRegistrationsPage(AppConfig& config, std::function<void()> onClose, QWidget* parent = nullptr);

    void load();
    void toggleRegistration(bool allow);
    void approve(const nlohmann::ordered_json& record);
    void reject(const nlohmann::ordered_json& record);

    QLabel* notice() const { return _notice; }
    QLabel* statusLabel() const { return _status; }
    QCheckBox* registrationSwitch() const { return _switch; }
    QTableWidget* table() const { return _table; }
    const std::vector<nlohmann::ordered_json>& registrations() const { return _list.registrations; }
    bool isLoading() const { return _loading; }

private:
    void rebuild();
    void setTexts(const QString& success, const QString& error);
    // The applicant's photo: a 48-pixel square, loaded off the UI thread and kept for the page.
    QLabel* photoCell(const QString& url);

    AppConfig& _config;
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
    QTableWidget* _table = nullptr;
};

// One page of the active library's member service requests, by type and status. Cloud only.
class MemberServiceRequestsPage : public QWidget {
    Q_OBJECT
public:
    MemberServiceRequestsPage(AppConfig& config, std::function<void()> onClose, QWidget* parent = nullptr);

    void load(int page = 1);
    void review(const nlohmann::ordered_json& request);
    void remove(const nlohmann::ordered_json& request);
    // Where "View member details" of the review dialog leads: the members page for that id.
    void setOpenMember(std::function<void(const std::string& memberId)> openMember) { _openMember = std::move(openMember); }

    QTableWidget* table() const { return _table; }
    QLabel* statusLabel() const { return _status; }
    bool isLoading() const { return _loading; }

private:
    void rebuild();
    void afterDialog(const QString& notice);

    AppConfig& _config;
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
    QTableWidget* _table = nullptr;
};

}  // namespace shelvora
