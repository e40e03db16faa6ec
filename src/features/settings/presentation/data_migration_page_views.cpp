#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "core/localization/app_localizations.h"
#include "core/localization/data_migration_texts.h"
#include "core/localization/database_backup_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "core/models/model_value_readers.h"
#include "features/settings/presentation/data_migration_dialogs.h"
#include "features/settings/presentation/data_migration_page.h"
#include "features/settings/presentation/data_migration_view_parts.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {
namespace data_migration_view {

using model_values::readText;

constexpr int kSteps = 4;
constexpr int kCardPadding = 20;

bool dark() { return AppTheme::isDarkActive(); }
QString primary() { return dark() ? QStringLiteral("#2DD4BF") : QStringLiteral("#0F766E"); }
QString primaryContainer() { return dark() ? QStringLiteral("#134E4A") : QStringLiteral("#CCFBF1"); }
QString mutedText() { return dark() ? QStringLiteral("#94A3B8") : QStringLiteral("#64748B"); }
QString outlineVariant() { return dark() ? QStringLiteral("#334155") : QStringLiteral("#CBD5E1"); }
QString highestSurface() { return dark() ? QStringLiteral("#334155") : QStringLiteral("#E2E8F0"); }

QLabel* wrapped(const QString& value, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    if (name) label->setObjectName(QLatin1String(name));
    return label;
}

QLabel* muted(const QString& value, QWidget* parent) {
    QLabel* label = wrapped(value, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(mutedText()));
    return label;
}

QPushButton* button(const QString& label, const char* name, ButtonVariant variant, bool enabled, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(QLatin1String(name));
    AppTheme::setButtonVariant(b, variant);
    b->setEnabled(enabled);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel* keyChip(const QString& value, QWidget* parent) {
    auto* chip = new QLabel(value, parent);
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px; padding: 4px 12px;")
                            .arg(primaryContainer(), primary()));
    return chip;
}

QLabel* iconTile(const QString& glyph, const QString& colour, QWidget* parent) {
    auto* tile = new QLabel(glyph, parent);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 18px; font-size: 17px;")
                            .arg(primaryContainer(), colour));
    return tile;
}

QString forwardArrow(QWidget* widget) { return widget->isRightToLeft() ? QStringLiteral("←") : QStringLiteral("→"); }

}  // namespace data_migration_view

namespace dmig = data_migration_view;


int DataMigrationPage::margin() const { return width() >= 600 ? 24 : 16; }

void DataMigrationPage::render() {
    // The text fields live on; everything else is drawn anew.
    for (QLineEdit* field : {_cloudUrl, _userId, _password}) {
        field->hide();
        field->setParent(this);
    }
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The control whose signal led here may still be on the stack: it goes once idle,
            // and out of the page's children at once.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const int m = margin();
    _column->setContentsMargins(m, m, m, m);
    _column->addWidget(heading(_body));
    if (_noticeText) _column->addWidget(noticeCard(_body));
    if (!_recoverableRuns.empty()) _column->addWidget(recoverySection(_body));
    if (!_runHistory.empty()) _column->addWidget(historySection(_body));
    _column->addWidget(wizardIndicator(_body));
    if (_wizardStep == 0) _column->addWidget(connectionCard(_body));
    if (_wizardStep == 1 && _adminVerified) addOptionCards(_column, _body);
    if (_wizardStep == 2 && _adminVerified) _column->addWidget(reviewCard(_body));
    if (_wizardStep == 3) _column->addWidget(progressCard(_body));
    _column->addStretch(1);
    updateProgress();
}

QWidget* DataMigrationPage::heading(QWidget* parent) {
    QFrame* card = makeSettingsCard(parent, "migration-heading");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(dmig::kCardPadding, 16, dmig::kCardPadding, 16);
    row->setSpacing(14);
    QLabel* tile = makeSettingsIconTile(card, QStringLiteral("⇄"), 48);
    tile->setStyleSheet(tile->styleSheet() + QStringLiteral("border-radius: 12px;"));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new QLabel(dmig::qs(LocalizationScope::current().dataMigration_title()), card);
    title->setObjectName(QStringLiteral("migration-title"));
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    title->setStyleSheet(QStringLiteral("font-weight: 800;"));
    titles->addWidget(title);
    titles->addWidget(dmig::muted(dmig::qs(dmig::texts().subtitle), card));
    row->addLayout(titles, 1);
    return card;
}

