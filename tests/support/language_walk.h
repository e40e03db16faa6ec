#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <set>

namespace shelvora::testing {

// The words a librarian can read on a widget tree: label and button texts, place-holders and the
// names given to screen readers.
inline std::set<QString> readableTexts(const QWidget& root) {
    std::set<QString> texts;
    const auto keep = [&](const QString& text) {
        if (!text.trimmed().isEmpty()) texts.insert(text.trimmed());
    };
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) keep(label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) keep(button->text());
        if (const auto* line = qobject_cast<const QLineEdit*>(widget)) keep(line->placeholderText());
        keep(widget->accessibleName());
    }
    return texts;
}

// Texts of `before` still shown in `after` that hold an English word (three Latin letters in a
// row); names taken from the data (`data`) are left out, also as lines of a cell that shows
// several (a number above a title).
inline std::set<QString> textsLeftOver(const std::set<QString>& before, const std::set<QString>& after,
                                       const std::set<QString>& data = {}) {
    const auto holdsWord = [&](const QString& line) {
        if (data.contains(line)) return false;
        int run = 0;
        for (const QChar c : line) {
            run = (c.unicode() < 128 && c.isLetter()) ? run + 1 : 0;
            if (run >= 3) return true;
        }
        return false;
    };
    std::set<QString> left;
    for (const QString& text : after) {
        if (!before.contains(text) || data.contains(text)) continue;
        const QStringList lines = text.split(QLatin1Char('\n'));
        if (std::any_of(lines.begin(), lines.end(), holdsWord)) left.insert(text);
    }
    return left;
}

}  // namespace shelvora::testing
