#include "features/accounts_manager/presentation/accounts_manager_page_widgets.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/accounts_desk_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/currency_text.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/section_refresh.h"
#include "core/widgets/table_icons.h"
#include "features/accounts_manager/domain/accounts_desk_rules.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace desk = accounts_desk;

QString widgetColourCss(const QColor& colour, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

QString widgetText(const std::string& text) { return QString::fromStdString(text); }
QString widgetText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void clearWidgetLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        if (QLayout* inner = item->layout()) clearWidgetLayout(inner);
        delete item;
    }
}

QFrame* summaryCard(QWidget* parent, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid palette(mid);border-radius:14px;background:palette(base);}")
                             .arg(QString::fromLatin1(name)));
    return frame;
}

constexpr QRgb kHeaderAccent = 0x0F766E;
const QRgb kSummaryMetricColours[] = {0x2E7D32, 0xE65100, 0x1565C0, 0x6A1B9A};

}  // namespace

AccountStatusBadge::AccountStatusBadge(const QString& label, const QColor& colour, const QString& rawValue, QWidget* parent)
    : QLabel(label, parent) {
    setObjectName(QStringLiteral("account-status-") + rawValue);
    setAccessibleName(label);
    setAlignment(Qt::AlignCenter);
    setMinimumHeight(28);
    setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %3;border-radius:14px;"
                                 "padding:2px 12px;font-weight:800;font-size:12px;}")
                      .arg(colour.name(), widgetColourCss(colour, 0.10), widgetColourCss(colour, 0.28)));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

AmountCurrencyPrefix::AmountCurrencyPrefix(const QString& currencyCode, const QString& locale, QWidget* parent)
    : QLabel(widgetText(currencySymbol(currencyCode.toStdString(), locale.toStdString())), parent) {
    setObjectName(QStringLiteral("account-amount-currency"));
    setToolTip(currencyCode);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(12, 0, 8, 0);
}

AccountsPageHeader::AccountsPageHeader(Options options, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("accounts-page-header"));
    setStyleSheet(QStringLiteral(
        "QFrame#accounts-page-header{border:1px solid palette(mid);border-radius:16px;background:palette(base);}"));
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(16, 14, 16, 14);
    _grid->setHorizontalSpacing(8);
    _grid->setVerticalSpacing(10);

    _titleBlock = new QWidget(this);
    auto* titleRow = new QHBoxLayout(_titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(12);
    auto* metric = new QLabel(_titleBlock);
    metric->setObjectName(QStringLiteral("accounts-count-metric"));
    metric->setFixedSize(44, 44);
    metric->setAlignment(Qt::AlignCenter);
    metric->setPixmap(options.icon);
    metric->setStyleSheet(
        QStringLiteral("QLabel{background:%1;border-radius:12px;}").arg(widgetColourCss(QColor(kHeaderAccent), 0.12)));
    titleRow->addWidget(metric, 0, Qt::AlignVCenter);
    _title = new QLabel(options.title, _titleBlock);
    _title->setObjectName(QStringLiteral("accounts-page-title"));
    _title->setWordWrap(true);
    _title->setStyleSheet(QStringLiteral("font-size:22px;font-weight:800;"));
    const bool hasCreate = !options.createLabel.isEmpty() && options.onCreate;
    // A title cut after two lines beside a create button, four otherwise.
    _title->setMaximumHeight(QFontMetrics(_title->font()).lineSpacing() * (hasCreate ? 2 : 4) + 8);
    titleRow->addWidget(_title);
    _count = new QLabel(QStringLiteral("0"), _titleBlock);
    _count->setObjectName(QStringLiteral("accounts-count-pill"));
    _count->setStyleSheet(QStringLiteral("QLabel{color:#0f766e;background:rgba(20,184,166,0.10);"
                                         "border:1px solid rgba(20,184,166,0.35);border-radius:11px;"
                                         "padding:2px 10px;font-weight:800;}"));
    titleRow->addWidget(_count, 0, Qt::AlignVCenter);
    titleRow->addStretch();

    _refresh = new SectionRefreshButton(options.refreshLabel, options.onRefresh, false, this);
    _refresh->setObjectName(QStringLiteral("accounts-refresh-action"));
    if (hasCreate) {
        _create = new QPushButton(options.createLabel, this);
        _create->setObjectName(QStringLiteral("accounts-create-action"));
        AppTheme::setButtonVariant(_create, ButtonVariant::Primary);
        _create->setText(QStringLiteral("+  ") + options.createLabel);
        connect(_create, &QPushButton::clicked, this, [onCreate = options.onCreate] { onCreate(); });
    }
    if (!options.settingsLabel.isEmpty() && options.onSettings) {
        _settings = new QPushButton(options.settingsLabel, this);
        _settings->setObjectName(QStringLiteral("accounts-settings-action"));
        accounts_dialog_parts::outlineButton(_settings);
        connect(_settings, &QPushButton::clicked, this, [onSettings = options.onSettings] { onSettings(); });
    }
    arrange(false);
}

