#pragma once

#include <QFrame>
#include <QLabel>
#include <QPixmap>

#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

class QGridLayout;
class QPushButton;

namespace shelvora {

class SectionRefreshButton;
struct AccountsDeskTexts;

// A status as a pill: the colour at 10 % behind the label, bordered at 28 %, the label in the
// colour. Its object name is "account-status-" and the raw value.
class AccountStatusBadge : public QLabel {
    Q_OBJECT
public:
    AccountStatusBadge(const QString& label, const QColor& colour, const QString& rawValue, QWidget* parent = nullptr);
};

// The currency symbol before an amount field, with the code as its tooltip.
class AmountCurrencyPrefix : public QLabel {
    Q_OBJECT
public:
    AmountCurrencyPrefix(const QString& currencyCode, const QString& locale, QWidget* parent = nullptr);
};

// The header card of the accounts manager page: the section's icon and title, the count pill,
// "Refresh" and, where given, the create and settings buttons. Below 600 wide the buttons go
// under the title, two to a row.
class AccountsPageHeader : public QFrame {
    Q_OBJECT
public:
    struct Options {
        QPixmap icon;
        QString title;
        QString refreshLabel;
        std::function<void()> onRefresh;
        QString createLabel;  // empty or no action: no create button
        std::function<void()> onCreate;
        QString settingsLabel;  // empty or no action: no settings button
        std::function<void()> onSettings;
    };
    explicit AccountsPageHeader(Options options, QWidget* parent = nullptr);

    void setCount(long long count);
    void setBusy(bool busy);
    QLabel* countPill() const { return _count; }
    QLabel* titleLabel() const { return _title; }
    SectionRefreshButton* refreshButton() const { return _refresh; }
    QPushButton* createButton() const { return _create; }
    QPushButton* settingsButton() const { return _settings; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool narrow);

    QWidget* _titleBlock = nullptr;
    QLabel* _title = nullptr;
    QLabel* _count = nullptr;
    SectionRefreshButton* _refresh = nullptr;
    QPushButton* _create = nullptr;
    QPushButton* _settings = nullptr;
    QGridLayout* _grid = nullptr;
    std::optional<bool> _narrow;
};

// The desk's period summary: Income, Expense, Net balance and Amount due, and from 900 wide the
// two breakdown cards. Figures by the money rule in the page currency; a missing one is zero.
class AccountsSummary : public QWidget {
    Q_OBJECT
public:
    explicit AccountsSummary(QWidget* parent = nullptr);

    void setSummary(const nlohmann::ordered_json& summary, const QString& currency, const QString& locale,
                    const AccountsDeskTexts& texts);
    // The shown amount of a metric card (0 Income .. 3 Amount due).
    QString metricText(int index) const;
    int columns() const { return _columns; }
    bool showsBreakdowns() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    std::vector<QFrame*> _metrics;
    std::vector<QLabel*> _metricAmounts;
    std::vector<QLabel*> _metricLabels;
    QFrame* _incomeBreakdown = nullptr;
    QFrame* _expenseBreakdown = nullptr;
    QGridLayout* _grid = nullptr;
    int _columns = 4;
};

}  // namespace shelvora
