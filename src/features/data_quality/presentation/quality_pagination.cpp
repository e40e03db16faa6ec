#include "features/data_quality/presentation/quality_pagination.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/localization/data_quality_texts.h"
#include "core/localization/plural_forms.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/data_quality/domain/quality_page_rules.h"

namespace shelvora {
namespace {

const DataQualityTexts& qualityPagerTexts() { return dataQualityTexts(LocalizationScope::current().language()); }

}  // namespace

QualityPagination::QualityPagination(bool compact, std::function<void(long long)> onPage, QWidget* parent)
    : QWidget(parent), _compact(compact), _onPage(std::move(onPage)) {
    setObjectName(QStringLiteral("quality-pagination"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    _count = new QLabel(this);
    AppTheme::setTextRole(_count, TextRole::BodyMedium);
    _previous = new QToolButton(this);
    _previous->setObjectName(QStringLiteral("quality-previous"));
    _pageText = new QLabel(this);
    _next = new QToolButton(this);
    _next->setObjectName(QStringLiteral("quality-next"));
    for (QToolButton* button : {_previous, _next}) {
        button->setAutoRaise(true);
        button->setFixedSize(32, 32);
        button->setCursor(Qt::PointingHandCursor);
    }
    row->addWidget(_count);
    row->addSpacing(8);
    row->addWidget(_previous);
    row->addWidget(_pageText);
    row->addWidget(_next);
    connect(_previous, &QToolButton::clicked, this, [this] {
        if (QualityPager::previousEnabled(_page, _loading) && _onPage) _onPage(_page - 1);
    });
    connect(_next, &QToolButton::clicked, this, [this] {
        if (QualityPager::nextEnabled(_page, _total, _loading) && _onPage) _onPage(_page + 1);
    });
    refresh();
}

void QualityPagination::setState(long long page, long long total, bool loading) {
    _page = page;
    _total = total;
    _loading = loading;
    refresh();
}

void QualityPagination::refresh() {
    const auto& t = qualityPagerTexts();
    _count->setText(_compact ? LocalizationScope::text(t.recordsCount).arg(_total)
                             : QString::fromStdString(
                                   pluralText(LocalizationScope::current().language(), t.findingsCount, _total)));
    _pageText->setText(QStringLiteral("%1 / %2").arg(_page).arg(QualityPager::pages(_total)));
    // The arrows follow the reading direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _previous->setArrowType(rtl ? Qt::RightArrow : Qt::LeftArrow);
    _next->setArrowType(rtl ? Qt::LeftArrow : Qt::RightArrow);
    _previous->setToolTip(LocalizationScope::text(t.previous));
    _previous->setAccessibleName(_previous->toolTip());
    _next->setToolTip(LocalizationScope::text(t.next));
    _next->setAccessibleName(_next->toolTip());
    _previous->setEnabled(QualityPager::previousEnabled(_page, _loading));
    _next->setEnabled(QualityPager::nextEnabled(_page, _total, _loading));
}

void QualityPagination::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) refresh();
}

}  // namespace shelvora

#include "moc_quality_pagination.cpp"
