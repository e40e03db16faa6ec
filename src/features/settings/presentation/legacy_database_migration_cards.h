#pragma once

#include <QFrame>

#include <optional>
#include <string>

#include "core/database/legacy_migration/legacy_migration_models.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace shelvora {

struct LegacyMigrationTexts;

// The name an archive field shows: the last element of the path, none for a blank path.
std::optional<QString> legacyArchiveFileName(const std::optional<std::string>& path);
// The whole percentage of a progress report (0 without a total).
int legacyProgressPercent(const legacy_migration::LegacyMigrationProgress& progress);

// A bordered box tinted with its colour: the page's failure and information notices.
class LegacyMigrationNotice : public QFrame {
    Q_OBJECT
public:
    LegacyMigrationNotice(const QString& name, QRgb colour, const QString& message, QWidget* parent = nullptr);
    QString message() const;

private:
    QLabel* _message = nullptr;
};

// The stage being worked on, "75% (3 / 4)" when the step has a total, and a bar that runs
// without a value when it has none.
class LegacyMigrationProgressSection : public QFrame {
    Q_OBJECT
public:
    LegacyMigrationProgressSection(const LegacyMigrationTexts& texts, const legacy_migration::LegacyMigrationProgress& progress,
                                   QWidget* parent = nullptr);

    // Shows a later report in place: the page redraws nothing else while work goes on.
    void setProgress(const LegacyMigrationTexts& texts, const legacy_migration::LegacyMigrationProgress& progress);

private:
    QLabel* _stage = nullptr;
    QLabel* _value = nullptr;  // only while the report has a total
    QHBoxLayout* _row = nullptr;
    QProgressBar* _bar = nullptr;
};

// The two optional image archives: one field per archive with its file name and a remove button.
class LegacyMigrationArchiveCard : public QFrame {
    Q_OBJECT
public:
    LegacyMigrationArchiveCard(const LegacyMigrationTexts& texts, const std::optional<std::string>& coverImagesZip,
                               const std::optional<std::string>& profileImagesZip, bool enabled, QWidget* parent = nullptr);

signals:
    void pickRequested(legacy_migration::LegacyMigrationArea area);
    void clearRequested(legacy_migration::LegacyMigrationArea area);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* archiveField(const LegacyMigrationTexts& texts, legacy_migration::LegacyMigrationArea area,
                          const QString& label, const std::optional<std::string>& path, bool enabled);
    class QBoxLayout* _fields = nullptr;
};

// "Validation and reconciliation details": collapsed, it opens on the JSON (one space per level).
class LegacyMigrationDetails : public QWidget {
    Q_OBJECT
public:
    LegacyMigrationDetails(const LegacyMigrationTexts& texts, const legacy_migration::Json& details,
                           QWidget* parent = nullptr);
};

// What the analysis found: the file, the recognised database model, the source counts (or, with a
// preview, source and migrated counts side by side with the preview's figures) and each finding
// with its severity. While a preview is being computed a bar runs without a value.
class LegacyMigrationSessionCard : public QFrame {
    Q_OBJECT
public:
    LegacyMigrationSessionCard(const LegacyMigrationTexts& texts, const legacy_migration::LegacyMigrationSession& session,
                               const std::optional<legacy_migration::LegacyMigrationPreview>& preview = std::nullopt,
                               bool previewPending = false, QWidget* parent = nullptr);

private:
    void addSourceCounts(const LegacyMigrationTexts& texts, const legacy_migration::LegacyMigrationSession& session,
                         class QVBoxLayout* layout);
    void addPreview(const LegacyMigrationTexts& texts, const legacy_migration::LegacyMigrationSession& session,
                    const legacy_migration::LegacyMigrationPreview& preview, class QVBoxLayout* layout);
};

}  // namespace shelvora