QWidget* DataMigrationPage::noticeCard(QWidget* parent) {
    auto* box = dmig::wrapped(dmig::qs(*_noticeText), parent, "migration-notice");
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QString colour = _noticeIsError ? (dmig::dark() ? QStringLiteral("#FCA5A5") : QStringLiteral("#B91C1C"))
                                          : (dmig::dark() ? QStringLiteral("#5EEAD4") : QStringLiteral("#0F766E"));
    const QString background = _noticeIsError ? (dmig::dark() ? QStringLiteral("#450A0A") : QStringLiteral("#FEE2E2"))
                                              : (dmig::dark() ? QStringLiteral("#042F2E") : QStringLiteral("#CCFBF1"));
    box->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 12px 16px; }")
                           .arg(colour, background));
    return box;
}

QWidget* DataMigrationPage::section(QWidget* parent, const QString& title, const char* name, QVBoxLayout** content) {
    QFrame* card = makeSettingsCard(parent, name);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(dmig::kCardPadding, 16, dmig::kCardPadding, dmig::kCardPadding);
    column->setSpacing(12);
    auto* heading = new QLabel(title, card);
    AppTheme::setTextRole(heading, TextRole::TitleMedium);
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(heading);
    *content = column;
    return card;
}

QWidget* DataMigrationPage::wizardIndicator(QWidget* parent) {
    const DataMigrationTexts& t = dmig::texts();
    const QString names[dmig::kSteps] = {dmig::qs(t.stepConnection), dmig::qs(t.stepDirection), dmig::qs(t.stepReview), dmig::qs(t.stepProgress)};
    QFrame* card = makeSettingsCard(parent, "migration-steps");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(dmig::kCardPadding, 14, dmig::kCardPadding, 14);
    const int contentWidth = width() - 2 * margin() - 2 * dmig::kCardPadding;
    if (contentWidth >= 600) {
        auto* chips = new QWidget(card);
        auto* flow = new FlowLayout(chips, 12, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < dmig::kSteps; ++i) {
            const bool done = i < _wizardStep;
            const bool current = i == _wizardStep;
            auto* chip = new QLabel((done ? QStringLiteral("✓") : QString::number(i + 1)) + QStringLiteral("  ") + names[i],
                                    chips);
            chip->setObjectName(QStringLiteral("migration-step-%1").arg(i));
            chip->setAccessibleName(names[i]);
            chip->setAccessibleDescription(current ? QStringLiteral("selected") : QString());
            chip->setStyleSheet(
                QStringLiteral("border-radius: 16px; padding: 6px 14px; border: 1px solid %1; background: %2; %3")
                    .arg(current ? dmig::primaryContainer() : dmig::outlineVariant(),
                         current ? dmig::primaryContainer() : QStringLiteral("transparent"),
                         current ? QStringLiteral("font-weight: 700;") : QString()));
            flow->addWidget(chip);
        }
        column->addWidget(chips);
        return card;
    }
    auto* circles = new QWidget(card);
    circles->setObjectName(QStringLiteral("migration-mobile-steps"));
    auto* row = new QHBoxLayout(circles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < dmig::kSteps; ++i) {
        if (i > 0) {
            auto* line = new QFrame(circles);
            line->setFixedHeight(2);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(i - 1 < _wizardStep ? dmig::primary() : dmig::outlineVariant()));
            row->addWidget(line, 1);
        }
        const bool done = i < _wizardStep;
        const bool filled = i <= _wizardStep;
        auto* circle = new QLabel(done ? QStringLiteral("✓") : QString::number(i + 1), circles);
        circle->setObjectName(QStringLiteral("migration-mobile-step-%1").arg(i));
        circle->setAccessibleName(names[i]);
        circle->setFixedSize(30, 30);
        circle->setAlignment(Qt::AlignCenter);
        circle->setStyleSheet(QStringLiteral("border-radius: 15px; background: %1; color: %2; font-weight: 700;")
                                  .arg(filled ? dmig::primary() : dmig::highestSurface(),
                                       filled ? (dmig::dark() ? QStringLiteral("#042F2E") : QStringLiteral("#FFFFFF"))
                                              : dmig::mutedText()));
        row->addWidget(circle);
    }
    column->addWidget(circles);
    column->addSpacing(10);
    const QString counter = dmig::qs(t.stepCounter(_wizardStep + 1, dmig::kSteps));
    auto* pill = new QLabel(counter + QStringLiteral("  ·  ") + names[_wizardStep], card);
    pill->setObjectName(QStringLiteral("migration-mobile-current-step"));
    pill->setAlignment(Qt::AlignCenter);
    pill->setWordWrap(true);
    pill->setMaximumHeight(pill->fontMetrics().lineSpacing() * 2 + 16);
    pill->setAccessibleName(counter + QStringLiteral(": ") + names[_wizardStep]);
    pill->setStyleSheet(QStringLiteral("border-radius: 14px; padding: 6px 12px; background: %1; font-weight: 700;")
                            .arg(dmig::primaryContainer()));
    column->addWidget(pill);
    return card;
}

