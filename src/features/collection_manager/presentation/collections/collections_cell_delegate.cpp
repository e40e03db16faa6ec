#include "features/collection_manager/presentation/collections/collections_cell_delegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/table_icons.h"
#include "features/collection_manager/domain/collection_table_text.h"
#include "features/collection_manager/presentation/collections/collections_table_model.h"

namespace shelvora {

namespace {

constexpr int kCollectionCellPadding = 10;
constexpr int kCollectionCellMaxLines = 3;
// Covers kept per table; past it the oldest answers are dropped and fetched again when shown.
constexpr int kCollectionCoverCacheLimit = 400;

QString collectionCellRun(const QString& text, bool highlighted) {
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    if (!highlighted) return escaped;
    return QStringLiteral("<span style=\"background-color:#FDE68A;color:#0F172A;font-weight:900\">") + escaped +
           QStringLiteral("</span>");
}

bool collectionColumnCentred(const QModelIndex& index) {
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    return alignment.isValid() && (alignment.value<Qt::Alignment>() & Qt::AlignHCenter);
}

}  // namespace

CollectionsCellDelegate::CollectionsCellDelegate(const CollectionsTableModel* model, QWidget* view)
    : QStyledItemDelegate(view), _model(model), _view(view) {}

QString CollectionsCellDelegate::highlightedHtml(const QString& text, const QString& searchText, bool ellipsis,
                                                 bool highlightEllipsis) {
    QString html;
    for (const auto& run : collectionHighlightRuns(text.toStdString(), searchText.toStdString())) {
        html += collectionCellRun(QString::fromStdString(run.text), run.highlighted);
    }
    if (ellipsis) html += collectionCellRun(QStringLiteral("..."), highlightEllipsis);
    return html;
}

void CollectionsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CollectionTableColumn* column = _model->columnAt(index.column());
    const auto& rows = _model->contents().rows;
    if (index.column() == 0 && index.row() >= 0 && index.row() < static_cast<int>(rows.size())) {
        paintSelectionBox(painter, option, index);
        return;
    }
    if (!column || index.row() < 0 || index.row() >= static_cast<int>(rows.size())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const SessionCollectionRow& row = rows[static_cast<std::size_t>(index.row())];
    const QString search = QString::fromStdString(_model->contents().searchText);
    // The view hands over no index in the option; the text reads its column's alignment from it.
    QStyleOptionViewItem cell(option);
    cell.index = index;
    if (column->key == "title") {
        paintCover(painter, option.rect, index);
    } else if (column->key == "copies") {
        paintCopies(painter, option.rect, row.copies);
    } else if (column->key == "actions") {
        paintActions(painter, option);
    } else if (column->key == "identifiers") {
        paintText(painter, cell, _model->cellText(row, *column), search, false, false, 700);
    } else {
        const auto parts = collectionTableTextParts(_model->cellText(row, *column).toStdString(), search.toStdString());
        paintText(painter, cell, QString::fromStdString(parts.displayText), search, parts.expandable,
                  parts.queryInFullText, 600);
    }
}

const CollectionsCellDelegate::Cover& CollectionsCellDelegate::coverFor(const QString& address) const {
    const auto found = _covers.constFind(address);
    if (found != _covers.constEnd()) return *found;
    if (_covers.size() >= kCollectionCoverCacheLimit) _covers.clear();
    _covers.insert(address, Cover{});
    QPointer<QWidget> view = _view;
    auto* self = const_cast<CollectionsCellDelegate*>(this);
    CoverPreviewFrame::loadPicture(self, address, [self, view, address](QPixmap picture) {
        Cover cover;
        cover.shown = picture.isNull() ? CoverPreviewFrame::Shown::Error : CoverPreviewFrame::Shown::Picture;
        // Kept at twice the drawn size, enough for a high-density screen.
        if (!picture.isNull()) {
            cover.picture = picture.scaled(kCoverWidth * 2, kCoverHeight * 2, Qt::KeepAspectRatioByExpanding,
                                           Qt::SmoothTransformation);
        }
        self->_covers.insert(address, std::move(cover));
        if (view) view->update();
    });
    return *_covers.constFind(address);
}

CoverPreviewFrame::Shown CollectionsCellDelegate::coverShown(const QString& address) const {
    const auto found = _covers.constFind(address);
    return found == _covers.constEnd() ? CoverPreviewFrame::Shown::Placeholder : found->shown;
}

void CollectionsCellDelegate::paintSelectionBox(QPainter* painter, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
    // Centred in its cell, under the select-all box of the heading.
    QStyleOptionViewItem box(cell);
    box.rect = QRect(QPoint(0, 0), style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, cell.widget).size());
    box.rect.moveCenter(option.rect.center());
    box.state &= ~QStyle::State_HasFocus;
    box.state |= cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    if (_model->contents().selectionLocked) box.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, cell.widget);
}

