#include "features/settings/presentation/software_release_notes_list.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFrame>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"

namespace shelvora {

namespace {

constexpr int kEntryGap = 12;

// Widgets report their own role to assistive technology; a label would be read as plain text.
QAccessibleInterface* headingAccessibility(const QString& key, QObject* object) {
    if (key == QLatin1String("shelvora::ReleaseNoteHeading") && object && object->isWidgetType()) {
        auto* label = static_cast<QLabel*>(object);
        return new QAccessibleWidget(label, QAccessible::Heading, label->text());
    }
    return nullptr;
}

QString plain(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

ReleaseNoteHeading::ReleaseNoteHeading(const QString& version, QWidget* parent) : QLabel(parent) {
    static const bool registered = [] {
        QAccessible::installFactory(&headingAccessibility);
        return true;
    }();
    Q_UNUSED(registered);
    setObjectName(QStringLiteral("releaseVersion"));
    // Texts from the release service are shown as they are, never read as markup.
    setTextFormat(Qt::PlainText);
    setText(version);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAccessibleName(version);
    AppTheme::setTextRole(this, TextRole::BodyLarge);
    setStyleSheet(QStringLiteral("font-weight: 700;"));
}

SoftwareReleaseNotesList::SoftwareReleaseNotesList(SoftwareReleaseInfo release, QWidget* parent)
    : QScrollArea(parent), _release(std::move(release)) {
    setObjectName(QStringLiteral("softwareReleaseNotesList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMaximumHeight(kMaxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    build();
}

std::vector<SoftwareReleaseNote> SoftwareReleaseNotesList::entriesFor(const SoftwareReleaseInfo& release) {
    if (!release.pendingReleases.empty()) return release.pendingReleases;
    return {SoftwareReleaseNote{release.latestVersion.value_or(""), release.releaseNotes}};
}

void SoftwareReleaseNotesList::build() {
    const AppLocalizations& l = LocalizationScope::current();
    const bool dark = AppTheme::isDarkActive();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("releaseEntries"));
    auto* layout = new QVBoxLayout(content);
    // A little room between the text and the scroll bar when there is one.
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(kEntryGap);

    // Versions and notes often come in English: they start where the interface's lines start
    // rather than where their own script would put them.
    const Qt::Alignment start = readingSideAlignment(Qt::AlignTop);
    const std::vector<SoftwareReleaseNote> entries = entriesFor(_release);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(content);
            divider->setObjectName(QStringLiteral("releaseDivider"));
            divider->setFrameShape(QFrame::NoFrame);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background-color: %1;")
                                       .arg(QColor::fromRgba(AppColors::forTheme(dark).border).name()));
            layout->addWidget(divider);
        }
        auto* entry = new QWidget(content);
        entry->setObjectName(QStringLiteral("releaseEntry"));
        auto* entryLayout = new QVBoxLayout(entry);
        entryLayout->setContentsMargins(0, 0, 0, 0);
        entryLayout->setSpacing(4);
        auto* heading = new ReleaseNoteHeading(plain(entries[i].version), entry);
        heading->setAlignment(start);
        entryLayout->addWidget(heading);

        const QString text = plain(entries[i].releaseNotes);
        const bool blank = text.trimmed().isEmpty();
        auto* notes = new QLabel(entry);
        notes->setObjectName(QStringLiteral("releaseNotes"));
        notes->setTextFormat(Qt::PlainText);
        notes->setText(blank ? LocalizationScope::text(l.softwareUpdate_notesUnavailable())
                             : text);
        notes->setAlignment(start);
        notes->setWordWrap(true);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        AppTheme::setTextRole(notes, TextRole::BodyMedium);
        entryLayout->addWidget(notes);
        layout->addWidget(entry);
    }
    layout->addStretch();
    setWidget(content);  // deletes the content of an earlier build
    // The entries settle their size once styled; the list's own size follows them.
    content->installEventFilter(this);
    updateGeometry();
}

int SoftwareReleaseNotesList::contentHeight(int width) const {
    const QWidget* content = widget();
    if (!content) return 0;
    // Measured as if the scroll bar were shown: that is the narrowest the entries get, so a list
    // that fits never ends up needing the bar because the bar took its width.
    const int inner = std::max(0, width - 2 * frameWidth() - verticalScrollBar()->sizeHint().width());
    if (content->hasHeightForWidth()) return content->heightForWidth(inner);
    return content->sizeHint().height();
}

int SoftwareReleaseNotesList::heightForWidth(int width) const {
    return std::min(kMaxHeight, contentHeight(width) + 2 * frameWidth());
}

int SoftwareReleaseNotesList::layoutWidth() const {
    // Before its first layout the list has no real width; a typical one is a fair guess.
    return testAttribute(Qt::WA_Resized) ? width() : 480;
}

QSize SoftwareReleaseNotesList::sizeHint() const { return {layoutWidth(), heightForWidth(layoutWidth())}; }

// As high as its entries up to the limit: a layout short of room must not squeeze it into
// scrolling a list that would fit.
QSize SoftwareReleaseNotesList::minimumSizeHint() const { return {120, heightForWidth(layoutWidth())}; }

void SoftwareReleaseNotesList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    updateGeometry();  // wrapped notes need another height at another width
}

bool SoftwareReleaseNotesList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void SoftwareReleaseNotesList::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) build();
}

}  // namespace shelvora

#include "moc_software_release_notes_list.cpp"
