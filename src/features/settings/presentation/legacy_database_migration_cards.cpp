#include "features/settings/presentation/legacy_database_migration_cards.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>

#include "core/localization/legacy_migration_finding_texts.h"
#include "core/localization/legacy_migration_texts.h"
#include "core/localization/plural_forms.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {
namespace {

using LocalizationScope::text;

// The findings the card lists; the migration report holds every one.
constexpr std::size_t kShownFindings = 50;
using legacy_migration::LegacyMigrationArea;
using legacy_migration::Json;
using legacy_migration::LegacyMigrationSeverity;

constexpr QRgb kLegacyWarningColour = 0xFFB45309;
constexpr int kArchivesSideBySideWidth = 620;

QString legacyTint(QRgb colour, double alpha) {
    const QColor base = QColor::fromRgba(colour);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(base.red()).arg(base.green()).arg(base.blue()).arg(alpha);
}

QLabel* legacyWrapped(const QString& value, QWidget* parent, TextRole role = TextRole::BodyMedium) {
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    AppTheme::setTextRole(label, role);
    return label;
}

QString legacySeverityText(const LegacyMigrationTexts& texts, LegacyMigrationSeverity severity) {
    switch (severity) {
        case LegacyMigrationSeverity::warning: return text(texts.warning);
        case LegacyMigrationSeverity::error: return text(texts.error);
        case LegacyMigrationSeverity::fatal: break;
    }
    return text(texts.fatal);
}

std::int64_t legacyCount(const std::map<std::string, std::int64_t>& counts, const char* key) {
    const auto found = counts.find(key);
    return found == counts.end() ? std::int64_t{0} : found->second;
}

// The finding in the page's language from its code and count; the analysis's own English sentence
// for a code the texts do not know.
QString legacyFindingSentence(const legacy_migration::LegacyMigrationMessage& message) {
    std::optional<long long> count;
    if (const auto found = message.details.find("count");
        found != message.details.end() && found->is_number_integer()) {
        count = found->get<long long>();
    }
    const auto sentence =
        legacyMigrationFindingText(LocalizationScope::current().language(), message.code, count);
    return QString::fromStdString(sentence.value_or(message.message));
}

// The details toggle's mark: a chevron towards the reading direction while closed, down once open.
void legacyShowDetailsMark(QToolButton* toggle, bool open) {
    const QColor ink = toggle->palette().color(QPalette::Text);
    toggle->setIcon(ControlIcons::icon(open ? ControlIcons::chevronDown(14, ink)
                                            : ControlIcons::chevronForward(14, ink, toggle->layoutDirection())));
}

QRgb legacySeverityColour(LegacyMigrationSeverity severity) {
    return severity == LegacyMigrationSeverity::warning ? kLegacyWarningColour : AppColors::error;
}

}  // namespace

std::optional<QString> legacyArchiveFileName(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    const QString trimmed = QString::fromStdString(*path).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QString name = QString::fromStdString(std::filesystem::path(trimmed.toStdString()).filename().string());
    return name.isEmpty() ? trimmed : name;
}

int legacyProgressPercent(const legacy_migration::LegacyMigrationProgress& progress) {
    return static_cast<int>(std::lround(progress.fraction() * 100.0));
}

LegacyMigrationNotice::LegacyMigrationNotice(const QString& name, QRgb colour, const QString& message, QWidget* parent)
    : QFrame(parent) {
    // The tint is selected by name so that the message and icon inside keep no frame.
    setObjectName(name);
    setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:10px;}")
                      .arg(name, legacyTint(colour, 0.08), legacyTint(colour, 0.45)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(colour == AppColors::error ? ControlIcons::errorCircleOutline(20, QColor::fromRgba(colour))
                                             : ControlIcons::infoCircle(20, QColor::fromRgba(colour)));
    icon->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    layout->addWidget(icon, 0, Qt::AlignTop);
    _message = legacyWrapped(message, this);
    _message->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    layout->addWidget(_message, 1);
}

QString LegacyMigrationNotice::message() const { return _message->text(); }

LegacyMigrationProgressSection::LegacyMigrationProgressSection(const LegacyMigrationTexts& texts,
                                                               const legacy_migration::LegacyMigrationProgress& progress,
                                                               QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("legacyMigrationProgress"));
    setAccessibleName(text(texts.progress));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    _row = new QHBoxLayout;
    _stage = legacyWrapped(QString(), this);
    _stage->setObjectName(QStringLiteral("legacyMigrationProgressStage"));
    _row->addWidget(_stage, 1);
    layout->addLayout(_row);
    _bar = new QProgressBar(this);
    _bar->setObjectName(QStringLiteral("legacyMigrationProgressBar"));
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    layout->addWidget(_bar);
    setProgress(texts, progress);
}

