#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/organization_settings.h"
#include "core/widgets/async_task.h"
#include "features/settings/domain/organization_selection_options.h"
#include "features/settings/domain/organization_settings_form.h"

class QBoxLayout;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QAbstractButton;
class QScrollArea;
class QStackedWidget;
class QTimer;

namespace shelvora {

class AppConfig;
class BrandButton;
class Clock;
class CountryCodePicker;
class FlowLayout;
class LibraryService;
class OrganizationSelectionField;
struct OrganizationSettingsTexts;

// A catalogue text of the page as a QString.
QString organizationText(std::string_view text);

// Services and platform facilities of the organization settings page; tests and the gallery
// replace them.
struct OrganizationSettingsPageOptions {
    std::function<void()> onBack;
    // Unset: the backend manager's service of the current mode.
    std::function<std::shared_ptr<LibraryService>()> library;
    // Stores a picked logo in local mode and answers the stored file. Unset: the logo service.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& picture)> saveLogo;
    // Answers a picture file or an empty text. Unset: the system file picker.
    std::function<QString(QWidget* parent)> chooseLogoFile;
    // Answers the square cut of the picture, or nothing when cancelled. Unset: the adjust dialog.
    std::function<std::optional<QByteArray>(QWidget* parent, const QByteArray& picture, const QString& title,
                                            const QString& text)>
        adjustLogo;
    // Shows the selection dialog and answers the chosen option. Unset: the modal dialog.
    std::function<std::optional<SelectionOption>(QWidget* parent, std::vector<SelectionOption> options,
                                                 const QString& title, const QString& searchHint,
                                                 SelectionPredicate predicate, const std::string& current)>
        select;
    // Opens an address in the web browser. Unset: the desktop's URL handler.
    std::function<bool(const QString& url)> openUrl;
    // The public portal domain. Unset: the deployment setting.
    std::optional<std::string> portalDomain;
    const Clock* clock = nullptr;  // unset: the system clock
    int subdomainCheckDelayMs = 350;
    int statusClearMs = 10000;
};

// The organization's identity, contact details, country, currency, time zone and formats, logo
// and (cloud mode) Library Portal, with the setup readiness summary. Loads and saves through the
// library service off the UI thread; only the newest load and Library ID check are shown, and
// Save stays disabled until a load has succeeded.
class OrganizationSettingsPage : public QWidget {
    Q_OBJECT
public:
    OrganizationSettingsPage(AppConfig& config, OrganizationSettingsPageOptions options = {},
                             QWidget* parent = nullptr);
    ~OrganizationSettingsPage() override;

    // Test and gallery hooks.
    void reload();
    void save();
    void selectTab(OrganizationTab tab);
    void pickLogo();
    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    bool hasChanges() const;
    bool canSave() const;
    OrganizationTab activeTab() const { return _activeTab; }
    const OrganizationSettingsForm& form() const { return _form; }
    const std::optional<OrganizationSettings>& settings() const { return _settings; }
    QString statusText() const;
    bool statusIsError() const { return !_statusError.isEmpty() && _statusMessage.isEmpty(); }
    QString readinessText() const;
    std::vector<QString> missingGroupLabels() const;
    int shownTabCount() const;
    QString subdomainStatusText() const;
    QString previewText() const;
    QLineEdit* nameInput() const { return _name; }
    QLineEdit* emailInput() const { return _email; }
    QLineEdit* portalInput() const { return _subdomain; }
    QLineEdit* domainInput() const { return _domain; }
    OrganizationSelectionField* timezoneField() const { return _timezoneField; }
    OrganizationSelectionField* dateFormatField() const { return _dateFormatField; }
    OrganizationSelectionField* timeFormatField() const { return _timeFormatField; }
    OrganizationSelectionField* currencyField() const { return _currencyField; }
    BrandButton* saveButton() const { return _saveButton; }
    // Chooses an organization type as the select field does.
    void chooseOrganizationType(const std::string& value);
    // Opens one of the four selection fields ("timezone", "dateFormat", "timeFormat", "currency").
    void openSelection(const std::string& field);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isCloud() const;
    const OrganizationSettingsTexts& texts() const;
    std::shared_ptr<LibraryService> libraryService() const;
    std::string portalDomain() const;
    std::string contextKey() const;
    void build();
    QWidget* buildOverview();
    QWidget* buildTabStrip();
    QWidget* buildPanel();
    QWidget* buildGeneralTab();
    QWidget* buildDateTimeTab();
    QWidget* buildCurrencyTab();
    QWidget* buildPortalTab();
    QLineEdit* addInput(const char* objectName, std::string OrganizationSettingsForm::*field);
    void retranslate();
    void refresh();  // every derived view from the state
    void refreshLogo();
    void refreshReadiness();
    void refreshTabs();
    void refreshDateTime();
    void refreshCurrency();
    void refreshPortal();
    void refreshSaveRow();
    void relayout();
    void hydrate(const OrganizationSettings& record);
    void writeInputs();
    void inputChanged();
    void subdomainChanged();
    void runSubdomainCheck();
    void showStatus(const QString& message, bool error, bool offerRetry = false);
    void clearStatus();
    std::optional<std::string> displayLogoPath() const;
    void forgetTemporaryLogos();

