#include "features/members/presentation/member_match_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

#include "core/widgets/reading_elision.h"

namespace shelvora {

QVector<QPair<int, int>> memberMatchRanges(const QString& text, const QString& search) {
    QVector<QPair<int, int>> ranges;
    const QString needle = search.trimmed();
    if (needle.isEmpty()) return ranges;
    // Compared in place, so the positions are those of the text shown even where a lower-case
    // form would change the length.
    for (int at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(needle, at + static_cast<int>(needle.size()), Qt::CaseInsensitive)) {
        ranges.append({at, static_cast<int>(needle.size())});
    }
    return ranges;
}

QString memberHighlightedHtml(const QString& text, const QString& search) {
    QString html;
    int at = 0;
    for (const auto& [start, length] : memberMatchRanges(text, search)) {
        html += text.mid(at, start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"background:#fef08a;color:#1f2937;font-weight:900\">") +
                text.mid(start, length).toHtmlEscaped() + QStringLiteral("</span>");
        at = start + length;
    }
    return html + text.mid(at).toHtmlEscaped();
}

MemberMatchDelegate::MemberMatchDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void MemberMatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QString text = index.data(Qt::DisplayRole).toString();
    const auto ranges = memberMatchRanges(text, _search);
    if (ranges.isEmpty() || (_highlights && !_highlights(index))) {
        // Cut here, in the text's own reading order: the style's own cut would put the ellipsis
        // of an English name at the start of the line on an Arabic screen.
        QStyleOptionViewItem plain(option);
        initStyleOption(&plain, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &plain, widget).width() - 2 * margin;
        if (!plain.text.contains(QLatin1Char('\n')) && room > 0) {
            plain.text = elidedInReadingOrder(QFontMetrics(plain.font), plain.text, room);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(4, 0, -4, 0);

    text.replace(QLatin1Char('\n'), QChar::LineSeparator);  // same length: the ranges still hold
    QTextLayout layout(text, item.font);
    QList<QTextLayout::FormatRange> formats;
    for (const auto& [start, length] : ranges) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = length;
        range.format.setBackground(QColor(0xfe, 0xf0, 0x8a));
        range.format.setForeground(QColor(0x1f, 0x29, 0x37));
        range.format.setFontWeight(QFont::Black);
        formats.append(range);
    }
    layout.setFormats(formats);
    QTextOption textOption;
    textOption.setTextDirection(item.direction);
    textOption.setAlignment(QStyle::visualAlignment(item.direction, Qt::AlignLeft));
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    painter->save();
    painter->setClipRect(area);
    painter->setPen(item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(area.left(), area.top() + std::max<qreal>(0, (area.height() - height) / 2)));
    painter->restore();
}

}  // namespace shelvora

#include "moc_member_match_delegate.cpp"