void LegacyMigrationProgressSection::setProgress(const LegacyMigrationTexts& texts,
                                                 const legacy_migration::LegacyMigrationProgress& progress) {
    const int percent = legacyProgressPercent(progress);
    setAccessibleDescription(QStringLiteral("%1%").arg(percent));
    const QString stage = text(legacyMigrationStageLabel(texts, progress.stage));
    if (_stage->text() != stage) _stage->setText(stage);
    if (progress.total > 0 && !_value) {
        _value = new QLabel(this);
        _value->setObjectName(QStringLiteral("legacyMigrationProgressValue"));
        _value->setStyleSheet(QStringLiteral("font-weight:700;"));
        _row->addWidget(_value);
    } else if (progress.total <= 0 && _value) {
        delete _value;
        _value = nullptr;
    }
    if (_value) {
        _value->setText(QStringLiteral("%1% (%2 / %3)").arg(percent).arg(progress.done).arg(progress.total));
        _bar->setRange(0, 1000);
        _bar->setValue(static_cast<int>(std::lround(progress.fraction() * 1000.0)));
    } else {
        _bar->setRange(0, 0);  // runs without a value
    }
}

LegacyMigrationArchiveCard::LegacyMigrationArchiveCard(const LegacyMigrationTexts& texts,
                                                       const std::optional<std::string>& coverImagesZip,
                                                       const std::optional<std::string>& profileImagesZip, bool enabled,
                                                       QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("legacyMigrationArchiveCard"));
    AppTheme::setCard(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(legacyWrapped(text(texts.archivesTitle), this, TextRole::TitleMedium));
    layout->addWidget(legacyWrapped(text(texts.archivesText), this));
    _fields = new QBoxLayout(QBoxLayout::LeftToRight);
    _fields->setSpacing(12);
    _fields->addWidget(archiveField(texts, LegacyMigrationArea::coverImages, text(texts.coverImagesZip), coverImagesZip, enabled), 1);
    _fields->addWidget(
        archiveField(texts, LegacyMigrationArea::profileImages, text(texts.profileImagesZip), profileImagesZip, enabled), 1);
    layout->addLayout(_fields);
}

QWidget* LegacyMigrationArchiveCard::archiveField(const LegacyMigrationTexts& texts, LegacyMigrationArea area,
                                                  const QString& label, const std::optional<std::string>& path,
                                                  bool enabled) {
    const bool cover = area == LegacyMigrationArea::coverImages;
    const auto fileName = legacyArchiveFileName(path);
    auto* field = new QPushButton(this);
    field->setObjectName(cover ? QStringLiteral("legacyMigrationCoverImagesZip")
                               : QStringLiteral("legacyMigrationProfileImagesZip"));
    field->setAccessibleName(label);
    AppTheme::setButtonVariant(field, ButtonVariant::Secondary);
    field->setEnabled(enabled);
    field->setMinimumHeight(58);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(12, 6, 6, 6);
    auto* icon = new QLabel(field);
    icon->setPixmap(ControlIcons::download(20, palette().color(QPalette::Text)));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    auto* title = new QLabel(label, field);
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* value = new QLabel(fileName.value_or(text(texts.selectZip)), field);
    value->setObjectName(QStringLiteral("legacyMigrationArchiveName"));
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    value->setMinimumWidth(40);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(title);
    lines->addWidget(value);
    row->addLayout(lines, 1);
    connect(field, &QPushButton::clicked, this, [this, area] { emit pickRequested(area); });
    if (fileName) {
        auto* remove = new QPushButton(field);
        remove->setObjectName(QStringLiteral("legacyMigrationRemoveZip"));
        remove->setIcon(ControlIcons::icon(ControlIcons::close(16, palette().color(QPalette::Text))));
        remove->setToolTip(text(texts.removeZip));
        remove->setAccessibleName(text(texts.removeZip));
        AppTheme::setButtonVariant(remove, ButtonVariant::Text);
        remove->setEnabled(enabled);
        connect(remove, &QPushButton::clicked, this, [this, area] { emit clearRequested(area); });
        row->addWidget(remove);
    }
    return field;
}

void LegacyMigrationArchiveCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    _fields->setDirection(event->size().width() >= kArchivesSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

LegacyMigrationSessionCard::LegacyMigrationSessionCard(const LegacyMigrationTexts& texts,
                                                       const legacy_migration::LegacyMigrationSession& session,
                                                       const std::optional<legacy_migration::LegacyMigrationPreview>& preview,
                                                       bool previewPending, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("legacyMigrationSessionCard"));
    AppTheme::setCard(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    const bool review = !session.canMigrate() || (preview && (!preview->targetIsFresh || preview->blockingCount != 0));
    auto* title = legacyWrapped(text(review ? texts.reviewRequired : texts.readyToMigrate), this, TextRole::TitleMedium);
    title->setObjectName(QStringLiteral("legacyMigrationSessionTitle"));
    layout->addWidget(title);
    auto* file = legacyWrapped(QString::fromStdString(session.sourceFileName), this);
    file->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(file);
    auto* model = legacyWrapped(text(texts.detectedModel) + QStringLiteral(": ") +
                              QString::fromStdString(legacy_migration::familyKey(session.family)),
                          this);
    model->setObjectName(QStringLiteral("legacyMigrationModel"));
    layout->addWidget(model);

    if (preview) {
        addPreview(texts, session, *preview, layout);
    } else {
        addSourceCounts(texts, session, layout);
        if (previewPending && session.canMigrate()) {
            auto* bar = new QProgressBar(this);
            bar->setObjectName(QStringLiteral("legacyMigrationPreviewPending"));
            bar->setRange(0, 0);
            bar->setTextVisible(false);
            layout->addWidget(bar);
        }
    }

    if (session.messages.empty()) return;
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    // The preview's count of what needs attention includes the analysis's findings: one line.
    if (!preview) {
        auto* attention = legacyWrapped(text(texts.needAttention).arg(session.messages.size()), this);
        attention->setObjectName(QStringLiteral("legacyMigrationAttention"));
        layout->addWidget(attention);
    }
    layout->addWidget(legacyWrapped(text(texts.findings), this, TextRole::TitleMedium));
    // The gravest first, so a finding that blocks the migration is never below the fold; a hostile
    // file's thousands of findings would each be a row of widgets, so only the gravest are shown
    // and the rest wait in the migration report.
    std::vector<const legacy_migration::LegacyMigrationMessage*> ordered;
    for (const auto& message : session.messages) ordered.push_back(&message);
    const std::size_t shown = std::min(ordered.size(), kShownFindings);
    std::partial_sort(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(shown), ordered.end(),
                      [&](const auto* a, const auto* b) {
                          if (a->severity != b->severity) return a->severity > b->severity;
                          return a < b;  // the analysis's order among equals
                      });
    ordered.resize(shown);
    for (const auto* message : ordered) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        const QColor colour = QColor::fromRgba(legacySeverityColour(message->severity));
        auto* severity = new QLabel(legacySeverityText(texts, message->severity), this);
        severity->setObjectName(QStringLiteral("legacyMigrationFindingSeverity"));
        severity->setStyleSheet(QStringLiteral("color:%1;font-weight:700;background:%2;border-radius:6px;padding:2px 8px;")
                                    .arg(colour.name(), legacyTint(colour.rgba(), 0.12)));
        row->addWidget(severity, 0, Qt::AlignTop);
        auto* sentence = legacyWrapped(legacyFindingSentence(*message), this);
        sentence->setObjectName(QStringLiteral("legacyMigrationFinding"));
        sentence->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(sentence, 1);
        layout->addLayout(row);
    }
    if (session.messages.size() > shown) {
        const auto more = static_cast<long long>(session.messages.size() - shown);
        auto* rest = legacyWrapped(QString::fromStdString(pluralText(LocalizationScope::current().language(),
                                                                     texts.moreFindings, more)),
                                   this);
        rest->setObjectName(QStringLiteral("legacyMigrationMoreFindings"));
        layout->addWidget(rest);
    }
}

void LegacyMigrationSessionCard::addSourceCounts(const LegacyMigrationTexts& texts,
                                                 const legacy_migration::LegacyMigrationSession& session,
                                                 QVBoxLayout* layout) {
    // The source side of the count rows the preview will complete.
    const std::pair<std::string_view, const char*> rows[] = {{texts.members, "borrowerDetails"},
                                                             {texts.physicalCopies, "itemDetails"},
                                                             {texts.circulationRecords, "issuedItem"},
                                                             {texts.payments, "paymentDetails"}};
    for (const auto& [label, table] : rows) {
        auto* row = new QHBoxLayout;
        row->addWidget(legacyWrapped(text(label), this), 1);
        auto* value = new QLabel(QString::number(legacyCount(session.counts, table)), this);
        value->setObjectName(QStringLiteral("legacyMigrationCount_%1").arg(QLatin1String(table)));
        row->addWidget(value);
        layout->addLayout(row);
    }
    const std::int64_t total = std::accumulate(session.counts.begin(), session.counts.end(), std::int64_t{0},
                                               [](std::int64_t sum, const auto& entry) { return sum + entry.second; });
    auto* sum = legacyWrapped(text(texts.sourceRecords) + QStringLiteral(": ") + QString::number(total), this);
    sum->setObjectName(QStringLiteral("legacyMigrationSourceRecords"));
    layout->addWidget(sum);
}

