#pragma once

// Writing a gallery window to a PNG for screenshots: after `delayMs` (time for background loads
// and images), the widget is drawn with its children over its window colour and the program ends.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace shelvora::gallery {

inline void grabAndQuit(QApplication& app, QWidget* shown, const QString& out, int delayMs) {
    QTimer::singleShot(delayMs, &app, [&app, shown, out] {
        QApplication::processEvents();
        QPixmap shot(shown->size());
        shot.fill(shown->palette().color(QPalette::Window));
        QPainter painter(&shot);
        shown->render(&painter, {}, {}, QWidget::DrawChildren);
        painter.end();
        shot.save(out);
        app.quit();
    });
}

}  // namespace shelvora::gallery
