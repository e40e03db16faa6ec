#include "features/collection_manager/presentation/collections/collections_grid_card.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {

namespace {

QString gridCardText(std::string_view text) { return LocalizationScope::text(text); }

// `text` in at most `lines` lines of `width`, the last one cut with an ellipsis when it runs on.
QString gridCardElidedLines(const QString& text, const QFont& font, int width, int lines) {
    if (width <= 0) return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString shown;
    for (int line = 0; line < lines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid()) break;
        textLine.setLineWidth(width);
        const QString piece = text.mid(textLine.textStart(), textLine.textLength());
        if (line == lines - 1 && textLine.textStart() + textLine.textLength() < text.size()) {
            shown += elidedInReadingOrder(QFontMetrics(font), text.mid(textLine.textStart()), width);
            break;
        }
        shown += piece.trimmed() + QLatin1Char('\n');
    }
    if (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    layout.endLayout();
    return shown;
}

}  // namespace

CollectionsGridCard::CollectionsGridCard(const SessionCollectionRow& row, Callbacks callbacks, QWidget* parent)
    : QFrame(parent), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("collections-grid-card"));
    setFixedHeight(kHeight);
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const auto& texts = collectionsPageTexts(LocalizationScope::current());
    const QString title = row.title.empty() ? gridCardText(texts.untitledItem) : QString::fromStdString(row.title);
    const std::string author = collectionRowAuthor(row);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 12);
    column->setSpacing(6);

    // Upper part: the cover centred on a light panel; the selection box and the actions over its
    // top corners (placed in resizeEvent).
    _upper = new QWidget(this);
    _upper->setObjectName(QStringLiteral("collections-grid-card-cover-panel"));
    _upper->setAttribute(Qt::WA_StyledBackground);
    _upper->setStyleSheet(QStringLiteral("QWidget#collections-grid-card-cover-panel{background:rgba(100,116,139,0.10);"
                                         "border-top-left-radius:17px;border-top-right-radius:17px}"));
    auto* upperLayout = new QHBoxLayout(_upper);
    upperLayout->setContentsMargins(8, 6, 8, 6);
    _cover = new QLabel(_upper);
    _cover->setObjectName(QStringLiteral("collections-grid-card-cover"));
    _cover->setFixedSize(kCoverWidth, kCoverHeight);
    _cover->setAccessibleName(gridCardText(texts.viewImage) + QStringLiteral(": ") + title);
    _cover->setToolTip(title);
    upperLayout->addWidget(_cover, 0, Qt::AlignCenter);
    _check = new QCheckBox(_upper);
    _check->setObjectName(QStringLiteral("collections-grid-card-check"));
    _check->setAccessibleName(gridCardText(texts.selectRow) + QStringLiteral(": ") + title);
    _check->setStyleSheet(QStringLiteral("QCheckBox::indicator{width:18px;height:18px;border-radius:9px}"));
    connect(_check, &QCheckBox::toggled, this, [this](bool checked) {
        restyle(checked);
        if (!_filling && _callbacks.selectionChanged) _callbacks.selectionChanged(checked);
    });
    TableActionMenu::Options menuOptions;
    menuOptions.tooltip = gridCardText(texts.columnActions);
    _menu = new TableActionMenu(_callbacks.actions ? _callbacks.actions() : TableActionItems{}, menuOptions, _upper);
    _menu->setObjectName(QStringLiteral("collections-grid-card-actions"));
    column->addWidget(_upper, 1);

    // Lower part: title, author, copies and "View details".
    auto* lower = new QVBoxLayout;
    lower->setContentsMargins(12, 4, 12, 0);
    lower->setSpacing(3);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("collections-grid-card-title"));
    _title->setFont(AppTheme::textFont(15, QFont::Black));
    _title->setProperty("fullText", title);
    _title->setMinimumWidth(1);
    _title->setFixedHeight(QFontMetrics(_title->font()).lineSpacing() * 2 + 2);
    _title->setAlignment(readingSideAlignment(Qt::AlignTop));
    _title->setToolTip(title);
    _author = new QLabel(this);
    _author->setObjectName(QStringLiteral("collections-grid-card-author"));
    _author->setMinimumWidth(1);
    _author->setAlignment(readingSideAlignment());
    _author->setProperty("fullText", author.empty() ? gridCardText(texts.authorNotAvailable) : QString::fromStdString(author));
    _author->setStyleSheet(QStringLiteral("QLabel{color:palette(placeholder-text)}"));
    _copies = new QPushButton(QString::number(row.copies) + gridCardText(texts.copiesSuffix), this);
    _copies->setObjectName(QStringLiteral("collections-grid-card-copies"));
    _copies->setToolTip(gridCardText(texts.addCopy));
    AppTheme::setButtonVariant(_copies, ButtonVariant::Text);
    _copies->setFixedHeight(28);
    connect(_copies, &QPushButton::clicked, this, [this] {
        if (_callbacks.action) _callbacks.action(CollectionRowAction::addCopy);
    });
    _details = new QPushButton(gridCardText(texts.viewDetails), this);
    _details->setObjectName(QStringLiteral("collections-grid-card-details"));
    _details->setStyleSheet(QStringLiteral("QPushButton{color:#14B8A6;border:1px solid #14B8A6;background:transparent;"
                                           "border-radius:12px;min-height:36px;padding:0 12px;font-weight:700}"
                                           "QPushButton:hover{background:rgba(20,184,166,0.08)}"));
    connect(_details, &QPushButton::clicked, this, [this] {
        if (_callbacks.action) _callbacks.action(CollectionRowAction::view360);
    });
    lower->addWidget(_title);
    lower->addWidget(_author);
    lower->addWidget(_copies, 0, Qt::AlignLeading);
    lower->addWidget(_details);
    column->addLayout(lower);
    restyle(false);
}

void CollectionsGridCard::setSelection(bool selected, bool locked) {
    _filling = true;
    _check->setChecked(selected);
    _check->setEnabled(!locked);
    _filling = false;
    restyle(selected);
}

void CollectionsGridCard::setCover(const QPixmap& cover) { _cover->setPixmap(cover); }

void CollectionsGridCard::restyle(bool selected) {
    const bool dark = AppTheme::isDarkActive();
    const QColor border = selected ? QColor::fromRgba(AppColors::brandTeal)
                                   : AppColors::withOpacity(AppColors::forTheme(dark).border, 0.6);
    setStyleSheet(QStringLiteral("QFrame#collections-grid-card{border:%1px solid %2;border-radius:18px;background:palette(base)}")
                      .arg(selected ? 2 : 1)
                      .arg(border.name(QColor::HexArgb)));
}

void CollectionsGridCard::placeCorners() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QSize check = _check->sizeHint();
    const QSize menu = _menu->sizeHint();
    const int width = _upper->width();
    _check->setGeometry(rtl ? width - 8 - check.width() : 8, 8, check.width(), check.height());
    _menu->setGeometry(rtl ? 8 : width - 8 - menu.width(), 8, menu.width(), menu.height());
    _check->raise();
    _menu->raise();
}

void CollectionsGridCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const int textWidth = std::max(1, width() - 26);
    _title->setText(gridCardElidedLines(_title->property("fullText").toString(), _title->font(), textWidth, 2));
    _author->setText(elidedInReadingOrder(QFontMetrics(_author->font()), _author->property("fullText").toString(), textWidth));
    placeCorners();
}

void CollectionsGridCard::contextMenuEvent(QContextMenuEvent* event) {
    if (_callbacks.actions) TableActionMenu::showAt(this, event->globalPos(), _callbacks.actions());
}

}  // namespace shelvora

#include "moc_collections_grid_card.cpp"
