#pragma once

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"

namespace shelvora::testing {

// One dialog of a page, made over the page's window; `fill`, when given, takes it after it is
// shown to the state it grows into (answers loaded, choices made).
struct DialogOnScreenCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>(QWidget* window)> make;
    std::function<void(QDialog&)> fill = {};
};

// Each dialog, shown (and filled) in English and in Arabic (theme, direction and texts as the application sets
// them) over a window that fills the screen, lies inside the screen's free area once shown.
inline void expectDialogsInsideTheScreen(const std::vector<DialogOnScreenCase>& dialogs) {
    for (const char* language : {"en", "ar"}) {
        AppTheme::apply(*qApp, ThemeMode::Light, language);
        LocalizationScope::setLanguage(language);
        QWidget window;
        const QRect screen = window.screen()->availableGeometry();
        window.setGeometry(screen);
        window.show();
        QApplication::processEvents();
        for (const auto& dialog : dialogs) {
            SCOPED_TRACE(std::string(dialog.name) + " in " + language);
            auto shown = dialog.make(&window);
            shown->show();
            QApplication::processEvents();
            if (dialog.fill) {
                dialog.fill(*shown);
                QApplication::processEvents();
            }
            const QRect frame = shown->frameGeometry();
            EXPECT_TRUE(screen.contains(frame))
                << "dialog " << frame.left() << "," << frame.top() << " to " << frame.right() << "," << frame.bottom()
                << " on a screen of " << screen.width() << " x " << screen.height();
            shown->close();
        }
    }
    qApp->setStyleSheet({});
    QApplication::setLayoutDirection(Qt::LeftToRight);
    LocalizationScope::setLanguage("en");
}

}  // namespace shelvora::testing
