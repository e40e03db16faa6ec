#include "features/settings/presentation/data_migration_page.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/database/data_migration_manifest.h"
#include "core/localization/data_migration_texts.h"
#include "core/models/model_value_readers.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/settings/presentation/data_migration_view_parts.h"
#include "features/settings/presentation/settings_page_parts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using data_migration::LibraryMapping;
using data_migration_view::texts;

constexpr const char* kDataMigrationPageSource = "DataMigrationPage";

// A refusal the page raises itself, shown as its message.
class DataMigrationPageRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::string> migrationMappingKeys(const LibraryMapping& mapping) {
    std::vector<std::string> keys;
    for (const auto& entry : mapping) keys.push_back(entry.first);
    return keys;
}

}  // namespace

DataMigrationPage::DataMigrationPage(AppConfig& config, DataMigrationPageServices services, QWidget* parent)
    : QWidget(parent), _config(config), _services(std::move(services)) {
    setObjectName(QStringLiteral("data-migration-page"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPageHeaderOptions header;
    header.onBack = _services.onBack;
    outer->addWidget(new MainPageHeader(_config, std::move(header), this));
    auto [scroll, content, column] = makeSettingsScrollingColumn(this, 16);
    scroll->setObjectName(QStringLiteral("migration-scroll"));
    _body = content;
    _column = column;
    outer->addWidget(scroll, 1);

    _cloudUrl = new QLineEdit(this);
    field_limits::limitField(_cloudUrl, "Cloud address", field_bounds::TextKind::WebAddress);
    _cloudUrl->setObjectName(QStringLiteral("migration-cloud-url"));
    _cloudUrl->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    connect(_cloudUrl, &QLineEdit::textChanged, this, [this] {
        if (!_writingAddress) cloudUrlChanged();
    });
    connect(_cloudUrl, &QLineEdit::returnPressed, this, [this] {
        if (!isBusy()) testConnection();
    });
    _userId = new QLineEdit(this);
    field_limits::limitField(_userId, "User ID", field_bounds::TextKind::Email);
    _userId->setObjectName(QStringLiteral("migration-user-id"));
    _password = new QLineEdit(this);
    field_limits::limitField(_password, "Password", field_bounds::TextKind::Name);
    _password->setObjectName(QStringLiteral("migration-password"));
    _password->setEchoMode(QLineEdit::Password);
    connect(_password, &QLineEdit::returnPressed, this, [this] { authenticate(); });

    auto& holder = DataMigrationRunHolder::instance();
    connect(&holder, &DataMigrationRunHolder::progressChanged, this, &DataMigrationPage::updateProgress);
    connect(&holder, &DataMigrationRunHolder::finished, this, &DataMigrationPage::transferEnded);
    // A page opened while a transfer runs shows that transfer.
    if (holder.isRunning()) _wizardStep = 3;
    _standaloneToCloud = !_services.cloudMode;
    render();
    QTimer::singleShot(0, this, &DataMigrationPage::initialize);
}

DataMigrationPage::~DataMigrationPage() = default;

bool DataMigrationPage::isBusy() const { return _busy || DataMigrationRunHolder::instance().isRunning(); }

bool DataMigrationPage::ready() const {
    return data_migration::migrationReady({.connectionVerified = _connectionVerified,
                                           .adminVerified = _adminVerified,
                                           .cloudTenantChosen = _cloudTenantId.has_value(),
                                           .localTenantKnown = _localTenantId.has_value(),
                                           .categories = _selectedCategories.size(),
                                           .sourceLibraries = sourceLibraries().size(),
                                           .mappings = _libraryMappings.size()});
}

const DataMigrationPage::Json& DataMigrationPage::sourceLibraries() const {
    return _standaloneToCloud ? _localLibraries : _cloudLibraries;
}

const DataMigrationPage::Json& DataMigrationPage::destinationLibraries() const {
    return _standaloneToCloud ? _cloudLibraries : _localLibraries;
}

// --- Opening --------------------------------------------------------------------------------

void DataMigrationPage::initialize() {
    SupportLogger::action(kDataMigrationPageSource, "open");
    if (!_services.administrator) {
        setNotice(std::string(texts().adminOnly), true);
        render();
        return;
    }
    _writingAddress = true;
    _cloudUrl->setText(QString::fromStdString(_services.apiEndpoint));
    _writingAddress = false;
    configureCloudService(_services.apiEndpoint);
    auto load = _services.loadLocal;
    runInBackground(
        this, [load] { return load(); },
        [this](DataMigrationLocalData local) {
            _localTenantId = local.tenantId.empty() ? std::nullopt : std::optional<std::string>(local.tenantId);
            _localLibraries = local.libraries.is_array() ? local.libraries : Json::array();
            // The direction stays as chosen: a librarian may have turned it round already.
            // A sign-in that finished first found no local libraries to pair with.
            if (_libraryMappings.empty()) applyObviousMappings();
            render();
            loadRecoverableRuns();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kDataMigrationPageSource, "local organization", failureDetail(failure));
            setNotice(_services.describeFailure(failure), true);
            render();
        });
}

void DataMigrationPage::configureCloudService(const std::string& address) {
    // The previous client, with any migration session it held, is dropped.
    _cloudService = _services.connect ? _services.connect(address) : nullptr;
}

void DataMigrationPage::loadRecoverableRuns() {
    if (!_localTenantId || _localTenantId->empty()) return;
    const std::string tenant = *_localTenantId;
    auto recoverable = _services.recoverableRuns;
    auto history = _services.history;
    const BackgroundOptions newestOnly{&_runLists};
    runInBackground(
        this, [recoverable, tenant] { return recoverable(tenant); },
        [this, history, tenant, newestOnly](std::vector<Json> runs) {
            _recoverableRuns = std::move(runs);
            render();
            runInBackground(
                this, [history, tenant] { return history(tenant); },
                [this](std::vector<Json> runs) {
                    _runHistory = std::move(runs);
                    render();
                },
                [this](std::exception_ptr failure) {
                    setNotice(_services.describeFailure(failure), true);
                    render();
                },
                newestOnly);
        },
        [this](std::exception_ptr failure) {
            setNotice(_services.describeFailure(failure), true);
            render();
        },
        newestOnly);
}

// --- One action at a time -------------------------------------------------------------------

bool DataMigrationPage::beginAction() {
    if (isBusy()) return false;
    _busy = true;
    render();
    return true;
}

void DataMigrationPage::step(Work work, Then then) {
    runInBackground(this, std::move(work), std::move(then),
                    [this](std::exception_ptr failure) { failAction(failure); });
}

void DataMigrationPage::failAction(std::exception_ptr failure) {
    setNotice(_services.describeFailure(failure), true);
    endAction();
}

void DataMigrationPage::endAction() {
    _busy = false;
    render();
}

void DataMigrationPage::setNotice(const std::string& value, bool error) {
    _noticeText = value;
    _noticeIsError = error;
}

// --- Step 0: connection and sign-in ---------------------------------------------------------

void DataMigrationPage::cloudUrlChanged() {
    if (!_connectionVerified && !_adminVerified) return;
    _connectionVerified = false;
    _adminVerified = false;
    _wizardStep = 0;
    _cloudTenantId.reset();
    _ownedTenants = Json::array();
    _cloudLibraries = Json::array();
    _libraryMappings.clear();
    _noticeText.reset();
    render();
    _cloudUrl->setFocus();
}

void DataMigrationPage::testConnection() {
    if (!beginAction()) return;
    const auto normalized = data_migration::normalizedCloudUrl(_cloudUrl->text().toStdString());
    if (!normalized) {
        setNotice(std::string(texts().invalidAddress), true);
        endAction();
        return;
    }
    // Written back as typed otherwise; this is not an edit of the user's.
    _writingAddress = true;
    _cloudUrl->setText(QString::fromStdString(*normalized));
    _cloudUrl->setCursorPosition(_cloudUrl->text().size());
    _writingAddress = false;
    configureCloudService(*normalized);
    auto cloud = _cloudService;
    runInBackground(
        this, [cloud] { return cloud->testConnection(); },
        [this](Json) {
            _connectionVerified = true;
            setNotice(std::string(texts().connectionVerified), false);
            endAction();
            if (_services.cloudMode && _connectionVerified && !_adminVerified) verifyCurrentSession();
        },
        [this](std::exception_ptr failure) {
            failAction(failure);
            if (_services.cloudMode && _connectionVerified && !_adminVerified) verifyCurrentSession();
        });
}

void DataMigrationPage::verifyCurrentSession() {
    if (!beginAction()) return;
    auto tenants = _services.sessionTenants;
    step([tenants] { return tenants(); },
         [this](Json list) {
             if (!list.is_array() || list.empty()) {
                 failAction(std::make_exception_ptr(DataMigrationPageRefusal(std::string(texts().noCloudOrganization))));
                 return;
             }
             _ownedTenants = list;
             _cloudTenantId = !_services.tenantId.empty() ? _services.tenantId
                                                          : model_values::readText(list.front(), "id");
             auto cloud = _cloudService;
             const std::string tenant = *_cloudTenantId;
             step(
                 [cloud, tenant] {
                     cloud->listJobs(tenant);
                     return Json::object();
                 },
                 [this](Json) {
                     _adminVerified = true;
                     _wizardStep = 1;
                     loadCloudLibraries([this] { endAction(); });
                 });
         });
}

void DataMigrationPage::authenticate() {
    if (_adminVerified || !beginAction()) return;
    auto cloud = _cloudService;
    const std::string userId = _userId->text().toStdString();
    const std::string password = _password->text().toStdString();
    step([cloud, userId, password] { return cloud->authenticate(password, userId); },
         [this](Json answer) {
             const Json* user = model_values::readObject(answer, "user");
             Json owned = user && user->contains("owned_tenants") ? (*user)["owned_tenants"] : Json::array();
             if (!owned.is_array() || owned.empty()) {
                 failAction(std::make_exception_ptr(DataMigrationPageRefusal(std::string(texts().noOwnedOrganization))));
                 return;
             }
             _adminVerified = true;
             _wizardStep = 1;
             _ownedTenants = owned;
             _cloudTenantId = model_values::readText(owned.front(), "id");
             // The password is not kept once it has served.
             _password->clear();
             loadCloudLibraries([this] { endAction(); });
         });
}

void DataMigrationPage::loadCloudLibraries(std::function<void()> done) {
    if (!_cloudTenantId) {
        done();
        return;
    }
    auto cloud = _cloudService;
    const std::string tenant = *_cloudTenantId;
    step([cloud, tenant] { return cloud->listLibraries(tenant); },
         [this, done](Json answer) {
             const Json* libraries = answer.is_object() && answer.contains("libraries") ? &answer["libraries"] : nullptr;
             _cloudLibraries = libraries && libraries->is_array() ? *libraries : Json::array();
             _libraryMappings.clear();
             applyObviousMappings();
             done();
         });
}

void DataMigrationPage::applyObviousMappings() {
    _libraryMappings = data_migration::obviousMappings(sourceLibraries(), destinationLibraries());
}

// --- Step 1: choices ------------------------------------------------------------------------

void DataMigrationPage::chooseDirection(bool standaloneToCloud) {
    if (isBusy()) return;
    _standaloneToCloud = standaloneToCloud;
    _libraryMappings.clear();
    applyObviousMappings();
    render();
}

void DataMigrationPage::chooseCloudTenant(const std::string& tenantId) {
    _cloudTenantId = tenantId;
    if (!beginAction()) {
        render();
        return;
    }
    loadCloudLibraries([this] { endAction(); });
}

void DataMigrationPage::selectCategory(const std::string& key, bool selected) {
    if (isBusy()) return;
    _selectedCategories = selected ? data_migration::selectCategory(_selectedCategories, key)
                                   : data_migration::deselectCategory(_selectedCategories, key);
    render();
}

void DataMigrationPage::chooseDestination(const std::string& source, const std::optional<std::string>& destination) {
    _libraryMappings = data_migration::withMapping(_libraryMappings, source, destination.value_or(""));
    render();
}

// --- Start ----------------------------------------------------------------------------------

void DataMigrationPage::start() {
    if (!ready()) {
        setNotice(std::string(texts().notReady), true);
        render();
        return;
    }
    if (!beginAction()) return;
    const auto categories = DataMigrationManifest::normalizeCategories(_selectedCategories);
    Work preview;
    if (_standaloneToCloud) {
        auto summary = _services.sourceSummary;
        const std::string tenant = *_localTenantId;
        preview = [summary, categories, tenant] { return summary(categories, tenant); };
    } else {
        auto cloud = _cloudService;
        const auto libraryIds = migrationMappingKeys(_libraryMappings);
        const std::string tenant = *_cloudTenantId;
        preview = [cloud, categories, libraryIds, tenant] {
            const Json answer = cloud->previewCloudSource(categories, libraryIds, tenant);
            const Json* summary = model_values::readObject(answer, "summary");
            return summary ? *summary : Json::object();
        };
    }
    step(std::move(preview), [this](Json summary) {
        confirmPreview(summary, [this](bool confirmed) {
            if (!confirmed) {
                endAction();
                return;
            }
            if (_standaloneToCloud) {
                startTransfer();
                return;
            }
            // Cloud data is merged here only over a verified backup; the wizard stays at the review.
            auto backup = _services.backupBeforeImport;
            step(
                [backup] {
                    backup();
                    return Json::object();
                },
                [this](Json) { startTransfer(); });
        });
    });
}

void DataMigrationPage::startTransfer() {
    DataMigrationStart request;
    request.categories = _selectedCategories;
    request.cloudTenantId = *_cloudTenantId;
    request.localTenantId = *_localTenantId;
    request.libraryMappings = _libraryMappings;
    request.instanceId = _services.newInstanceId();
    auto cloud = _cloudService;
    const bool toCloud = _standaloneToCloud;
    auto job = [cloud, request, toCloud](const DataMigrationRunHolder::Progress& progress) {
        return toCloud ? cloud->standaloneToCloud(request, progress) : cloud->cloudToStandalone(request, progress);
    };
    if (!DataMigrationRunHolder::instance().start(std::move(job), _services.describeFailure)) {
        failAction(std::make_exception_ptr(DataMigrationPageRefusal(std::string(texts().alreadyRunning))));
        return;
    }
    SupportLogger::action(kDataMigrationPageSource, toCloud ? "start standalone to cloud" : "start cloud to standalone");
    _busy = false;
    _wizardStep = 3;
    render();
}

void DataMigrationPage::resume(const Json& run) {
    if (!_adminVerified) {
        setNotice(std::string(texts().resumeNeedsAdmin), true);
        render();
        return;
    }
    if (isBusy() || !_cloudService) return;
    auto cloud = _cloudService;
    auto job = [cloud, run](const DataMigrationRunHolder::Progress& progress) { return cloud->resumeRun(run, progress); };
    if (!DataMigrationRunHolder::instance().start(std::move(job), _services.describeFailure)) return;
    SupportLogger::action(kDataMigrationPageSource, "resume");
    render();
}

void DataMigrationPage::transferEnded(const QString& failure) {
    if (failure.isEmpty()) {
        setNotice(std::string(texts().migrationCompleted), false);
        loadRecoverableRuns();
    } else {
        setNotice(failure.toStdString(), true);
    }
    render();
}

// --- Layout changes ---------------------------------------------------------------------------

void DataMigrationPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int widthClass = (width >= 600 ? 1 : 0) + (width >= 720 ? 1 : 0) + (width >= 760 ? 1 : 0);
    if (widthClass != _widthClass) {
        _widthClass = widthClass;
        render();
    }
}

void DataMigrationPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

}  // namespace shelvora

#include "moc_data_migration_page.cpp"