void LegacyMigrationSessionCard::addPreview(const LegacyMigrationTexts& texts,
                                            const legacy_migration::LegacyMigrationSession& session,
                                            const legacy_migration::LegacyMigrationPreview& preview,
                                            QVBoxLayout* layout) {
    struct Row {
        std::string_view label;
        const char* key;
        std::int64_t source;
        const char* table;
    };
    const Row rows[] = {
        {texts.members, "members", preview.totalSourceMembers(), "members"},
        {texts.physicalCopies, "copies", legacyCount(session.counts, "itemDetails"), "copies"},
        {texts.circulationRecords, "circulation", legacyCount(session.counts, "issuedItem"), "circulation_transactions"},
        {texts.payments, "payments", legacyCount(session.counts, "paymentDetails"), "account_invoices"},
    };
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->addWidget(legacyWrapped(text(row.label), this), 1);
        // Counts read the same way in every language: source, arrow, migrated. The isolate keeps
        // that order in a right-to-left row, where the bidirectional rules would swap the numbers.
        auto* value = new QLabel(QStringLiteral("\u2066%1  \u2192  %2\u2069")
                                     .arg(row.source)
                                     .arg(legacyCount(preview.tableCounts, row.table)),
                                 this);
        value->setObjectName(QStringLiteral("legacyMigrationPreviewCount_%1").arg(QLatin1String(row.key)));
        line->addWidget(value);
        layout->addLayout(line);
        if (std::string_view(row.key) == "members" && preview.recoveredMemberReferences() > 0) {
            auto* total = legacyWrapped(text(texts.membersTotal)
                                            .arg(preview.totalMembersReady())
                                            .arg(preview.sourceMembersReady())
                                            .arg(preview.recoveredMemberReferences()),
                                        this, TextRole::LabelSmall);
            total->setObjectName(QStringLiteral("legacyMigrationMembersTotal"));
            layout->addWidget(total);
        }
    }
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    auto* warnings = legacyWrapped(text(texts.needAttention).arg(preview.warningCount), this);
    warnings->setObjectName(QStringLiteral("legacyMigrationPreviewWarnings"));
    layout->addWidget(warnings);
    auto* review = legacyWrapped(text(texts.manualReview) + QStringLiteral(": ") + QString::number(preview.skippedMappingCount), this);
    review->setObjectName(QStringLiteral("legacyMigrationManualReview"));
    layout->addWidget(review);
    layout->addWidget(legacyWrapped(text(texts.imagesDetected) + QStringLiteral(": ") + QString::number(preview.mediaDetected), this));
    layout->addWidget(legacyWrapped(text(texts.imagesExported) + QStringLiteral(": ") + QString::number(preview.mediaExported), this));
    if (!preview.targetIsFresh) {
        auto* notFresh = legacyWrapped(text(texts.notFresh), this);
        notFresh->setObjectName(QStringLiteral("legacyMigrationNotFresh"));
        notFresh->setStyleSheet(QStringLiteral("color:%1;").arg(QColor::fromRgba(AppColors::error).name()));
        layout->addWidget(notFresh);
    }
    const Json validation = preview.report.contains("validation") ? preview.report["validation"] : Json::object();
    layout->addWidget(new LegacyMigrationDetails(texts, validation, this));
}

LegacyMigrationDetails::LegacyMigrationDetails(const LegacyMigrationTexts& texts, const Json& details, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("legacyMigrationDetails"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(4);
    auto* toggle = new QToolButton(this);
    toggle->setObjectName(QStringLiteral("legacyMigrationDetailsToggle"));
    toggle->setText(text(texts.details));
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setAutoRaise(true);
    legacyShowDetailsMark(toggle, false);
    layout->addWidget(toggle);
    // A plain-text view, filled the first time it opens: a large validation laid out as one
    // word-wrapped label stalls the dialog on every layout pass.
    auto* body = new QPlainTextEdit(this);
    body->setObjectName(QStringLiteral("legacyMigrationDetailsText"));
    body->setReadOnly(true);
    body->setLineWrapMode(QPlainTextEdit::NoWrap);
    body->setStyleSheet(QStringLiteral("font-family:monospace;"));
    body->setMinimumHeight(160);
    body->setVisible(false);
    layout->addWidget(body);
    connect(toggle, &QToolButton::toggled, this, [toggle, body, details, filled = false](bool open) mutable {
        legacyShowDetailsMark(toggle, open);
        if (open && !filled) {
            body->setPlainText(QString::fromStdString(details.dump(1, ' ', false, Json::error_handler_t::replace)));
            filled = true;
        }
        body->setVisible(open);
    });
}

}  // namespace shelvora

#include "moc_legacy_database_migration_cards.cpp"
