#pragma once

#include <QColor>
#include <QRgb>

namespace shelvora {

// The shared colour vocabulary of every screen. Values are 0xAARRGGBB; screens use them directly
// rather than inventing their own shades.
namespace AppColors {

inline constexpr QRgb brandTeal = 0xFF14B8A6;  // seed and primary: accents, focus, confirm buttons
inline constexpr QRgb secondary = 0xFF10B981;  // emerald
inline constexpr QRgb error = 0xFFEF4444;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb grey = 0xFF9E9E9E;          // light card shadows
inline constexpr QRgb disabledGrey = 0xFFEEEEEE;  // brand button without an action

// Light-theme snack bar, which has colours of its own.
inline constexpr QRgb snackBarLight = 0xFFE8F7F5;
inline constexpr QRgb snackBarBorderLight = 0xFF99DDD5;

// The colour roles that differ between the light and the dark theme.
struct ThemeColors {
    QRgb pageBackground;
    QRgb surface;        // dialogs, menus, sheets, pickers
    QRgb raisedSurface;  // picker dials; in the dark theme also snack bars and the input fill
    QRgb text;           // main text and icons
    QRgb mutedText;      // secondary text, hints, inactive icons
    QRgb border;         // hairlines
    QRgb shadow;
    QRgb modalBarrier;
};

inline constexpr ThemeColors light{
    .pageBackground = 0xFFF8FAFC,
    .surface = 0xFFFFFFFF,
    .raisedSurface = 0xFFF8FAFC,
    .text = 0xFF1E293B,
    .mutedText = 0xFF64748B,
    .border = 0xFFE2E8F0,
    .shadow = 0x260F172A,
    .modalBarrier = 0x730F172A,
};

inline constexpr ThemeColors dark{
    .pageBackground = 0xFF0B1121,
    .surface = 0xFF161F33,
    .raisedSurface = 0xFF1E293B,
    .text = 0xFFF1F5F9,
    .mutedText = 0xFF94A3B8,
    .border = 0xFF2E394D,
    .shadow = 0x73000000,  // black at 45 %
    .modalBarrier = 0xB3000000,
};

inline constexpr const ThemeColors& forTheme(bool dark) { return dark ? AppColors::dark : AppColors::light; }

// `rgb` with its opacity replaced by `opacity` (0..1): "teal at 18 %" is withOpacity(brandTeal, 0.18).
inline QColor withOpacity(QRgb rgb, double opacity) {
    QColor colour = QColor::fromRgba(rgb);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

}  // namespace AppColors

}  // namespace shelvora