QWidget* DataMigrationPage::connectionCard(QWidget* parent) {
    const DataMigrationTexts& t = dmig::texts();
    QVBoxLayout* content = nullptr;
    QWidget* card = section(parent, dmig::qs(t.stepConnection), "migration-connection", &content);
    const bool busy = isBusy();
    auto* field = new QWidget(card);
    auto* fieldColumn = new QVBoxLayout(field);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(6);
    fieldColumn->addWidget(new QLabel(dmig::qs(t.addressLabel), field));
    _cloudUrl->setPlaceholderText(dmig::qs(t.addressHint));
    _cloudUrl->setEnabled(!busy && !_adminVerified);
    _cloudUrl->setAccessibleName(dmig::qs(t.addressLabel));
    _cloudUrl->setParent(field);
    _cloudUrl->show();
    fieldColumn->addWidget(_cloudUrl);
    QPushButton* test = dmig::button(dmig::qs(t.testConnection), "migration-test-connection", ButtonVariant::Secondary, !busy, card);
    test->setFixedHeight(48);
    connect(test, &QPushButton::clicked, this, [this] { testConnection(); });
    const int contentWidth = width() - 2 * margin() - 2 * dmig::kCardPadding;
    if (contentWidth >= 620) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(field, 1, Qt::AlignBottom);
        row->addWidget(test, 0, Qt::AlignBottom);
        content->addLayout(row);
    } else {
        content->addWidget(field);
        content->addSpacing(0);
        content->addWidget(test, 0, Qt::AlignHCenter);
    }
    if (!_services.cloudMode && _connectionVerified) {
        content->addSpacing(4);
        for (auto [label, edit] : {std::pair{t.userId, _userId}, std::pair{t.password, _password}}) {
            content->addWidget(new RequiredFieldLabel(dmig::qs(label), true, card));
            edit->setEnabled(!busy && !_adminVerified);
            edit->setAccessibleName(dmig::qs(label));
            edit->setParent(card);
            edit->show();
            content->addWidget(edit);
        }
        QPushButton* verify = dmig::button(dmig::qs(_adminVerified ? t.administratorVerified : t.verifyAdministrator),
                                     "migration-verify-administrator", ButtonVariant::Primary,
                                     !busy && !_adminVerified, card);
        connect(verify, &QPushButton::clicked, this, [this] { authenticate(); });
        content->addWidget(verify, 0, Qt::AlignTrailing);
    }
    return card;
}

