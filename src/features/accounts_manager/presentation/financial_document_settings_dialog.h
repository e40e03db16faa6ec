#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace shelvora {

class AppConfig;
class BusySpinner;
template <typename T>
class AppSelectField;

// Where the dialog reads and writes the organization's settings (AccountsService in the app).
// Both run off the UI thread and throw on failure.
struct FinancialDocumentSettingsStore {
    std::function<nlohmann::ordered_json()> load;
    std::function<void(const nlohmann::ordered_json& values)> save;
};

// The organization's financial document settings: page and reversal formats, brand colour,
// identity, signatory and images, footer and the number prefixes. Closes accepted after a save.
// Save needs a successful load (a failed one offers Retry), a change, a valid colour and year, and
// the two number prefixes, which every ledger document number begins with.
class FinancialDocumentSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The thirteen text settings, in form order of the values.
    static const std::vector<std::string>& textKeys();

    FinancialDocumentSettingsDialog(FinancialDocumentSettingsStore store, std::string actorId,
                                    QWidget* parent = nullptr);

    // The store of the current mode's accounts service for the signed-in organization.
    static FinancialDocumentSettingsStore storeFor(AppConfig& config);
    // Opens the dialog modally; shows "Financial document settings saved." over `parent` after a save.
    static void open(QWidget* parent, AppConfig& config);

    // The form's values as saved: the text settings trimmed (the colour in lower case), then
    // page_format and reversal_document_mode.
    std::map<std::string, std::string> values() const;
    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    bool hasLoaded() const { return _loaded; }

    QLineEdit* textField(const std::string& key) const;
    AppSelectField<QString>* pageFormatField() const { return _pageFormat; }
    AppSelectField<QString>* reversalModeField() const { return _reversalMode; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* closeButton() const { return _close; }
    QPushButton* retryButton() const { return _retry; }
    QLabel* colourError() const { return _colourError; }
    QLabel* yearError() const { return _yearError; }

    void reject() override;

private:
    void buildForm();
    void load();
    void applyLoaded(const nlohmann::ordered_json& answer);
    void refresh();
    void submit();
    bool colourValid() const;
    bool yearValid() const;
    bool prefixesValid() const;
    QString text(const std::string& key) const;

    FinancialDocumentSettingsStore _store;
    std::string _actorId;
    std::map<std::string, QWidget*> _editors;
    std::map<std::string, QLabel*> _prefixErrors;
    AppSelectField<QString>* _pageFormat = nullptr;
    AppSelectField<QString>* _reversalMode = nullptr;
    QString _pageFormatValue = QStringLiteral("a4");
    QString _reversalModeValue = QStringLiteral("credit_note");
    std::map<std::string, std::string> _baseline;
    bool _loading = true;
    bool _loaded = false;
    bool _saving = false;
    QStackedWidget* _body = nullptr;
    QWidget* _loadFailedPanel = nullptr;
    QLabel* _colourError = nullptr;
    QLabel* _colourSwatch = nullptr;
    QLabel* _yearError = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _close = nullptr;
    QPushButton* _retry = nullptr;
    BusySpinner* _saveSpinner = nullptr;
};

}  // namespace shelvora
