#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/settings/domain/data_migration_rules.h"
#include "features/settings/presentation/data_migration_page_services.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace shelvora {

class AppConfig;

// "Mode Migration": an organization administrator moves chosen categories of data between this
// installation and an existing cloud organization, in either direction, resumes an interrupted
// transfer and looks at past ones. A wizard of four steps (connection, direction and choices,
// review, progress) under the notice, the recoverable runs and the history. The transfer itself
// runs in the process-wide DataMigrationRunHolder, so it outlives the page.
class DataMigrationPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    DataMigrationPage(AppConfig& config, DataMigrationPageServices services, QWidget* parent = nullptr);
    ~DataMigrationPage() override;

    // What tests look at.
    int wizardStep() const { return _wizardStep; }
    bool isBusy() const;
    bool connectionVerified() const { return _connectionVerified; }
    bool adminVerified() const { return _adminVerified; }
    const std::optional<std::string>& notice() const { return _noticeText; }
    bool noticeIsError() const { return _noticeIsError; }
    const std::vector<std::string>& selectedCategories() const { return _selectedCategories; }
    const data_migration::LibraryMapping& libraryMappings() const { return _libraryMappings; }
    bool standaloneToCloud() const { return _standaloneToCloud; }
    const std::vector<Json>& recoverableRuns() const { return _recoverableRuns; }
    const std::vector<Json>& runHistory() const { return _runHistory; }
    bool ready() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A step of an action: `work` runs off the UI thread, `then` on it with the answer.
    using Work = std::function<Json()>;
    using Then = std::function<void(Json)>;

    void initialize();
    void configureCloudService(const std::string& address);
    void loadRecoverableRuns();
    void cloudUrlChanged();
    void testConnection();
    void verifyCurrentSession();
    void authenticate();
    // Ends the calling action after the libraries are in (or with its failure).
    void loadCloudLibraries(std::function<void()> done);
    void applyObviousMappings();
    void start();
    void confirmPreview(const Json& summary, std::function<void(bool)> answer);
    void startTransfer();
    void resume(const Json& run);
    void showRunReport(const Json& run);
    void selectCategory(const std::string& key, bool selected);
    void chooseDirection(bool standaloneToCloud);
    void chooseCloudTenant(const std::string& tenantId);
    void chooseDestination(const std::string& source, const std::optional<std::string>& destination);
    void transferEnded(const QString& failure);

    // One action at a time: false (and nothing happens) while one runs.
    bool beginAction();
    void step(Work work, Then then);
    void failAction(std::exception_ptr failure);
    void endAction();
    void setNotice(const std::string& text, bool error);

    // Views
    void render();
    void updateProgress();
    QWidget* heading(QWidget* parent);
    QWidget* noticeCard(QWidget* parent);
    QWidget* section(QWidget* parent, const QString& title, const char* name, QVBoxLayout** content);
    QWidget* wizardIndicator(QWidget* parent);
    QWidget* connectionCard(QWidget* parent);
    void addOptionCards(QVBoxLayout* column, QWidget* parent);
    QWidget* categorySection(QWidget* parent);
    QWidget* mappingSection(QWidget* parent);
    QWidget* reviewCard(QWidget* parent);
    QWidget* progressCard(QWidget* parent);
    QWidget* recoverySection(QWidget* parent);
    QWidget* historySection(QWidget* parent);
    const Json& sourceLibraries() const;
    const Json& destinationLibraries() const;
    int margin() const;

    AppConfig& _config;
    DataMigrationPageServices _services;
    std::shared_ptr<DataMigrationCloudPort> _cloudService;

    bool _busy = false;
    bool _connectionVerified = false;
    bool _adminVerified = false;
    bool _standaloneToCloud = true;
    std::optional<std::string> _cloudTenantId;
    std::optional<std::string> _localTenantId;
    std::optional<std::string> _noticeText;
    bool _noticeIsError = false;
    int _wizardStep = 0;
    Json _ownedTenants = Json::array();
    Json _cloudLibraries = Json::array();
    Json _localLibraries = Json::array();
    std::vector<Json> _recoverableRuns;
    std::vector<Json> _runHistory;
    // Loads of the two run lists: an answer read before a newer load started is dropped, so a list
    // read while a run was still going never replaces the one read after it ended.
    RequestSequence _runLists;
    data_migration::LibraryMapping _libraryMappings;
    std::vector<std::string> _selectedCategories = data_migration::initialCategories();

    // Kept across renders so typing is never interrupted.
    QLineEdit* _cloudUrl = nullptr;
    QLineEdit* _userId = nullptr;
    QLineEdit* _password = nullptr;
    bool _writingAddress = false;
    QWidget* _body = nullptr;
    QVBoxLayout* _column = nullptr;
    QPointer<QProgressBar> _progressBar;
    QPointer<QLabel> _progressLine;
    QPointer<QLabel> _speedLine;
    QPointer<QWidget> _progressBox;
    int _widthClass = -1;
};

}  // namespace shelvora
