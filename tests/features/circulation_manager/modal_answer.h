#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

namespace shelvora::testing {

// Once a modal dialog of type T shows, hands it to `answer` (which should close it).
template <typename T>
void answerModalDialog(std::function<void(T*)> answer, bool* seen = nullptr) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, seen] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        if (seen) *seen = true;
        answer(dialog);
    });
    poll->start();
}

}  // namespace shelvora::testing