void AccountsPageHeader::setCount(long long count) { _count->setText(QString::number(count)); }

void AccountsPageHeader::setBusy(bool busy) { _refresh->setLoading(busy); }

void AccountsPageHeader::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    arrange(event->size().width() < 600);
}

void AccountsPageHeader::arrange(bool narrow) {
    if (_narrow == narrow) return;
    _narrow = narrow;
    while (_grid->count() > 0) delete _grid->takeAt(0);
    std::vector<QPushButton*> buttons{_refresh};
    if (_create) buttons.push_back(_create);
    if (_settings) buttons.push_back(_settings);
    if (narrow) {
        _grid->addWidget(_titleBlock, 0, 0, 1, 2);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttons[i]->setFixedHeight(40);
            buttons[i]->setMinimumWidth(0);
            buttons[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            _grid->addWidget(buttons[i], 1 + static_cast<int>(i) / 2, static_cast<int>(i) % 2);
        }
        _grid->setColumnStretch(0, 1);
        _grid->setColumnStretch(1, 1);
        return;
    }
    _grid->addWidget(_titleBlock, 0, 0);
    _grid->setColumnStretch(0, 1);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setFixedHeight(32);
        buttons[i]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        _grid->setColumnStretch(static_cast<int>(i) + 1, 0);
        _grid->addWidget(buttons[i], 0, static_cast<int>(i) + 1, Qt::AlignVCenter);
    }
}

AccountsSummary::AccountsSummary(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("accounts-summary"));
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(12);
    for (int i = 0; i < 4; ++i) {
        QFrame* metric = summaryCard(this, "accounts-summary-metric");
        auto* column = new QVBoxLayout(metric);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(6);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(8);
        auto* icon = new QLabel(metric);
        const QColor colour(kSummaryMetricColours[i]);
        const QPixmap glyphs[] = {ControlIcons::download(18, colour), TableIcons::badge(18, colour),
                                  ControlIcons::table(18, colour), ControlIcons::copy(18, colour)};
        icon->setPixmap(glyphs[i]);
        heading->addWidget(icon);
        auto* label = new QLabel(metric);
        label->setObjectName(QStringLiteral("accounts-summary-label"));
        label->setStyleSheet(QStringLiteral("color:%1;font-weight:700;").arg(QColor(kSummaryMetricColours[i]).name()));
        auto* amount = new QLabel(metric);
        amount->setObjectName(QStringLiteral("accounts-summary-amount"));
        amount->setStyleSheet(QStringLiteral("font-size:22px;font-weight:800;"));
        amount->setTextInteractionFlags(Qt::TextSelectableByMouse);
        heading->addWidget(label, 1);
        column->addLayout(heading);
        column->addWidget(amount);
        _metrics.push_back(metric);
        _metricLabels.push_back(label);
        _metricAmounts.push_back(amount);
    }
    _incomeBreakdown = summaryCard(this, "accounts-income-breakdown");
    _expenseBreakdown = summaryCard(this, "accounts-expense-breakdown");
    for (QFrame* breakdown : {_incomeBreakdown, _expenseBreakdown}) {
        auto* column = new QVBoxLayout(breakdown);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(6);
    }
    arrange();
}

