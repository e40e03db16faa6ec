#pragma once

#include <QRect>
#include <QSize>
#include <QString>

namespace shelvora {

// Where a select field's menu goes inside the window's overlay (all in overlay coordinates).
struct SelectMenuPlacement {
    int left = 0;
    int width = 0;
    int maxHeight = 0;
    bool upward = false;
    // Opening downwards the menu's top is `edge`; opening upwards its bottom is `edge`.
    int edge = 0;

    // The menu's box for a content height (limited to maxHeight).
    QRect rectFor(int contentHeight) const;
};

// The field's width (at most the overlay less 24), kept 12 inside both sides; upwards only when
// below has under 180, above has more than below and more than 160; height the room less 6,
// between 120 and 280; 6 away from the field.
SelectMenuPlacement placeSelectMenu(const QRect& field, const QSize& overlay);

// The menu's search: the query trimmed and lower-cased is looked for in the item's label, value
// text and extra words; a query holding digits also matches by its digits and dashes alone, so a
// number typed with blanks or brackets finds the same digits written with other separators.
class SelectSearch {
public:
    explicit SelectSearch(const QString& query);

    bool isEmpty() const { return _text.isEmpty(); }
    // `itemText` and `itemDigits` come from searchTextOf and digitsOf, prepared once per item.
    bool matches(const QString& itemText, const QString& itemDigits) const;

    // Lower-cased label, blank, value text, blank, extra words.
    static QString searchTextOf(const QString& label, const QString& valueText, const QString& extra);
    // Only the digits 0-9 and "-".
    static QString digitsOf(const QString& text);

private:
    QString _text;
    QString _digits;
};

}  // namespace shelvora
