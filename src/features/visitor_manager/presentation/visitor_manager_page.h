#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "core/widgets/ui_timer.h"
#include "features/visitor_manager/presentation/visitor_desk_dialogs.h"

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class AppNotificationMessage;
class ButtonIconSpinner;
class VisitorService;

// What the visitor desk reaches outside itself.
struct VisitorManagerPageServices {
    using Json = nlohmann::ordered_json;

    // The visitor service of the current mode; calls run off the UI thread.
    std::function<std::shared_ptr<VisitorService>()> visitors;
    // The organization ("local-organization" when none is set) and the active library ("" when none).
    std::function<std::string()> organizationId;
    std::function<std::string()> libraryId;
    std::function<bool(std::string_view key)> hasPermission;
    // The organization's date and time patterns and display zone.
    std::function<VisitorDetailsDialog::Display()> display;
    // Calls `changed` on the UI thread after every settings change while `owner` lives.
    std::function<void(QObject* owner, std::function<void()> changed)> watchSettings;
    // The page's top bar (none: no bar); it calls `onLibraryChanged` after a library was picked.
    std::function<QWidget*(QWidget* parent, std::function<void()> onLibraryChanged)> makeHeader;
    std::function<void()> onBack;
    // The dialogs (tests replace them).
    std::function<std::optional<Json>(QWidget* parent, const std::vector<Json>& members)> chooseMember;
    std::function<std::optional<GuestEntryValues>(QWidget* parent)> askGuest;
    std::function<void(QWidget* parent, std::function<Json()> fetch, VisitorDetailsDialog::Display display)> showDetails;

    static VisitorManagerPageServices forAppConfig(AppConfig& config, std::function<void()> onBack);
};

// The visitor desk in one of its views ("desk", "inside" or "history"): the day's figures and
// notices for all three; on the desk, member card scanning with entry or exit and guest entry.
class VisitorManagerPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* kLogSource = "VisitorManagerPage";

    VisitorManagerPage(std::string tab, VisitorManagerPageServices services, QWidget* parent = nullptr);
    ~VisitorManagerPage() override;

    // Reloads the figures and the shown page of visits; `done` runs when this load has ended.
    // A refresh is ignored while the page is busy.
    void load(bool refresh = false, std::function<void()> done = {});
    // Records the entry or exit of the member the scan field names.
    void scanMember();
    // Asks for a guest and records the guest's entry.
    void guest();
    // The visit's details with its linked circulation activities.
    void details(const Json& visit);

    const std::string& tab() const { return _tab; }
    bool isLoading() const { return _loading; }
    bool isResolvingScan() const { return _resolvingScan; }
    const Json& summary() const { return _summary; }
    const std::vector<Json>& visits() const { return _visits; }
    long long total() const { return _total; }
    std::optional<QString> errorText() const { return _error; }
    std::optional<QString> messageText() const { return _message; }
    // The member the scan field's current text was found as, if any.
    std::optional<Json> scanPreview() const;

    QLineEdit* scanField() const { return _scanField; }
    QPushButton* scanButton() const { return _scanButton; }
    QPushButton* guestButton() const { return _guestButton; }
    QPushButton* refreshButton() const { return _refreshButton; }
    AppNotificationMessage* errorNotice() const { return _errorNotice; }
    AppNotificationMessage* successNotice() const { return _successNotice; }
    // The value label of a figure, in the order Today, Inside, Members, Guests, Average, Long stays.
    QLabel* figureValue(int index) const;
    // Figures per row as last laid out.
    int figuresPerRow() const { return _figureColumns; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Figure {
        QFrame* card = nullptr;
        QLabel* icon = nullptr;
        QLabel* label = nullptr;
        QLabel* value = nullptr;
    };

    void buildHeaderCard(QVBoxLayout* body);
    void buildFigures(QVBoxLayout* body);
    void arrangeHeader(int width);
    void arrangeFigures(int width);
    void refreshView();
    void refreshNotices();
    void refreshFigures();
    void scheduleScanResolution();
    void resolveScanMember(const std::string& code, std::uint64_t generation);
    void continueScan(const std::string& code, std::vector<Json> candidates);
    void finishScan();
    void failScan(std::exception_ptr error);
    bool can(std::string_view key) const;
    std::string organization() const;
    std::string library() const;
    QString durationText(const Json& seconds) const;

    std::string _tab;
    VisitorManagerPageServices _services;

    UiTimer _searchDebounce;
    UiTimer _scanResolutionTimer;
    std::uint64_t _scanGeneration = 0;
    std::optional<Json> _scanPreviewMember;
    std::optional<std::string> _scanPreviewCode;
    bool _resolvingScan = false;
    bool _loading = true;
    bool _exitingAll = false;
    std::optional<QString> _error;
    std::optional<QString> _message;
    std::optional<std::string> _visitorTypeFilter;
    std::optional<std::string> _purposeFilter;
    std::optional<std::string> _statusFilter;
    std::optional<std::string> _fromDate;
    std::optional<std::string> _toDate;
    std::optional<std::string> _datePreset;
    QString _searchText;
    int _offset = 0;
    long long _total = 0;
    Json _summary = Json::object();
    std::vector<Json> _visits;
    int _pageSize = 25;
    // Loads overlap (a search reload behind an action's reload): only the newest one applies.
    RequestSequence _loads;
    bool _focusScanOnShow = true;

    QFrame* _headerCard = nullptr;
    QGridLayout* _headerGrid = nullptr;
    QWidget* _titleBox = nullptr;
    QLabel* _title = nullptr;
    QWidget* _scanRow = nullptr;
    QLabel* _scanLabel = nullptr;
    QLineEdit* _scanField = nullptr;
    QPushButton* _scanButton = nullptr;
    std::unique_ptr<ButtonIconSpinner> _scanSpinner;
    QWidget* _headerButtons = nullptr;
    QPushButton* _guestButton = nullptr;
    QPushButton* _refreshButton = nullptr;
    std::unique_ptr<ButtonIconSpinner> _refreshSpinner;
    int _headerWide = -1;
    QVBoxLayout* _noticeBox = nullptr;
    AppNotificationMessage* _errorNotice = nullptr;
    AppNotificationMessage* _successNotice = nullptr;
    QWidget* _figures = nullptr;
    QGridLayout* _figureGrid = nullptr;
    std::vector<Figure> _figureCards;
    int _figureColumns = 0;
    bool _compactFigures = false;
};

}  // namespace shelvora