void AccountsSummary::setSummary(const Json& summary, const QString& currency, const QString& locale,
                                 const AccountsDeskTexts& t) {
    const std::string code = currency.toStdString();
    const std::string where = locale.toStdString();
    const std::string_view labels[] = {t.income, t.expense, t.netBalance, t.amountDue};
    const char* keys[] = {"totalIncomeMinor", "totalExpenseMinor", "netBalanceMinor", "amountDueMinor"};
    for (int i = 0; i < 4; ++i) {
        _metricLabels[static_cast<std::size_t>(i)]->setText(widgetText(labels[i]));
        const Json amount = summary.is_object() && summary.contains(keys[i]) ? summary[keys[i]] : Json(0);
        _metricAmounts[static_cast<std::size_t>(i)]->setText(widgetText(desk::moneyText(amount, "", code, where)));
    }
    auto fill = [&](QFrame* breakdown, std::string_view heading, const char* key) {
        auto* column = static_cast<QVBoxLayout*>(breakdown->layout());
        clearWidgetLayout(column);
        auto* title = new QLabel(widgetText(heading), breakdown);
        title->setStyleSheet(QStringLiteral("font-weight:800;"));
        column->addWidget(title);
        const auto entries = desk::mapsOf(summary.is_object() && summary.contains(key) ? summary[key] : Json());
        if (entries.empty()) {
            auto* none = new QLabel(widgetText(t.noActivity), breakdown);
            none->setObjectName(QStringLiteral("accounts-breakdown-empty"));
            column->addWidget(none);
        }
        for (const Json& entry : entries) {
            auto* line = new QHBoxLayout;
            auto* label = new QLabel(breakdown);
            const QString text = widgetText(desk::firstText(entry, {"label"}, "—"));
            label->setText(text);
            label->setToolTip(text);
            label->setMinimumWidth(40);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto* amount = new QLabel(widgetText(desk::moneyText(entry.value("amount_minor", Json(0)), "", code, where)), breakdown);
            amount->setStyleSheet(QStringLiteral("font-weight:800;"));
            line->addWidget(label, 1);
            line->addWidget(amount);
            column->addLayout(line);
        }
        column->addStretch();
    };
    fill(_incomeBreakdown, t.incomeByCategory, "incomeBreakdown");
    fill(_expenseBreakdown, t.expensesByCategory, "expenseBreakdown");
    arrange();
}

QString AccountsSummary::metricText(int index) const {
    return index >= 0 && index < 4 ? _metricAmounts[static_cast<std::size_t>(index)]->text() : QString();
}

bool AccountsSummary::showsBreakdowns() const { return !_incomeBreakdown->isHidden(); }

void AccountsSummary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void AccountsSummary::arrange() {
    const int w = width();
    int columns = 1;
    if (w >= 700) {
        columns = 4;
    } else if (w >= 320) {
        // Two to a row only while every figure fits its half on one line.
        bool fits = true;
        for (QLabel* amount : _metricAmounts) {
            const int textWidth = QFontMetrics(amount->font()).horizontalAdvance(amount->text());
            fits = fits && textWidth <= (w - 12) / 2 - 28;
        }
        columns = fits ? 2 : 1;
    }
    _columns = columns;
    while (_grid->count() > 0) delete _grid->takeAt(0);
    for (int i = 0; i < 4; ++i) _grid->addWidget(_metrics[static_cast<std::size_t>(i)], i / columns, i % columns);
    const bool breakdowns = w >= 900;
    _incomeBreakdown->setVisible(breakdowns);
    _expenseBreakdown->setVisible(breakdowns);
    if (breakdowns) {
        _grid->addWidget(_incomeBreakdown, 1, 0, 1, 2);
        _grid->addWidget(_expenseBreakdown, 1, 2, 1, 2);
    }
    for (int c = 0; c < 4; ++c) _grid->setColumnStretch(c, c < columns ? 1 : 0);
}

}  // namespace shelvora

#include "moc_accounts_manager_page_widgets.cpp"
