#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/widgets/localization_scope.h"

namespace shelvora::testing {

// Runs the event loop (deferred deletes included) until `done` holds or `timeoutMs` passes.
inline bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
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

// Runs the event loop for a while (for checks that something does NOT happen).
inline void processEventsFor(int milliseconds) {
    processEventsUntil([] { return false; }, milliseconds);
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

// UI tests change application-wide state (style sheet, palette, layout direction, language);
// this puts it back so that the next test starts from Qt's defaults and English.
class UiStateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        _palette = QApplication::palette();
        _font = QApplication::font();
    }
    void TearDown() override {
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

}  // namespace shelvora::testing