void DataMigrationPage::addOptionCards(QVBoxLayout* column, QWidget* parent) {
    const DataMigrationTexts& t = dmig::texts();
    const bool busy = isBusy();
    QVBoxLayout* content = nullptr;

    column->addWidget(section(parent, dmig::qs(t.stepDirection), "migration-direction", &content));
    std::vector<AppSelectItem<bool>> directions{{true, dmig::qs(t.standaloneToCloud)}, {false, dmig::qs(t.cloudToStandalone)}};
    auto* direction = new AppSelectField<bool>(AppSelectFieldOptions{.label = dmig::qs(t.stepDirection), .hideLabel = true},
                                               std::move(directions), _standaloneToCloud,
                                               [this](std::optional<bool> value) { chooseDirection(value.value_or(true)); });
    direction->setObjectName(QStringLiteral("migration-direction-field"));
    direction->setEnabled(!busy);
    content->addWidget(direction);

    column->addWidget(section(parent, dmig::qs(t.cloudOrganization), "migration-organization", &content));
    std::vector<AppSelectItem<std::string>> tenants;
    for (const auto& tenant : _ownedTenants) {
        tenants.push_back({dmig::readText(tenant, "id"), dmig::qs(dmig::readText(tenant, "name"))});
    }
    auto* organization = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = dmig::qs(t.cloudOrganization), .hideLabel = true, .searchable = true},
        std::move(tenants), _cloudTenantId, [this](std::optional<std::string> value) {
            if (value) chooseCloudTenant(*value);
        });
    organization->setObjectName(QStringLiteral("migration-organization-field"));
    content->addWidget(organization);

    column->addWidget(categorySection(parent));
    column->addWidget(mappingSection(parent));

    column->addWidget(section(parent, dmig::qs(t.preservedTitle), "migration-preserved", &content));
    content->addWidget(dmig::wrapped(dmig::qs(t.preservedText), parent));
    if (!_standaloneToCloud) {
        content->addSpacing(-2);
        content->addWidget(dmig::wrapped(dmig::qs(t.backupFirst), parent, "migration-backup-first"));
    }

    QPushButton* review = dmig::button(dmig::qs(t.stepReview), "migration-review", ButtonVariant::Primary, !busy && ready(), parent);
    connect(review, &QPushButton::clicked, this, [this] {
        if (isBusy() || !ready()) return;
        _wizardStep = 2;
        render();
    });
    column->addWidget(review, 0, Qt::AlignTrailing);
}

QWidget* DataMigrationPage::categorySection(QWidget* parent) {
    QVBoxLayout* content = nullptr;
    QWidget* card = section(parent, dmig::qs(dmig::texts().dataCategories), "migration-categories", &content);
    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const bool busy = isBusy();
    for (const auto& category : data_migration::offeredCategories()) {
        const std::string key(category.key);
        const bool selected =
            std::find(_selectedCategories.begin(), _selectedCategories.end(), key) != _selectedCategories.end();
        auto* chip = new QPushButton((selected ? QStringLiteral("✓ ") : QString()) + dmig::qs(category.label), chips);
        chip->setObjectName(QStringLiteral("migration-category-") + dmig::qs(key));
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setEnabled(!busy);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 6px 12px;"
                                           " background: transparent; color: palette(text); }"
                                           "QPushButton:checked { background: %2; color: %3; border-color: %2; }")
                                .arg(dmig::outlineVariant(), dmig::primaryContainer(), dmig::primary()));
        connect(chip, &QPushButton::clicked, this, [this, key](bool on) { selectCategory(key, on); });
        flow->addWidget(chip);
    }
    content->addWidget(chips);
    return card;
}

QWidget* DataMigrationPage::mappingSection(QWidget* parent) {
    const DataMigrationTexts& t = dmig::texts();
    QVBoxLayout* content = nullptr;
    QWidget* card = section(parent, dmig::qs(t.libraryMapping), "migration-mapping", &content);
    const Json& sources = sourceLibraries();
    const Json& destinations = destinationLibraries();
    if (sources.empty() || destinations.empty()) {
        content->addWidget(dmig::muted(dmig::qs(t.noLibraries), card));
        return card;
    }
    std::vector<AppSelectItem<std::string>> items;
    for (const auto& library : destinations) items.push_back({dmig::readText(library, "id"), dmig::qs(dmig::readText(library, "name"))});
    const bool wide = width() - 2 * margin() - 2 * dmig::kCardPadding >= 560;
    for (const auto& library : sources) {
        const std::string id = dmig::readText(library, "id");
        auto* name = new QLabel(dmig::qs(dmig::readText(library, "name")), card);
        name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        auto* field = new AppSelectField<std::string>(
            AppSelectFieldOptions{.label = dmig::qs(t.destination), .searchable = true}, items,
            data_migration::mappedDestination(_libraryMappings, id),
            [this, id](std::optional<std::string> value) { chooseDestination(id, value); });
        field->setObjectName(QStringLiteral("migration-mapping-") + dmig::qs(id));
        if (wide) {
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(name, 2);
            auto* arrow = new QLabel(dmig::forwardArrow(this), card);
            arrow->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(dmig::mutedText()));
            row->addWidget(arrow);
            row->addWidget(field, 3);
            content->addLayout(row);
        } else {
            content->addWidget(name);
            content->addWidget(field);
        }
    }
    return card;
}

