#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>
#include <string_view>

#include "core/widgets/bidi_text.h"
#include "core/widgets/localization_scope.h"

// Small helpers the collection import screens share.
namespace shelvora::collection_import_ui {

inline constexpr QRgb kAmber = 0xFFF59E0B;

inline QString text(std::string_view utf8) { return LocalizationScope::text(utf8); }
inline QString colorName(QRgb rgb) { return QColor::fromRgba(rgb).name(QColor::HexArgb); }
inline QString colorName(const QColor& color) { return color.name(QColor::HexArgb); }

// The text as a bidirectional isolate, so that a value keeps its own order inside a line of the
// other direction ("10.0 rows/s" or a Latin title in an Arabic line).
inline QString isolated(const QString& text) { return firstStrongRun(text); }

// A widget given the style sheet it already has is polished again all the same (and its children
// with it); screens that redraw on every keystroke set it only when it changes.
inline void setStyleSheetOnce(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

inline long long steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace shelvora::collection_import_ui
