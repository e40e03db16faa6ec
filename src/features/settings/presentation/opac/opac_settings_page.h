#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "features/settings/domain/opac_settings_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace shelvora {

class AppConfig;
class PendingRegistrationService;

struct OpacSettingsPageOptions {
    std::function<void()> onBack;
    // Unset: the backend manager's service of the current mode.
    std::function<std::shared_ptr<PendingRegistrationService>()> service;
};

// The member catalogue's features, home sections and branding in cloud mode: a saved snapshot
// and a working copy, Save while they differ, and only the two edited maps sent. In local mode
// it says the settings live in the cloud setup and asks nothing.
class OpacSettingsPage : public QWidget {
    Q_OBJECT
public:
    using Map = opac_settings::Map;
    OpacSettingsPage(AppConfig& config, OpacSettingsPageOptions options = {}, QWidget* parent = nullptr);

    // Test hooks.
    void save();
    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    bool isDirty() const;
    QString statusText() const;
    bool statusIsError() const { return !_error.isEmpty(); }
    const std::optional<Map>& working() const { return _working; }
    QPushButton* saveButton() const { return _save; }
    QTabWidget* tabs() const { return _tabs; }
    QCheckBox* featureBox(std::size_t index) const { return _features[index]; }
    QCheckBox* providerBox(std::size_t index) const { return _providers[index]; }
    QCheckBox* sectionBox(std::size_t index) const { return _sections[index]; }
    QLineEdit* brandingInput(std::size_t index) const { return _branding[index]; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void load();
    void retranslate();
    void refresh();
    void fillFromWorking();
    void edit(Map next);

    AppConfig& _config;
    OpacSettingsPageOptions _options;
    std::optional<Map> _saved;
    std::optional<Map> _working;
    bool _loading = true;
    bool _saving = false;
    QString _error;
    QString _success;

    QLabel* _subtitle = nullptr;
    QPushButton* _save = nullptr;
    QLabel* _status = nullptr;
    QLabel* _spinner = nullptr;
    QTabWidget* _tabs = nullptr;
    QLabel* _providersHeading = nullptr;
    std::vector<QCheckBox*> _features;
    std::vector<QCheckBox*> _providers;
    std::vector<QCheckBox*> _sections;
    std::vector<QLineEdit*> _branding;
    QPlainTextEdit* _welcome = nullptr;
};

}  // namespace shelvora