QWidget* DataMigrationPage::reviewCard(QWidget* parent) {
    const DataMigrationTexts& t = dmig::texts();
    QVBoxLayout* content = nullptr;
    QWidget* card = section(parent, dmig::qs(t.stepReview), "migration-review-card", &content);
    content->addWidget(dmig::wrapped(dmig::qs(t.reviewText), card));
    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& key : _selectedCategories) flow->addWidget(dmig::keyChip(dmig::qs(key), chips));
    content->addWidget(chips);
    content->addSpacing(4);
    const bool busy = isBusy();
    auto* row = new QHBoxLayout;
    const auto& platform = databaseBackupTexts(LocalizationScope::current().language());
    QPushButton* back = dmig::button(dmig::forwardArrow(this) == QStringLiteral("→") ? QStringLiteral("← ") + dmig::qs(platform.back)
                                                                          : QStringLiteral("→ ") + dmig::qs(platform.back),
                               "migration-review-back", ButtonVariant::Text, !busy, card);
    connect(back, &QPushButton::clicked, this, [this] {
        if (isBusy()) return;
        _wizardStep = 1;
        render();
    });
    QPushButton* startButton = dmig::button(dmig::qs(t.startMigration), "migration-start", ButtonVariant::Primary, !busy, card);
    connect(startButton, &QPushButton::clicked, this, [this] { start(); });
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(startButton);
    content->addLayout(row);
    return card;
}

QWidget* DataMigrationPage::progressCard(QWidget* parent) {
    const DataMigrationTexts& t = dmig::texts();
    QVBoxLayout* content = nullptr;
    QWidget* card = section(parent, dmig::qs(t.stepProgress), "migration-progress", &content);
    _progressBox = new QWidget(card);
    auto* box = new QVBoxLayout(_progressBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    _progressBar = new QProgressBar(_progressBox);
    _progressBar->setObjectName(QStringLiteral("migration-progress-bar"));
    _progressBar->setTextVisible(false);
    _progressBar->setFixedHeight(8);
    _progressLine = new QLabel(_progressBox);
    _progressLine->setObjectName(QStringLiteral("migration-progress-line"));
    _speedLine = dmig::muted(QString(), _progressBox);
    _speedLine->setObjectName(QStringLiteral("migration-speed-line"));
    box->addWidget(_progressBar);
    box->addWidget(_progressLine);
    box->addWidget(_speedLine);
    content->addWidget(_progressBox);
    if (!isBusy()) {
        QPushButton* again =
            dmig::button(dmig::qs(t.stepDirection), "migration-progress-direction", ButtonVariant::Secondary, true, card);
        connect(again, &QPushButton::clicked, this, [this] {
            if (isBusy()) return;
            // A page opened during someone else's run has no sign-in yet: back to the connection.
            _wizardStep = _adminVerified ? 1 : 0;
            render();
        });
        content->addWidget(again, 0, Qt::AlignLeading);
    }
    return card;
}

void DataMigrationPage::updateProgress() {
    if (!_progressBox) return;
    const auto snapshot = DataMigrationRunHolder::instance().snapshot();
    _progressBox->setVisible(snapshot.total > 0);
    if (snapshot.total <= 0) return;
    const double fraction = std::clamp(static_cast<double>(snapshot.completed) / static_cast<double>(snapshot.total), 0.0, 1.0);
    _progressBar->setRange(0, 1000);
    _progressBar->setValue(static_cast<int>(fraction * 1000));
    _progressLine->setText(dmig::qs(snapshot.label) + QStringLiteral(": ") + QString::number(snapshot.completed) +
                           dmig::qs(dmig::texts().of) + QString::number(snapshot.total));
    std::optional<std::int64_t> elapsed;
    if (snapshot.startedAt) {
        const auto now = DataMigrationRunHolder::instance().now();
        elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - *snapshot.startedAt).count();
    }
    const double rate = data_migration::measuredRate(elapsed, snapshot.completed);
    _speedLine->setVisible(rate > 0);
    _speedLine->setText(dmig::qs(data_migration::speedLine(
        rate, data_migration::estimatedSeconds(rate, snapshot.completed, snapshot.total))));
}

