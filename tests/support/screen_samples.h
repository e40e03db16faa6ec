#pragma once

#include <QApplication>
#include <QByteArray>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"

// Pictures of screens for a person to look at, written only when SHELVORA_SCREEN_SAMPLES names a
// folder: each screen in the light and dark theme and in Arabic.
namespace shelvora::testing {

struct ScreenLook {
    const char* name;
    ThemeMode mode;
    const char* language;
};

inline constexpr ScreenLook kScreenLooks[] = {
    {"light", ThemeMode::Light, "en"}, {"dark", ThemeMode::Dark, "en"}, {"arabic", ThemeMode::Light, "ar"}};

// The folder the pictures go to; empty when none is named.
inline QString screenSamplesFolder() { return QString::fromUtf8(qgetenv("SHELVORA_SCREEN_SAMPLES")); }

inline void applyScreenLook(const ScreenLook& look) {
    AppTheme::apply(*qApp, look.mode, look.language);
    LocalizationScope::setLanguage(look.language);
}

// Back to the light theme in English, as the other tests expect.
inline void endScreenLooks() { applyScreenLook(kScreenLooks[0]); }

// The widget drawn with its children over its window colour, saved as `name`-`look`.png.
inline void saveScreenSample(QWidget* shown, const QString& name, const ScreenLook& look) {
    QApplication::processEvents();
    QPixmap shot(shown->size());
    shot.fill(shown->palette().color(QPalette::Window));
    QPainter painter(&shot);
    shown->render(&painter, {}, {}, QWidget::DrawChildren);
    painter.end();
    const QString path = screenSamplesFolder() + QStringLiteral("/%1-%2.png").arg(name, QString::fromLatin1(look.name));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
}

}  // namespace shelvora::testing
