#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/widgets/localization_scope.h"
#include "support/shared_template_code.h"

namespace shelvora::testing {

// Runs the event loop (deferred deletes included) until `done` holds or `timeoutMs` passes. The
// default only ends a wait that will never succeed: a two-core machine running eight test
// processes can take several seconds for a page's first load (font shaping included).
inline bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

// A widget a click can reach: shown, enabled and laid out. A page that draws its controls anew shows
// a new button before its layout gives it a height, and a click on an empty rectangle does nothing.
inline bool readyToClick(const QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled() && !widget->rect().isEmpty();
}

// Runs the event loop for a while (for checks that something does NOT happen, or to let a layout
// settle). It always takes a few turns: a resize or a newly shown widget settles over a chain of
// posted events (show, layout request, resize, the next layout), and a loaded machine can give a
// short wait a single turn.
inline void processEventsFor(int milliseconds) {
    constexpr int kLeastTurns = 8;
    QElapsedTimer clock;
    clock.start();
    for (int turn = 0; turn < kLeastTurns || clock.elapsed() < milliseconds; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
}

// The lines of a text file, without the time stamps the support log puts in front.
inline std::vector<std::string> logMessages(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("[")) {
            const auto end = line.find("] ");
            if (end != std::string::npos) line = line.substr(end + 2);
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// UI tests change application-wide state (style sheet, palette, font, layout direction, language);
// this keeps the palette and font it was made with and puts everything back to Qt's defaults and
// English when it goes, so that the next test starts from there.
class UiStateKeeper {
public:
    UiStateKeeper() : _palette(QApplication::palette()), _font(QApplication::font()) {}
    UiStateKeeper(const UiStateKeeper&) = delete;
    UiStateKeeper& operator=(const UiStateKeeper&) = delete;
    ~UiStateKeeper() { restore(); }
    void restore() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
        qApp->setStyleSheet(QString());
        QApplication::setPalette(_palette);
        QApplication::setFont(_font);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

private:
    QPalette _palette;
    QFont _font;
};

class UiStateFixture : public ::testing::Test {
protected:
    void SetUp() override { _state = std::make_unique<UiStateKeeper>(); }
    void TearDown() override { _state.reset(); }

private:
    std::unique_ptr<UiStateKeeper> _state;
};

// Answers the modal dialogs the road meets in turn: each step waits for the active modal dialog to
// be of its kind and answers it once. A timer is not run again while its own slot runs, so a step that opens another
// modal dialog queues that action. A step that leaves a shown modal dialog unanswered for `patience`
// fails the test, and the remaining steps are dropped and the shown modal dialogs rejected: the exec()
// that waits for the answer then returns, so a missed answer fails by name instead of holding the test
// until the runner's time-out.
class DialogAnswers {
public:
    using Step = std::function<bool(QWidget*)>;  // true: the widget was answered
    explicit DialogAnswers(std::chrono::milliseconds patience = std::chrono::seconds(60)) : _patience(patience) {
        _waiting.start();
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || _steps.empty()) {
                _waiting.restart();
                return;
            }
            Step step = std::move(_steps.front());
            _steps.erase(_steps.begin());
            if (step(modal)) {
                ++_answered;
                _waiting.restart();
                return;
            }
            _steps.insert(_steps.begin(), std::move(step));
            if (_waiting.elapsed() >= _patience.count()) giveUp(*modal);
        });
        _timer.start(20);
    }
    void then(Step step) { _steps.push_back(std::move(step)); }
    bool done() const { return _steps.empty(); }

private:
    void giveUp(const QWidget& modal) {
        ADD_FAILURE() << "dialog answer " << _answered + 1 << " of " << _answered + _steps.size()
                      << " did not take the shown modal " << modal.metaObject()->className() << " \""
                      << modal.objectName().toStdString() << "\" within " << _patience.count() << " ms";
        _steps.clear();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog && dialog->isVisible() && dialog->isModal()) dialog->reject();
        }
    }

    std::chrono::milliseconds _patience;
    QElapsedTimer _waiting;
    std::size_t _answered = 0;
    QTimer _timer;
    std::vector<Step> _steps;
};

}  // namespace shelvora::testing
