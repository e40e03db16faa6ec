#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace shelvora {

// The whole application when a restore staged by an earlier run could not be finished at start:
// it says that the restore needs attention and offers one button, which restarts the application.
// Nothing else can be reached from it.
class CloudBackupStartupFailure : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardMaxWidth = 520;

    // Starts the application again and ends this run; throws when it could not.
    using RestartAction = std::function<void()>;

    explicit CloudBackupStartupFailure(RestartAction onRestart, QWidget* parent = nullptr);

    // With no configuration loaded, the language is the first of the operating system's
    // preferred languages ("bn-BD", "en_US", ...) that is Arabic, Bengali or English, else Arabic.
    static std::string startupLanguage(const QStringList& preferredLanguages);

    bool isRestarting() const { return _restarting; }
    // What the button does: restart; a failure is logged, shown briefly and the button comes back.
    void restart();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void setRestarting(bool restarting);

    RestartAction _onRestart;
    bool _restarting = false;
    QLabel* _title = nullptr;
    QLabel* _body = nullptr;
    QPushButton* _button = nullptr;
};

}  // namespace shelvora