void CollectionsCellDelegate::paintCover(QPainter* painter, const QRect& cell, const QModelIndex& index) const {
    const SessionCollectionRow& row = _model->contents().rows[static_cast<std::size_t>(index.row())];
    const QRect box(cell.x() + (cell.width() - kCoverWidth) / 2, cell.y() + (cell.height() - kCoverHeight) / 2, kCoverWidth,
                    kCoverHeight);
    const QString address = QString::fromStdString(row.imageUrl).trimmed();
    // The placeholder is the row's built-in material type, else the book's.
    bool known = false;
    for (const auto& type : builtInCollectionMaterialTypes()) known = known || type.key == row.typeKey;
    const QString materialKey = QString::fromStdString(known ? row.typeKey : std::string("book"));
    if (address.isEmpty()) {
        CoverPreviewFrame::paintCover(*painter, box, CoverPreviewFrame::Shown::Placeholder, {}, materialKey, {}, 8);
        return;
    }
    const Cover& cover = coverFor(address);
    CoverPreviewFrame::paintCover(*painter, box, cover.shown, cover.picture, materialKey, {}, 8);
}

void CollectionsCellDelegate::paintText(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
                                        const QString& search, bool ellipsis, bool highlightEllipsis, int weight) const {
    const QRect area = option.rect.adjusted(kCollectionCellPadding, 6, -kCollectionCellPadding, -6);
    if (area.width() <= 0 || area.height() <= 0) return;
    QTextDocument document;
    QFont font = option.font;
    font.setWeight(static_cast<QFont::Weight>(weight));
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption textOption;
    const bool centred = collectionColumnCentred(option.index);
    textOption.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeading);
    textOption.setTextDirection(option.direction);
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(textOption);
    document.setTextWidth(area.width());
    const int lineHeight = QFontMetrics(font).lineSpacing();
    const int maxHeight = lineHeight * kCollectionCellMaxLines;
    // Markup brings blocks of its own, which keep the default alignment: a centred column's
    // text is set on every block.
    QTextBlockFormat blockAlignment;
    blockAlignment.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeading);
    const auto fits = [&](const QString& html) {
        document.setHtml(html);
        QTextCursor whole(&document);
        whole.select(QTextCursor::Document);
        whole.mergeBlockFormat(blockAlignment);
        return document.size().height() <= maxHeight + 1;
    };
    if (!fits(highlightedHtml(text, search, ellipsis, highlightEllipsis))) {
        // The longest start of the text that fits with its "..." (a match cut off lights the dots).
        int low = 0;
        int high = static_cast<int>(text.size());
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (fits(highlightedHtml(text.left(middle).trimmed(), search, true, highlightEllipsis))) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        const QString shown = text.left(low).trimmed();
        const bool matchCut = !search.trimmed().isEmpty() && text.contains(search.trimmed(), Qt::CaseInsensitive) &&
                              !shown.contains(search.trimmed(), Qt::CaseInsensitive);
        fits(highlightedHtml(shown, search, true, highlightEllipsis || matchCut));
    }
    // Centred on the row.
    const int shownHeight = std::min({static_cast<int>(document.size().height()), maxHeight, area.height()});
    painter->save();
    painter->translate(area.x(), area.y() + (area.height() - shownHeight) / 2);
    const QRect clip(0, 0, area.width(), shownHeight);
    painter->setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    context.palette.setColor(QPalette::Text, option.palette.color(QPalette::Text));
    context.clip = clip;
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

void CollectionsCellDelegate::paintCopies(QPainter* painter, const QRect& cell, int copies) const {
    const QString label = QString::number(copies);
    QFont font = painter->font();
    font.setWeight(QFont::Bold);
    const int width = std::max(44, QFontMetrics(font).horizontalAdvance(label) + 36);
    const QRect chip(cell.x() + (cell.width() - width) / 2, cell.y() + (cell.height() - 30) / 2, width, 30);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(0xFF14B8A6));
    painter->drawRoundedRect(chip, 15, 15);
    const QPixmap icon = ControlIcons::copy(14, Qt::white);
    const int iconSize = 14;
    const int textWidth = QFontMetrics(font).horizontalAdvance(label);
    const int start = chip.x() + (chip.width() - iconSize - 6 - textWidth) / 2;
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(QRect(start, chip.y(), textWidth, chip.height()), Qt::AlignCenter, label);
    painter->drawPixmap(start + textWidth + 6, chip.y() + (chip.height() - iconSize) / 2, icon);
    painter->restore();
}

void CollectionsCellDelegate::paintActions(QPainter* painter, const QStyleOptionViewItem& option) const {
    const QRect button(option.rect.x() + (option.rect.width() - 34) / 2, option.rect.y() + (option.rect.height() - 34) / 2, 34,
                       34);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor border = option.palette.color(QPalette::Mid);
    border.setAlphaF(0.6);
    painter->setPen(border);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(button.adjusted(0, 0, -1, -1), 10, 10);
    const QPixmap icon = TableIcons::moreVertical(18, option.palette.color(QPalette::Text));
    painter->drawPixmap(button.x() + 8, button.y() + 8, icon);
    painter->restore();
}

}  // namespace shelvora

#include "moc_collections_cell_delegate.cpp"
