#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace shelvora {

// The whole application when a restore staged by an earlier run could not be finished at start:
// it says that the restore needs attention and offers a restart, which tries again, and, where
// given, "Start with my current data", which gives the restore up. Nothing else can be reached
// from it.
class CloudBackupStartupFailure : public QWidget {
    Q_OBJECT
public:
    // Starts the application again and ends this run; throws when it could not.
    using RestartAction = std::function<void()>;

    explicit CloudBackupStartupFailure(RestartAction onRestart, QWidget* parent = nullptr);
    // With the way out of a restore that can never finish: sets it aside and starts again.
    CloudBackupStartupFailure(RestartAction onRestart, RestartAction onStartWithCurrentData, QWidget* parent = nullptr);

    // With no configuration loaded, the language is the first of the operating system's
    // preferred languages ("bn-BD", "en_US", ...) that is Arabic, Bengali or English, else Arabic.
    static std::string startupLanguage(const QStringList& preferredLanguages);

    bool isRestarting() const { return _restarting; }
    // What the button does: restart; a failure is logged, shown briefly and the button comes back.
    void restart();
    void startWithCurrentData();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void setRestarting(bool restarting);

    void run(const RestartAction& action);

    RestartAction _onRestart;
    RestartAction _onStartWithCurrentData;
    bool _restarting = false;
    QLabel* _title = nullptr;
    QLabel* _body = nullptr;
    QPushButton* _button = nullptr;
    QPushButton* _keepCurrent = nullptr;
};

}  // namespace shelvora
