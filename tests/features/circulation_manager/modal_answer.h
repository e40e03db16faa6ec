#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace shelvora::testing {

// The shown modal dialog of type T, if any: the application's active modal widget first, then
// the shown modal windows among the top levels (the active one may be another window while a
// dialog's exec() is starting, or a dialog the test does not answer).
template <typename T>
T* shownModalDialog() {
    if (auto* active = qobject_cast<T*>(QApplication::activeModalWidget()); active && active->isVisible()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<T*>(widget);
        if (dialog && dialog->isVisible() && dialog->isModal()) return dialog;
    }
    return nullptr;
}

// Once a modal dialog of type T shows, hands it to `answer` (which should close it). A dialog
// that has not shown within `within` fails the test, and the modal dialogs then shown are
// rejected, so a missed answer ends the exec() that waits for it instead of holding the test
// until the runner's time-out.
template <typename T>
void answerModalDialog(std::function<void(T*)> answer, bool* seen = nullptr,
                       std::chrono::milliseconds within = std::chrono::seconds(30)) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QElapsedTimer waited;
    waited.start();
    // The poll belongs to the test that started it: once that test has ended (an early return
    // before its dialog showed), it stops, so it neither fails nor answers a later test with
    // references into the ended one.
    const auto* owner = ::testing::UnitTest::GetInstance()->current_test_info();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, seen, waited, within, owner] {
        if (::testing::UnitTest::GetInstance()->current_test_info() != owner) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        if (auto* dialog = shownModalDialog<T>()) {
            poll->stop();
            poll->deleteLater();
            if (seen) *seen = true;
            answer(dialog);
            return;
        }
        if (waited.elapsed() < within.count()) return;
        poll->stop();
        poll->deleteLater();
        ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " showed within " << within.count() << " ms";
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog && dialog->isVisible() && dialog->isModal()) dialog->reject();
        }
    });
    poll->start();
}

}  // namespace shelvora::testing
