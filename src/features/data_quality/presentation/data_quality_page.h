#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class DataQualityRepository;
class LibraryService;
class QualityPagination;
template <typename T>
class AppSelectField;

struct DataQualityPageOptions {
    std::function<void()> onBack;
    // Pushes the members page (a member) or the collections page (a catalogue record) on the
    // record, with the edit flag; unset: nothing opens.
    std::function<void(const nlohmann::ordered_json& entity, bool edit)> openRecord;
    // A repository for the current scope; unset: one on the application state.
    std::function<std::shared_ptr<DataQualityRepository>()> repository;
    // The header's library service (tests).
    std::function<std::shared_ptr<LibraryService>()> library;
    // Shows the finding dialog and waits for it; unset: exec(). Tests drive it before it returns.
    std::function<void(QDialog& dialog)> runDialog;
};

// The "Data-quality center": runs the checks over the active library as a scan driven batch by
// batch from here, with Stop and Resume, shows the findings page by page with a category filter,
// and opens a finding's records, from which the members or collections page opens on one.
// Every repository call runs on a worker; an answer is dropped when the page's scope (user,
// mode, organization, library, permissions) changed meanwhile or the page is gone, and only the
// newest findings load applies.
class DataQualityPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit DataQualityPage(AppConfig& config, DataQualityPageOptions options = {}, QWidget* parent = nullptr);
    ~DataQualityPage() override;

    // The signature of the configuration now.
    std::string signature() const;

    // Actions, as the buttons run them.
    void runChecks(bool resume);
    void stop();
    void load();
    void chooseCategory(const std::optional<std::string>& category);
    void goToPage(long long page);
    void review(const Json& finding);
    // Compares the scope with the one the state belongs to and resets the page when it differs.
    void scopeCheck();

    // State, for tests.
    const std::optional<Json>& scan() const { return _scan; }
    const std::vector<Json>& items() const { return _items; }
    long long page() const { return _page; }
    long long total() const { return _total; }
    bool isRunning() const { return _running; }
    bool isLoading() const { return _loading; }
    bool loadFailed() const { return _loadFailed; }
    const std::optional<std::string>& category() const { return _category; }
    QPushButton* runButton() const { return _run; }
    QPushButton* stopButton() const { return _stop; }
    QPushButton* resumeButton() const { return _resume; }
    QPushButton* refreshButton() const { return _refresh; }
    QPushButton* retryButton() const { return _retry; }
    QLabel* statusPill() const { return _pill; }
    QLabel* emptyLabel() const { return _empty; }
    QLabel* messageLabel() const { return _message; }
    QLabel* progressLabel() const { return _progressText; }
    AppSelectField<std::string>* categoryField() const { return _filter; }
    QualityPagination* pager() const { return _pager; }
    std::vector<QPushButton*> findingButtons() const { return _findingButtons; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool current(std::uint64_t generation) const { return generation == _generation; }
    std::shared_ptr<DataQualityRepository> makeRepository() const;
    void step(std::uint64_t generation);
    void finishRun(std::uint64_t generation, bool failed);
    void build();
    void render();
    void renderFindings();
    void placeActions();
    QWidget* makeFindingCard(const Json& finding);

    AppConfig& _config;
    DataQualityPageOptions _options;
    std::shared_ptr<DataQualityRepository> _repository;
    std::optional<std::string> _scopeSignature;
    std::optional<Json> _scan;
    std::vector<Json> _items;
    std::optional<std::string> _category;
    long long _page = 1;
    long long _total = 0;
    std::uint64_t _generation = 0;
    std::uint64_t _loadRequest = 0;
    bool _running = false;
    bool _stopRequested = false;
    bool _loading = false;
    bool _loadFailed = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    QWidget* _headerCard = nullptr;
    QWidget* _titleRow = nullptr;
    QWidget* _actionsRow = nullptr;
    QVBoxLayout* _headerLayout = nullptr;
    QLabel* _titleIcon = nullptr;
    QLabel* _title = nullptr;
    QLabel* _pill = nullptr;
    QPushButton* _stop = nullptr;
    QPushButton* _resume = nullptr;
    QPushButton* _run = nullptr;
    QStackedWidget* _body = nullptr;
    QLabel* _message = nullptr;
    QLabel* _note = nullptr;
    QLabel* _progressText = nullptr;
    QProgressBar* _progress = nullptr;
    QLabel* _observed = nullptr;
    AppSelectField<std::string>* _filter = nullptr;
    QPushButton* _refresh = nullptr;
    QWidget* _failureRow = nullptr;
    QLabel* _failureText = nullptr;
    QPushButton* _retry = nullptr;
    QProgressBar* _loadingBar = nullptr;
    QStackedWidget* _listStack = nullptr;
    QLabel* _empty = nullptr;
    QVBoxLayout* _cards = nullptr;
    QualityPagination* _pager = nullptr;
    std::vector<QPushButton*> _findingButtons;
};

}  // namespace shelvora
