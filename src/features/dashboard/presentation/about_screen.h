#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class RecordingIndicator;

// Where the software information comes from; unset hooks read the build and the system.
struct AboutScreenOptions {
    std::function<std::string()> version;   // e.g. "2.4.1+57"
    std::function<std::string()> osInfo;    // read off the UI thread
    // Asks where to save the support log; an empty text cancels.
    std::function<QString(QWidget* parent, const QString& title, const QString& suggestedName)> chooseSaveFile;
    std::function<void(const QString&)> updateTitle;
};

// The software information card: product, version, operating system and (in cloud mode) the
// organization of the last sign-in; the diagnostic log switch and log export; "Copy" puts a plain
// summary on the clipboard for support requests.
class AboutScreen : public QDialog {
    Q_OBJECT
public:
    AboutScreen(AppConfig& config, AboutScreenOptions options, QWidget* parent = nullptr);

    bool isLoaded() const { return _loaded; }
    QString version() const { return QString::fromStdString(_version); }
    void copyToClipboard();
    void toggleDiagnosticLogging();
    void exportDiagnosticLogs();

private:
    void loadData();
    void rebuildContent();
    void refreshLogging();

    AppConfig& _config;
    AboutScreenOptions _options;
    std::string _version = "...";
    std::optional<std::string> _os;
    bool _loaded = false;
    RecordingIndicator* _recording = nullptr;
    QToolButton* _loggingButton = nullptr;
    QToolButton* _exportButton = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _contentLayout = nullptr;
};

}  // namespace shelvora
