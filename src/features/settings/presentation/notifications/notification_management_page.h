#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/async_task.h"
#include "features/settings/domain/notification_rules.h"

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class LibraryService;
class NotificationManagementService;
class NotificationGatewaysSection;
class NotificationHistoryView;
class NotificationRulesSection;
class NotificationUsageSection;
class NotificationTemplatesSection;
class SectionRefreshButton;
class WorkspaceSectionTabs;

struct NotificationManagementPageOptions {
    std::function<void()> onBack;
    // Unset: the backend manager's services of the current mode.
    std::function<std::shared_ptr<LibraryService>()> library;
    std::function<std::shared_ptr<NotificationManagementService>()> notifications;
};

// The organization's communication centre: the notification overview loaded once per visit (and
// after every change), shown in five sections chosen from a rail (900 wide or more) or a row of
// tabs. The page keeps the rules in effect for the library they were loaded for and saves them
// for that library; picking a library in the header loads that library's rules.
class NotificationManagementPage : public QWidget {
    Q_OBJECT
public:
    using Map = notification_management::Map;
    enum Section { Templates = 0, EventsAndRules, Gateways, Usage, History };
    static constexpr int kRailBreakpoint = 900;

    NotificationManagementPage(AppConfig& config, NotificationManagementPageOptions options = {},
                               QWidget* parent = nullptr);
    ~NotificationManagementPage() override;

    // What the sections read and change.
    AppConfig& config() const { return _config; }
    bool isCloud() const;
    std::shared_ptr<NotificationManagementService> notificationService() const;
    const std::optional<std::string>& tenantId() const { return _tenantId; }
    const Map& overview() const;
    std::vector<Map>& rules() { return _rules; }
    const std::string& savedRuleFingerprint() const { return _savedRuleFingerprint; }
    bool isSavingRules() const { return _savingRules; }
    const std::string& templateChannel() const { return _templateChannel; }
    void setTemplateChannel(const std::string& channel);
    // The library whose rules are shown (none: the organization's).
    const std::optional<std::string>& rulesLibraryId() const { return _rulesLibraryId; }

    // Loads (or reloads) the overview; never throws.
    void load();
    // Saves every rule for the library they were loaded for, then reloads.
    void saveRules();
    void selectSection(int section);

    // Test hooks.
    bool isLoading() const { return _loading; }
    bool hasFailed() const { return _failed; }
    int section() const { return _section; }
    int loadCount() const { return _loadCount; }
    bool showsRail() const { return _railShown; }
    bool showsFailure() const;
    bool showsSections() const;
    QWidget* rail() const { return _rail; }
    WorkspaceSectionTabs* tabs() const { return _tabs; }
    QPushButton* sectionButton(int section) const;
    QWidget* sectionView() const { return _sectionView; }
    NotificationTemplatesSection* templatesSection() const;
    NotificationRulesSection* rulesSection() const;
    NotificationGatewaysSection* gatewaysSection() const;
    NotificationUsageSection* usageSection() const;
    NotificationHistoryView* historySection() const;
    SectionRefreshButton* refreshButton() const { return _refresh; }
    QPushButton* failureRefreshButton() const { return _failureRefresh; }
    // The centred text of a section without content of its own (denial or later).
    QString sectionMessage() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Loaded;

    std::shared_ptr<LibraryService> libraryService() const;
    void build();
    void retranslate();
    void showBody();
    void arrangeWorkspace();
    void rebuildSection();
    void restyleRail();
    QWidget* sectionMessageView(QWidget* parent, const QString& text);
    QWidget* historyView();

    AppConfig& _config;
    NotificationManagementPageOptions _options;
    int _section = Templates;
    bool _loading = true;
    bool _failed = false;
    std::optional<std::string> _tenantId;
    std::optional<Map> _overview;
    std::vector<Map> _rules;
    std::string _savedRuleFingerprint;
    bool _savingRules = false;
    std::string _templateChannel = "app";
    std::optional<std::string> _rulesLibraryId;
    int _loadCount = 0;
    bool _railShown = false;
    RequestSequence _loads;

    QLabel* _title = nullptr;
    SectionRefreshButton* _refresh = nullptr;
    QStackedWidget* _body = nullptr;
    QWidget* _progress = nullptr;
    QWidget* _failure = nullptr;
    QLabel* _failureText = nullptr;
    QPushButton* _failureRefresh = nullptr;
    QWidget* _workspace = nullptr;
    QBoxLayout* _workspaceLayout = nullptr;
    QFrame* _rail = nullptr;
    std::vector<QPushButton*> _sectionButtons;
    WorkspaceSectionTabs* _tabs = nullptr;
    QWidget* _sectionHolder = nullptr;
    QVBoxLayout* _sectionHolderLayout = nullptr;
    QPointer<QWidget> _sectionView;
    QPointer<QLabel> _sectionMessage;
};

}  // namespace shelvora
