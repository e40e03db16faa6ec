#include "features/dashboard/presentation/dashboard_overview.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

#include "core/localization/catalogue_entry_texts.h"
#include "core/localization/dashboard_overview_texts.h"
#include "core/printing/account_document/account_document_values.h"
#include "core/services/interfaces/dashboard_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "features/dashboard/domain/dashboard_overview_figures.h"
#include "features/dashboard/presentation/dashboard_overview_charts.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Figures = DashboardOverviewFigures;

const DashboardOverviewTexts& overviewTexts() {
    return dashboardOverviewTexts(LocalizationScope::current().language());
}
QString ovText(std::string_view text) { return LocalizationScope::text(text); }
QString ovFormat(std::string_view pattern, const std::vector<std::string>& values) {
    return QString::fromStdString(overviewText(pattern, values));
}
std::string ovLocale() { return LocalizationScope::current().localeName(); }

QLabel* ovLabel(const QString& text, TextRole role, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    AppTheme::setTextRole(label, role);
    label->setAlignment(readingSideAlignment());  // figures and library names follow the screen's side
    return label;
}

QFrame* ovPanel(const QString& title, const char* name, QWidget* parent, QVBoxLayout** inner) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    AppTheme::setCard(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    if (!title.isEmpty()) layout->addWidget(ovLabel(title, TextRole::TitleMedium, panel));
    *inner = layout;
    return panel;
}

// `counting`: the figure's tally is still being counted; the card says so instead of a number.
QWidget* ovMetric(const QString& title, std::int64_t figure, const QString& caption, QWidget* parent,
                  const QString& counting = QString()) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("dashboard-metric-") + title);
    AppTheme::setCard(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->addWidget(ovLabel(title, TextRole::BodyMedium, card));
    auto* number = ovLabel(counting.isEmpty() ? QString::fromStdString(overviewCompactNumber(figure, ovLocale())) : counting,
                           TextRole::HeadlineSmall, card);
    number->setObjectName(QStringLiteral("dashboard-metric-figure"));
    layout->addWidget(number);
    auto* under = ovLabel(caption, TextRole::LabelSmall, card);
    under->setObjectName(QStringLiteral("dashboard-metric-caption"));
    // A narrow tile wraps the caption (the circulation one lists four counts) rather than cut it.
    under->setMinimumWidth(1);
    under->setWordWrap(true);
    layout->addWidget(under);
    layout->addStretch(1);  // tiles of one row line up at the top when one caption wraps
    const QString decimal =
        counting.isEmpty() ? QString::fromStdString(overviewDecimalNumber(figure, ovLocale())) : counting;
    card->setToolTip(title + QStringLiteral(": ") + decimal + QLatin1Char('\n') + caption);
    card->setAccessibleName(title + QStringLiteral(": ") + decimal + QStringLiteral(". ") + caption);
    return card;
}

// Copies by material type or membership distribution: a ring of the first six entries with the
// section total in its centre and a legend, or the empty text; `counting` instead while its tally
// is still being counted.
QWidget* ovDistributionPanel(const QString& title, const char* name, const std::vector<Figures::Segment>& segments,
                             std::int64_t total, const std::vector<QColor>& colours, QWidget* parent,
                             QVBoxLayout** inner, const QString& counting) {
    auto* panel = ovPanel(title, name, parent, inner);
    if (!counting.isEmpty() || segments.empty() || total == 0) {
        (*inner)->addWidget(ovLabel(counting.isEmpty() ? ovText(overviewTexts().noActivity) : counting,
                                    TextRole::BodyMedium, panel));
        return panel;
    }
    auto* row = new QHBoxLayout;
    std::vector<std::int64_t> values;
    auto* legend = new QVBoxLayout;
    for (std::size_t i = 0; i < segments.size() && i < 6; ++i) {
        values.push_back(segments[i].value);
        auto* line = new QHBoxLayout;
        auto* dot = new QLabel(panel);
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;").arg(colours[i].name()));
        auto* label = ovLabel(QString::fromStdString(segments[i].label), TextRole::BodyMedium, panel);
        label->setMinimumWidth(1);
        line->addWidget(dot);
        line->addWidget(label, 1);
        line->addWidget(ovLabel(QString::fromStdString(overviewCompactNumber(segments[i].value, "en_US")),
                                TextRole::BodyMedium, panel));
        legend->addLayout(line);
    }
    row->addWidget(new OverviewRing(values, colours, QString::fromStdString(overviewCompactNumber(total, "en_US")), panel));
    row->addSpacing(16);
    row->addLayout(legend, 1);
    (*inner)->addLayout(row);
    return panel;
}

