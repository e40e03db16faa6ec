#pragma once

#include <QString>

#include <string_view>

// Shared looks and text helpers of the card designer's views.
namespace shelvora::card_designer_style {

inline QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A checkable segment of a two- or four-part switch; the chosen one tinted teal.
inline QString segment() {
    return QStringLiteral("QPushButton { background: transparent; color: palette(text); border: 1px solid rgba(148,163,184,0.6);"
                          " border-radius: 0px; padding: 7px 12px; font-weight: 700; min-height: 18px; }"
                          "QPushButton:checked { background: rgba(20,184,166,0.22); color: palette(text); border-color: #14B8A6; }"
                          "QPushButton:hover { border-color: #14B8A6; }");
}

// Outlined tool and toggle chips.
inline QString chip() {
    return QStringLiteral("QPushButton { background: transparent; color: palette(text); border: 1px solid rgba(148,163,184,0.6);"
                          " border-radius: 10px; padding: 4px 10px; font-weight: 700; text-align: left; }"
                          "QPushButton:checked { background: rgba(20,184,166,0.22); color: palette(text); border-color: #14B8A6; }"
                          "QPushButton:hover { border-color: #14B8A6; }");
}

}  // namespace shelvora::card_designer_style