    AppConfig& _config;
    OrganizationSettingsPageOptions _options;
    OrganizationSettingsForm _form;
    std::optional<OrganizationSettings> _settings;
    std::string _loadedSignature;
    std::vector<SelectionOption> _timezoneOptions;
    OrganizationTab _activeTab = OrganizationTab::General;
    bool _loading = true;
    bool _loaded = false;
    bool _saving = false;
    bool _pickingLogo = false;
    bool _checkingSubdomain = false;
    std::optional<SubdomainCheckResult> _subdomainCheck;
    std::string _pendingCheckValue;
    QString _statusMessage;
    QString _statusError;
    bool _offerRetry = false;
    // The form check whose sentence the status shows, until an edit mends it.
    std::optional<OrganizationFormProblem> _shownProblem;
    std::string _dependencyKey;
    std::vector<std::filesystem::path> _temporaryLogos;
    RequestSequence _loadSequence;
    RequestSequence _checkSequence;

    QTimer* _statusTimer = nullptr;
    QTimer* _subdomainTimer = nullptr;
    QStackedWidget* _body = nullptr;
    QBoxLayout* _overviewLayout = nullptr;
    QLabel* _logo = nullptr;
    QPushButton* _changeLogo = nullptr;
    QLabel* _readinessCaption = nullptr;
    QLabel* _readinessPercent = nullptr;
    QProgressBar* _readinessBar = nullptr;
    QLabel* _readinessLine = nullptr;
    QWidget* _pills = nullptr;
    FlowLayout* _pillsLayout = nullptr;
    QScrollArea* _tabScroll = nullptr;
    std::vector<QPushButton*> _tabChips;
    QLabel* _panelTitle = nullptr;
    QLabel* _panelSubtitle = nullptr;
    std::vector<QWidget*> _tabPages;
    QLineEdit* _name = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _subdomain = nullptr;
    QLineEdit* _domain = nullptr;
    QLineEdit* _website = nullptr;
    QLineEdit* _taxId = nullptr;
    QLineEdit* _ownType = nullptr;
    QLineEdit* _organizationId = nullptr;
    QLineEdit* _phone = nullptr;
    QPlainTextEdit* _address = nullptr;
    QWidget* _typeSelect = nullptr;
    CountryCodePicker* _countryPicker = nullptr;
    QLabel* _countryValue = nullptr;
    std::vector<std::pair<QLabel*, QWidget*>> _generalFields;
    QWidget* _generalGrid = nullptr;
    std::vector<QLabel*> _fieldLabels;
    OrganizationSelectionField* _timezoneField = nullptr;
    OrganizationSelectionField* _dateFormatField = nullptr;
    OrganizationSelectionField* _timeFormatField = nullptr;
    OrganizationSelectionField* _currencyField = nullptr;
    QLabel* _previewCaption = nullptr;
    QLabel* _previewLine = nullptr;
    QLabel* _offsetLine = nullptr;
    QLabel* _offsetNote = nullptr;
    QLabel* _currencySymbolCaption = nullptr;
    QLabel* _currencySymbol = nullptr;
    QLabel* _currencyLabel = nullptr;
    QLabel* _portalSuffix = nullptr;
    QLabel* _subdomainStatus = nullptr;
    QPushButton* _visitPortal = nullptr;
    QLabel* _domainNote = nullptr;
    QWidget* _status = nullptr;
    QLabel* _statusIcon = nullptr;
    QLabel* _statusText = nullptr;
    QPushButton* _statusClose = nullptr;
    QPushButton* _retry = nullptr;
    BrandButton* _saveButton = nullptr;
};

}  // namespace shelvora