QColor ovSeverityColour(const std::string& severity) {
    if (severity == "critical") return QColor(0xDC, 0x26, 0x26);
    if (severity == "warning") return QColor(0xEA, 0x58, 0x0C);
    if (severity == "positive") return QColor(0x16, 0xA3, 0x4A);
    return QColor(0x25, 0x63, 0xEB);
}

}  // namespace

DashboardOverview::DashboardOverview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboard-overview"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    render();
}

void DashboardOverview::setSettings(DashboardOverviewSettings settings) {
    const DashboardOverviewSettings old = std::move(_settings);
    _settings = std::move(settings);
    if (_settings.ready && !old.ready) {
        load();
    } else if (_settings.ready && (old.organizationId != _settings.organizationId ||
                                   old.libraryId != _settings.libraryId || old.service != _settings.service)) {
        load();
    } else if (_settings.ready && old.refreshCounter != _settings.refreshCounter) {
        load(true);
    } else if (old.greetingName != _settings.greetingName || old.libraryName != _settings.libraryName) {
        render();
    }
}

void DashboardOverview::choosePeriod(const std::string& period) {
    if (period == _period) return;
    _period = period;
    load();
}

void DashboardOverview::load(bool refresh) {
    if (!_settings.ready || _settings.organizationId.empty()) return;
    if (refresh && _active) return;
    const std::uint64_t token = _requests.next();
    _active = true;
    _loading = true;
    _failed = false;
    render();
    if (refresh) {
        SupportLogger::action("DashboardOverview", "refreshOverview");
        fetchFresh(token, true);
        return;
    }
    auto service = _settings.service;
    runInBackground(
        this,
        [service, organization = _settings.organizationId, library = _settings.libraryId, period = _period] {
            if (!service) throw std::runtime_error("the dashboard service is not available");
            return service->getCachedOverview(organization, library, period);
        },
        [this, token](std::optional<Json> snapshot) {
            if (!_requests.isNewest(token)) return;
            if (snapshot) showOverview(std::move(*snapshot));
            fetchFresh(token, false);
        },
        // A snapshot that cannot be read is no reason to skip the fresh figures.
        [this, token](std::exception_ptr) {
            if (_requests.isNewest(token)) fetchFresh(token, false);
        });
}

void DashboardOverview::fetchFresh(std::uint64_t token, bool refresh) {
    auto service = _settings.service;
    runInBackground(
        this,
        [service, organization = _settings.organizationId, library = _settings.libraryId, period = _period] {
            if (!service) throw std::runtime_error("the dashboard service is not available");
            return service->getOverview(organization, library, period);
        },
        [this, token, refresh](Json overview) {
            if (!_requests.isNewest(token)) return;
            _loading = false;
            _active = false;
            showOverview(std::move(overview));
            if (refresh) SupportLogger::log("DashboardOverview: refresh succeeded");
        },
        [this, token, refresh](std::exception_ptr failure) { fail(token, refresh, failure); });
}

void DashboardOverview::fail(std::uint64_t token, bool refresh, const std::exception_ptr& failure) {
    SupportLogger::error("DashboardOverview", refresh ? "refreshOverview" : "loadOverview",
                         failureLogText(failure) + "; period=" + _period + "; libraryScoped=true");
    if (!_requests.isNewest(token)) return;
    _failed = true;
    _loading = false;
    _active = false;
    render();
}

void DashboardOverview::showOverview(Json overview) {
    _overview = std::move(overview);
    render();
}

int DashboardOverview::widthBand() const {
    const int w = contentsRect().width();
    return (w >= 900) + (w >= 880) + (w >= 720) + (w >= 600);
}

void DashboardOverview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (widthBand() != _band) render();
}

void DashboardOverview::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

