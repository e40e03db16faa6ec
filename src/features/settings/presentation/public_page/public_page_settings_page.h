#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/settings/domain/public_page_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace shelvora {

class AppConfig;
class CopyIconButton;
class PublicPageService;
struct PublicPageTexts;

struct PublicPageSettingsPageOptions {
    std::function<void()> onBack;
    // Unset: the backend manager's service of the current mode.
    std::function<std::shared_ptr<PublicPageService>()> service;
    // Opens an address in the system browser; unset: the desktop's URL handler.
    std::function<bool(const QString& url)> openUrl;
};

// The organization's public web page in cloud mode: the draft's content, design and search
// texts, "Save draft" with "public_page.edit" and "Publish" with "public_page.publish", the
// revision and the public address. In local mode only the cloud notice.
class PublicPageSettingsPage : public QWidget {
    Q_OBJECT
public:
    using Map = public_page::Map;
    PublicPageSettingsPage(AppConfig& config, PublicPageSettingsPageOptions options = {}, QWidget* parent = nullptr);

    // Test hooks.
    void saveDraft();
    void publish();
    void openPublicPage();
    bool isLoading() const { return _loading; }
    bool isBusy() const { return !_busyAction.empty(); }
    QString errorText() const { return _error; }
    QString revisionText() const;
    bool showsCloudGate() const;
    bool showsAddress() const;
    const std::optional<Map>& draft() const { return _draft; }
    QPushButton* saveDraftButton() const { return _saveDraft; }
    QPushButton* publishButton() const { return _publish; }
    QLineEdit* headingInput() const { return _heading; }
    QLineEdit* primaryColourInput() const { return _primary; }
    QCheckBox* indexableSwitch() const { return _indexable; }

protected:
    void changeEvent(QEvent* event) override;

private:
    struct TextBinding {
        std::string section;
        std::string key;
        QLineEdit* line = nullptr;
        QPlainTextEdit* block = nullptr;
    };
    void build();
    void load();
    void run(bool publishing);
    void retranslate();
    void refresh();
    void fillFromDraft();
    void set(const std::string& section, const std::string& key, Map value);
    QLabel* addLabel(QWidget* parent, std::string_view PublicPageTexts::*text, bool heading = false);
    QLineEdit* addLine(QWidget* parent, const char* section, const char* key);
    QPlainTextEdit* addBlock(QWidget* parent, const char* section, const char* key, int lines);
    std::shared_ptr<PublicPageService> service() const;

    AppConfig& _config;
    PublicPageSettingsPageOptions _options;
    bool _loading = true;
    std::optional<Map> _record;
    std::optional<Map> _draft;
    std::optional<Map> _baseline;
    QString _error;
    std::string _busyAction;

    QStackedWidget* _body = nullptr;
    QLabel* _message = nullptr;
    QLabel* _failure = nullptr;
    QLabel* _title = nullptr;
    QLabel* _revision = nullptr;
    QWidget* _addressRow = nullptr;
    QLabel* _addressLabel = nullptr;
    QPushButton* _address = nullptr;
    CopyIconButton* _copy = nullptr;
    QPushButton* _saveDraft = nullptr;
    QPushButton* _publish = nullptr;
    QTabWidget* _tabs = nullptr;
    QLabel* _gateTitle = nullptr;
    QLabel* _gateText = nullptr;
    std::vector<TextBinding> _texts;
    std::vector<std::pair<QLabel*, std::string_view PublicPageTexts::*>> _labels;
    QLineEdit* _heading = nullptr;
    QLineEdit* _primary = nullptr;
    QCheckBox* _indexable = nullptr;
};

}  // namespace shelvora