QWidget* DataMigrationPage::recoverySection(QWidget* parent) {
    const DataMigrationTexts& t = dmig::texts();
    QVBoxLayout* content = nullptr;
    QWidget* card = section(parent, dmig::qs(t.recoverTitle), "migration-recovery", &content);
    const bool busy = isBusy();
    for (std::size_t i = 0; i < _recoverableRuns.size(); ++i) {
        const Json run = _recoverableRuns[i];
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(dmig::iconTile(QStringLiteral("↻"), dmig::primary(), card));
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto* title = new QLabel(dmig::qs(data_migration::runDirectionText(run)), card);
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        lines->addWidget(title);
        lines->addWidget(dmig::muted(dmig::qs(t.statusPrefix) + dmig::qs(dmig::readText(run, "status")) + dmig::qs(t.lastUpdated) +
                                   dmig::qs(dmig::readText(run, "updated_at")),
                               card));
        row->addLayout(lines, 1);
        QPushButton* resumeButton = dmig::button(dmig::qs(t.resume), "migration-resume", ButtonVariant::Secondary, !busy, card);
        resumeButton->setObjectName(QStringLiteral("migration-resume-%1").arg(i));
        connect(resumeButton, &QPushButton::clicked, this, [this, run] { resume(run); });
        row->addWidget(resumeButton);
        content->addLayout(row);
    }
    return card;
}

QWidget* DataMigrationPage::historySection(QWidget* parent) {
    const DataMigrationTexts& t = dmig::texts();
    QVBoxLayout* content = nullptr;
    QWidget* card = section(parent, dmig::qs(t.historyTitle), "migration-history", &content);
    content->setSpacing(4);
    const std::size_t shown = std::min(_runHistory.size(), data_migration::kHistoryRowsShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const Json run = _runHistory[i];
        auto* rowButton = new QPushButton(card);
        rowButton->setObjectName(QStringLiteral("migration-history-row-%1").arg(i));
        rowButton->setFlat(true);
        rowButton->setCursor(Qt::PointingHandCursor);
        rowButton->setMinimumHeight(56);
        rowButton->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 8px; }"
                                                "QPushButton:hover { background: %1; }")
                                     .arg(dmig::primaryContainer()));
        const QString title = dmig::qs(data_migration::runDirectionText(run)) + QStringLiteral(" · ") + dmig::qs(dmig::readText(run, "status"));
        rowButton->setAccessibleName(title);
        auto* row = new QHBoxLayout(rowButton);
        row->setContentsMargins(4, 6, 4, 6);
        row->setSpacing(12);
        const bool completed = data_migration::runCompleted(run);
        QLabel* icon = dmig::iconTile(completed ? QStringLiteral("✓") : QStringLiteral("!"),
                                completed ? dmig::primary() : QStringLiteral("#D97706"), rowButton);
        icon->setObjectName(completed ? QStringLiteral("migration-history-completed")
                                      : QStringLiteral("migration-history-other"));
        row->addWidget(icon);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto* titleLabel = new QLabel(title, rowButton);
        titleLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
        lines->addWidget(titleLabel);
        QLabel* counters = dmig::muted(dmig::qs(data_migration::runCountersLine(run)), rowButton);
        counters->setObjectName(QStringLiteral("migration-history-counters"));
        lines->addWidget(counters);
        row->addLayout(lines, 1);
        auto* chevron = new QLabel(isRightToLeft() ? QStringLiteral("‹") : QStringLiteral("›"), rowButton);
        chevron->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(dmig::mutedText()));
        row->addWidget(chevron);
        for (QLabel* label : rowButton->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(rowButton, &QPushButton::clicked, this, [this, run] { showRunReport(run); });
        content->addWidget(rowButton);
    }
    return card;
}

void DataMigrationPage::confirmPreview(const Json& summary, std::function<void(bool)> answer) {
    openMigrationPreviewDialog(this, _standaloneToCloud, data_migration::previewTotals(summary), std::move(answer));
}

void DataMigrationPage::showRunReport(const Json& run) { openMigrationRunReport(this, run); }

}  // namespace shelvora