void DashboardOverview::render() {
    const QString focused = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget()->objectName() : QString();
    if (_body) {
        // Out of the tree at once (a button of the old body may be emitting right now), deleted
        // when control returns to the event loop.
        _body->hide();
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    _band = widthBand();
    const int w = contentsRect().width();
    const auto& texts = overviewTexts();
    const Figures figures = Figures::read(_overview ? *_overview : Json());
    _body = new QWidget(this);
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Hero: greeting, period buttons and refresh.
    QVBoxLayout* heroLayout = nullptr;
    auto* hero = ovPanel({}, "dashboard-hero", _body, &heroLayout);
    auto* greeting = ovLabel(ovFormat(texts.greeting, {_settings.greetingName.toStdString()}), TextRole::TitleLarge, hero);
    greeting->setObjectName(QStringLiteral("dashboard-greeting"));
    greeting->setWordWrap(true);
    greeting->setMaximumHeight(greeting->fontMetrics().lineSpacing() * 2 + 4);
    auto* subtitle = ovLabel(_settings.libraryName + QStringLiteral(" · ") + ovText(overviewPeriodLabel(_period, texts)),
                             TextRole::BodyMedium, hero);
    subtitle->setObjectName(QStringLiteral("dashboard-subtitle"));
    auto* refresh = new QToolButton(hero);
    refresh->setObjectName(QStringLiteral("dashboard-refresh"));
    refresh->setEnabled(!_loading);
    refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refresh->setToolTip(ovText(_loading ? texts.loading : texts.refresh));
    refresh->setAccessibleName(refresh->toolTip());
    connect(refresh, &QToolButton::clicked, this, [this] { load(true); });
    auto* periods = new QWidget(hero);
    periods->setObjectName(QStringLiteral("dashboard-period-filter"));
    // The chosen period is a filled button; the others are the theme's text buttons with a hairline
    // border, so they read as choices rather than as four equal actions.
    periods->setStyleSheet(QStringLiteral("QPushButton[variant=\"text\"] { border: 1px solid %1; padding: 10px 22px; }"
                                          "QPushButton[variant=\"text\"]:focus { border-color: %2; }")
                               .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name(),
                                    QColor::fromRgba(AppColors::brandTeal).name()));
    auto* periodRow = new QHBoxLayout(periods);
    periodRow->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, std::string_view> choices[] = {
        {"daily", texts.today}, {"weekly", texts.thisWeek}, {"monthly", texts.thisMonth}, {"yearly", texts.thisYear}};
    for (const auto& [key, label] : choices) {
        auto* button = new QPushButton(ovText(label), periods);
        button->setObjectName(QStringLiteral("dashboard-period-") + QString::fromLatin1(key));
        button->setCheckable(true);
        button->setChecked(_period == key);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        AppTheme::setButtonVariant(button, _period == key ? ButtonVariant::Primary : ButtonVariant::Text);
        button->setAccessibleDescription(button->isChecked() ? QStringLiteral("selected") : QString());
        connect(button, &QPushButton::clicked, this, [this, period = std::string(key)] {
            if (period == _period) {
                render();  // keeps the current button checked
            } else {
                choosePeriod(period);
            }
        });
        periodRow->addWidget(button);
    }
    auto* greetingBlock = new QVBoxLayout;
    greetingBlock->addWidget(greeting);
    greetingBlock->addWidget(subtitle);
    if (w - 40 >= 900) {
        auto* line = new QHBoxLayout;
        line->addLayout(greetingBlock, 1);
        line->addWidget(periods);
        line->addWidget(refresh);
        heroLayout->addLayout(line);
    } else {
        auto* line = new QHBoxLayout;
        line->addLayout(greetingBlock, 1);
        line->addWidget(refresh, 0, Qt::AlignTop);
        heroLayout->addLayout(line);
        periodRow->addStretch(1);
        heroLayout->addWidget(periods);
    }
    column->addWidget(hero);

    if (_failed) {
        QVBoxLayout* errorLayout = nullptr;
        auto* error = ovPanel({}, "dashboard-error", _body, &errorLayout);
        auto* line = new QHBoxLayout;
        line->addWidget(ovLabel(ovText(texts.loadFailed), TextRole::BodyMedium, error), 1);
        auto* retry = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), ovText(texts.retry), error);
        retry->setObjectName(QStringLiteral("dashboard-retry"));
        AppTheme::setButtonVariant(retry, ButtonVariant::Secondary);
        retry->setEnabled(!_loading);
        connect(retry, &QPushButton::clicked, this, [this] { load(true); });
        line->addWidget(retry);
        errorLayout->addLayout(line);
        column->addWidget(error);
    }

    auto* content = new QWidget(_body);
    content->setObjectName(QStringLiteral("dashboard-overview-content"));
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(16);

    // Key figures.
    const int perRow = w >= 880 ? 4 : w >= 600 ? 2 : 1;
    auto* cards = new QGridLayout;
    cards->setSpacing(12);
    // A counting figure reads "Counting…"; `otherwise` is what shows when it is not counting.
    const auto countingText = [&](std::string_view figure, const QString& otherwise) {
        return figures.isCounting(figure) ? ovText(texts.counting) : otherwise;
    };
    QWidget* metrics[] = {
        ovMetric(ovText(texts.totalItems), figures.totalItems,
                 countingText("kpis.itemsAdded", ovFormat(texts.itemsAddedCaption, {std::to_string(figures.itemsAdded)})),
                 content, countingText("kpis.totalItems", QString())),
        ovMetric(ovText(texts.totalMembers), figures.membersTotal,
                 countingText("kpis.activeMembers",
                              ovFormat(texts.activeMembersCaption, {std::to_string(figures.membersActive)})),
                 content, countingText("kpis.totalMembers", QString())),
        ovMetric(ovText(texts.circulated), figures.circulated,
                 countingText("kpis.issues", QString::fromStdString(overviewCirculatedCaption(figures, texts))), content,
                 countingText("kpis.circulated", QString())),
        ovMetric(ovText(texts.currentlyBorrowed), figures.currentlyBorrowed,
                 ovFormat(texts.overdueCaption, {std::to_string(figures.overdue)}), content),
    };
    for (int i = 0; i < 4; ++i) cards->addWidget(metrics[i], i / perRow, i % perRow);
    for (int c = 0; c < perRow; ++c) cards->setColumnStretch(c, 1);
    contentColumn->addLayout(cards);

    // Collection and membership.
    static const std::vector<QColor> kCollectionColours{QColor(0x12B8A6), QColor(0x3578E5), QColor(0x7C4DFF),
                                                        QColor(0xF59E0B), QColor(0xEC4899), QColor(0x64748B)};
    static const std::vector<QColor> kMembershipColours{QColor(0x3578E5), QColor(0x7C4DFF), QColor(0x12B8A6),
                                                        QColor(0xF59E0B), QColor(0xEC4899), QColor(0x64748B)};
    QVBoxLayout* inner = nullptr;
    // A built-in material type has no stored name, so the store labels it by its key ("book"):
    // show the type's name in the interface language instead.
    std::vector<Figures::Segment> materialSegments = figures.segments;
    for (auto& segment : materialSegments) {
        if (segment.label != segment.key) continue;
        if (const auto name = builtInMaterialTypeName(segment.key, LocalizationScope::current().language())) {
            segment.label = std::string(*name);
        }
    }
    auto* collection = ovDistributionPanel(ovText(texts.copiesByMaterialType), "dashboard-collection", materialSegments,
                                           figures.collectionTotal, kCollectionColours, content, &inner,
                                           countingText("collection.segments", QString()));
    // Members on no plan are counted under the store's "Unassigned": named in the interface language.
    std::vector<Figures::Segment> planSegments = figures.distribution;
    for (auto& segment : planSegments) {
        if (segment.key.empty() && segment.label == "Unassigned") segment.label = std::string(texts.noPlan);
    }
    auto* membership = ovDistributionPanel(ovText(texts.membershipDistribution), "dashboard-membership",
                                           planSegments, figures.membersTotal, kMembershipColours, content, &inner,
                                           countingText("membership.distribution", QString()));
    auto* small = new QHBoxLayout;
    const std::tuple<std::string_view, std::int64_t, std::string_view> memberFigures[] = {
        {texts.activeMembers, figures.membersActive, "membership.active"},
        {texts.expired, figures.membersExpired, "membership.expired"},
        {texts.inactive, figures.membersInactive, "membership.inactive"}};
    for (const auto& [label, value, figure] : memberFigures) {
        auto* cell = new QVBoxLayout;
        cell->addWidget(ovLabel(countingText(figure, QString::fromStdString(overviewCompactNumber(value, "en_US"))),
                                TextRole::TitleMedium, membership));
        cell->addWidget(ovLabel(ovText(label), TextRole::LabelSmall, membership));
        small->addLayout(cell);
    }
    inner->addLayout(small);
    auto* panels = new QGridLayout;
    panels->setSpacing(12);
    panels->addWidget(collection, 0, 0);
    panels->addWidget(membership, w >= 720 ? 0 : 1, w >= 720 ? 1 : 0);
    contentColumn->addLayout(panels);

    // Needs attention.
    auto* insights = ovPanel(ovText(texts.needsAttention), "dashboard-insights", content, &inner);
    if (figures.insights.empty()) inner->addWidget(ovLabel(ovText(texts.nothingNeedsAttention), TextRole::BodyMedium, insights));
    for (const auto& insight : figures.insights) {
        auto* row = new QPushButton(QString::fromStdString(overviewInsightLabel(insight, texts)), insights);
        row->setObjectName(QStringLiteral("dashboard-insight-") + QString::fromStdString(insight.key));
        AppTheme::setButtonVariant(row, ButtonVariant::Text);
        const QColor colour = ovSeverityColour(insight.severity);
        row->setStyleSheet(QStringLiteral("text-align:left;color:%1;").arg(colour.name()));
        row->setIcon(style()->standardIcon(layoutDirection() == Qt::RightToLeft ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight));
        row->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
        connect(row, &QPushButton::clicked, this, [this, key = insight.key] {
            if (_settings.onInsight) _settings.onInsight(key);
        });
        inner->addWidget(row);
    }
    contentColumn->addWidget(insights);

    // Circulation trend and accounts.
    auto* trend = ovPanel(ovText(texts.circulationTrend), "dashboard-circulation-trend", content, &inner);
    const QStringList seriesNames{ovText(texts.issues), ovText(texts.returns), ovText(texts.renewals), ovText(texts.reservations)};
    auto* legend = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* key = ovLabel(QStringLiteral("● ") + seriesNames[i], TextRole::LabelSmall, trend);
        key->setStyleSheet(QStringLiteral("color:%1;").arg(OverviewTrendChart::seriesColours()[static_cast<std::size_t>(i)].name()));
        legend->addWidget(key);
    }
    legend->addStretch(1);
    inner->addLayout(legend);
    if (figures.isCounting("circulation.series") || figures.series.empty()) {
        inner->addWidget(ovLabel(countingText("circulation.series", ovText(texts.noActivity)), TextRole::BodyMedium, trend));
    } else {
        auto* chart = new OverviewTrendChart(figures.series, _period == "daily", trend);
        QStringList announcements;
        for (std::size_t i = 0; i < figures.series.size(); ++i) announcements << chart->bucketAnnouncement(i, seriesNames);
        chart->setAccessibleName(ovText(texts.circulationTrend));
        chart->setAccessibleDescription(announcements.join(QStringLiteral("; ")));
        inner->addWidget(chart);
    }
    auto* lower = new QGridLayout;
    lower->setSpacing(12);
    lower->addWidget(trend, 0, 0);
    if (figures.accountsEnabled) {
        auto* accounts = ovPanel(ovText(texts.accountsManager), "dashboard-accounts-summary", content, &inner);
        const std::tuple<const char*, std::string_view, std::int64_t, QColor> tiles[] = {
            {"collected", texts.collected, figures.collectedMinor, QColor(0x16, 0xA3, 0x4A)},
            {"expenses", texts.expenses, figures.expenseMinor, QColor(0xDC, 0x26, 0x26)},
            {"outstanding", texts.outstanding, figures.outstandingMinor, QColor(0xD9, 0x77, 0x06)}};
        for (const auto& [key, label, minor, colour] : tiles) {
            auto* tile = new QFrame(accounts);
            tile->setObjectName(QStringLiteral("dashboard-account-") + QString::fromLatin1(key));
            auto* tileLayout = new QVBoxLayout(tile);
            tileLayout->setContentsMargins(0, 4, 0, 4);
            tileLayout->addWidget(ovLabel(ovText(label), TextRole::LabelSmall, tile));
            auto* amount = ovLabel(QString::fromStdString(account_document::formatMinor(Json(minor), figures.currencyCode, "en_US")),
                                   TextRole::TitleMedium, tile);
            amount->setObjectName(QStringLiteral("dashboard-account-amount"));
            amount->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
            tileLayout->addWidget(amount);
            inner->addWidget(tile);
        }
        if (w >= 900) {
            lower->addWidget(accounts, 0, 1);
            lower->setColumnStretch(0, 2);
            lower->setColumnStretch(1, 1);
        } else {
            lower->addWidget(accounts, 1, 0);
        }
    }
    contentColumn->addLayout(lower);
    contentColumn->addStretch(1);

    // First load without figures: the block is dimmed and takes no input.
    const bool dimmed = _loading && !_overview;
    if (dimmed) {
        auto* effect = new QGraphicsOpacityEffect(content);
        effect->setOpacity(0.52);
        content->setGraphicsEffect(effect);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        content->setAccessibleName(ovText(texts.loading));
    }
    column->addWidget(content, 1);
    _column->addWidget(_body);
    if (!focused.isEmpty()) {
        if (auto* again = _body->findChild<QWidget*>(focused)) again->setFocus();
    }
}

}  // namespace shelvora
