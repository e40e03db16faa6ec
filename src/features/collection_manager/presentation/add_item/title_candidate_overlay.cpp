#include "features/collection_manager/presentation/add_item/title_candidate_overlay.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/utils/text.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/hover_image_preview.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "features/collection_manager/domain/catalog_discovery_texts.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {
namespace {

constexpr int kCandidatePanelMaxWidth = 980;
constexpr int kCandidatePanelMaxHeight = 640;
constexpr int kCandidateCoverWidth = 58;
constexpr int kCandidateCoverHeight = 86;

const CatalogDiscoveryTexts& candidateTexts() { return catalogDiscoveryTexts(LocalizationScope::current()); }

QString candidateText(std::string_view text) { return LocalizationScope::text(text); }

QString candidatePlain(const std::string& text) { return QString::fromStdString(trim(text)); }

bool candidateDark() { return AppTheme::isDarkActive(); }

QColor candidateSourceColour(CatalogProviderStatus status) {
    switch (status) {
        case CatalogProviderStatus::searching:
        case CatalogProviderStatus::fulfilled: return QColor::fromRgba(AppColors::brandTeal);
        case CatalogProviderStatus::missed: return QColor::fromRgba(AppColors::forTheme(candidateDark()).mutedText);
        case CatalogProviderStatus::failed: break;
    }
    return QColor::fromRgba(AppColors::error);
}

// The face of a candidate cover: the picture, or the book mark.
class CandidateCoverFace : public QWidget {
public:
    explicit CandidateCoverFace(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(kCandidateCoverWidth, kCandidateCoverHeight);
    }
    void setPicture(const QPixmap& picture) {
        _picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        CoverPreviewFrame::paintCover(painter, rect(),
                                      _picture.isNull() ? CoverPreviewFrame::Shown::Placeholder
                                                        : CoverPreviewFrame::Shown::Picture,
                                      _picture, QStringLiteral("book"), QString(), 10);
    }

private:
    QPixmap _picture;
};

// Plain text of at most `lines` lines, the last one cut with an ellipsis.
class CandidateClippedText : public QWidget {
public:
    CandidateClippedText(QString text, int lines, QWidget* parent = nullptr)
        : QWidget(parent), _text(std::move(text)), _lines(lines) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(fontMetrics().lineSpacing() * (_text.isEmpty() ? 0 : _lines));
        setToolTip(_text.size() > 140 ? QString() : _text);
    }
    const QString& text() const { return _text; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (_text.isEmpty()) return;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics = fontMetrics();
        QTextLayout layout(_text, font());
        QTextOption option;
        // The text keeps its own direction and starts on the screen's reading side.
        option.setTextDirection(Qt::LayoutDirectionAuto);
        option.setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int y = 0;
        for (int line = 0; line < _lines; ++line) {
            QTextLine text = layout.createLine();
            if (!text.isValid()) break;
            text.setLineWidth(width());
            if (line == _lines - 1 && text.textStart() + text.textLength() < _text.size()) {
                const QString rest = elidedInReadingOrder(metrics, _text.mid(text.textStart()), width());
                const int flags =
                    (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop;
                painter.drawText(QRect(0, y, width(), metrics.lineSpacing()), flags, rest);
                break;
            }
            text.draw(&painter, QPointF(0, y - text.y()));
            y += metrics.lineSpacing();
        }
        layout.endLayout();
    }

private:
    QString _text;
    int _lines;
};

QLabel* candidatePlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Titles and names are often Latin in an Arabic screen: they start on the reading side.
    label->setAlignment(readingSideAlignment(Qt::AlignTop));
    return label;
}

// In a right-to-left screen a source entry reads from the right even though it starts with a
// Latin name.
QString candidateReadingOrder(const QString& text) {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QChar(0x200F) + text : text;
}

}  // namespace

// --- CatalogCandidateCover ----------------------------------------------------------------------

CatalogCandidateCover::CatalogCandidateCover(const QString& url, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("catalogCandidateCover"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* face = new CandidateCoverFace();
    _face = face;
    layout->addWidget(face);
    setFixedSize(kCandidateCoverWidth + 4, kCandidateCoverHeight + 4);
    // Outside addresses are fetched only over https.
    if (!url.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) return;
    _state = State::Loading;
    _spinner = new BusySpinner(18, QColor::fromRgba(AppColors::brandTeal), this);
    _spinner->move((width() - 18) / 2, (height() - 18) / 2);
    _spinner->raise();
    QPointer<CatalogCandidateCover> self(this);
    CoverPreviewFrame::loadPicture(this, url.trimmed(), [self](QPixmap picture) {
        if (self) self->loaded(picture);
    });
}

void CatalogCandidateCover::loaded(const QPixmap& picture) {
    delete _spinner;
    _spinner = nullptr;
    if (picture.isNull()) {
        _state = State::Failed;
        return;
    }
    _state = State::Loaded;
    auto* face = static_cast<CandidateCoverFace*>(_face);
    face->setPicture(picture);
    // The loaded cover is enlarged on hover or tap.
    layout()->removeWidget(face);
    auto* preview = new HoverImagePreview(picture, face,
                                          {.previewWidth = 240, .previewHeight = 360, .cornerRadius = 20}, this);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(preview);
    preview->show();
}

// --- TitleCandidateOverlay ----------------------------------------------------------------------

QString TitleCandidateOverlay::sourceEntryText(const std::string& provider, CatalogProviderStatus status,
                                               std::optional<int> count) {
    QString text = QString::fromStdString(discoveryProviderLabel(provider)) + QStringLiteral(": ") +
                   candidateText(discoveryStatusLabel(candidateTexts(), status));
    const bool counted = status == CatalogProviderStatus::fulfilled || status == CatalogProviderStatus::missed;
    if (count && counted) text += QStringLiteral(" (%1)").arg(*count);
    return text;
}

TitleCandidateOverlay::TitleCandidateOverlay(CatalogDiscoverySettings settings, std::function<void()> onClose,
                                             std::function<void(const CatalogDiscoveryRecord&)> onSelect, QWidget* parent)
    : QWidget(parent), _settings(std::move(settings)), _onClose(std::move(onClose)), _onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("titleCandidateOverlay"));
    setAttribute(Qt::WA_StyledBackground, false);
    const CatalogDiscoveryTexts& texts = candidateTexts();
    const bool dark = candidateDark();

    _panel = new QFrame(this);
    _panel->setObjectName(QStringLiteral("titleCandidatePanel"));
    _panel->setAutoFillBackground(true);
    _panel->setStyleSheet(QStringLiteral("QFrame#titleCandidatePanel{background:%1;border:1px solid %2;border-radius:20px;}")
                              .arg(QColor::fromRgba(AppColors::forTheme(dark).surface).name(),
                                   QColor::fromRgba(AppColors::forTheme(dark).border).name()));
    auto* column = new QVBoxLayout(_panel);
    column->setContentsMargins(20, 16, 16, 16);
    column->setSpacing(10);

    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    _title = new QLabel(candidateText(texts.titleResults));
    _title->setObjectName(QStringLiteral("titleCandidateTitle"));
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    _query = new QLabel();
    _query->setObjectName(QStringLiteral("titleCandidateQuery"));
    _query->setTextFormat(Qt::PlainText);
    _query->setAlignment(readingSideAlignment());
    _query->setStyleSheet(QStringLiteral("color:%1;").arg(QColor::fromRgba(AppColors::forTheme(dark).mutedText).name()));
    titles->addWidget(_title);
    titles->addWidget(_query);
    header->addLayout(titles, 1);
    _close = new QToolButton();
    _close->setObjectName(QStringLiteral("titleCandidateClose"));
    _close->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText))));
    _close->setToolTip(candidateText(texts.close));
    _close->setAccessibleName(candidateText(texts.close));
    connect(_close, &QToolButton::clicked, this, [this] {
        if (_onClose) _onClose();
    });
    header->addWidget(_close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* stripScroll = new QScrollArea();
    stripScroll->setObjectName(QStringLiteral("titleCandidateStrip"));
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setWidgetResizable(true);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setFixedHeight(34);
    _strip = new QWidget();
    auto* stripRow = new QHBoxLayout(_strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(18);
    for (const std::string& provider : discoverySourceOrder()) {
        auto* entry = new QWidget();
        entry->setObjectName(QStringLiteral("titleCandidateSource-") + QString::fromStdString(provider));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* spinner = new BusySpinner(12, QColor::fromRgba(AppColors::brandTeal));
        spinner->setObjectName(QStringLiteral("sourceSpinner"));
        auto* label = new QLabel();
        label->setObjectName(QStringLiteral("sourceText"));
        label->setTextFormat(Qt::PlainText);
        row->addWidget(spinner);
        row->addWidget(label);
        stripRow->addWidget(entry);
        _sourceEntries.emplace_back(provider, entry);
    }
    stripRow->addStretch(1);
    stripScroll->setWidget(_strip);
    column->addWidget(stripScroll);
    _progress = new QProgressBar();
    _progress->setObjectName(QStringLiteral("titleCandidateProgress"));
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(3);
    column->addWidget(_progress);

    _empty = new QWidget();
    auto* emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->addStretch(1);
    _emptySpinner = new BusySpinner(28, QColor::fromRgba(AppColors::brandTeal));
    emptyColumn->addWidget(_emptySpinner, 0, Qt::AlignHCenter);
    _emptyStatus = new QLabel();
    _emptyStatus->setObjectName(QStringLiteral("titleCandidateStatus"));
    _emptyStatus->setTextFormat(Qt::PlainText);
    _emptyStatus->setWordWrap(true);
    _emptyStatus->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(_emptyStatus);
    emptyColumn->addStretch(1);
    column->addWidget(_empty, 1);

    _list = new QScrollArea();
    _list->setObjectName(QStringLiteral("titleCandidateList"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setWidgetResizable(true);
    auto* listContent = new QWidget();
    _cardColumn = new QVBoxLayout(listContent);
    _cardColumn->setContentsMargins(0, 0, 6, 0);
    _cardColumn->setSpacing(12);
    _cardColumn->addStretch(1);
    _list->setWidget(listContent);
    column->addWidget(_list, 1);

    if (parent) parent->installEventFilter(this);
    setState(State{});
}

void TitleCandidateOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::withOpacity(AppColors::black, 0.42));
}

bool TitleCandidateOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) placePanel();
    return QWidget::eventFilter(watched, event);
}

void TitleCandidateOverlay::placePanel() {
    if (QWidget* host = parentWidget()) setGeometry(host->rect());
    const int width = std::min(kCandidatePanelMaxWidth, std::max(0, this->width() - 32));
    const int height = std::min(kCandidatePanelMaxHeight, std::max(0, this->height() - 32));
    _panel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void TitleCandidateOverlay::setState(const State& state) {
    const CatalogDiscoveryTexts& texts = candidateTexts();
    _title->setText(candidateText(state.mode == QLatin1String("author") ? texts.authorResults : texts.titleResults));
    _query->setText(state.query);
    _query->setVisible(!state.query.isEmpty());
    _progress->setVisible(state.searching);
    rebuildStrip(state);
    const bool empty = state.candidates.empty();
    _empty->setVisible(empty);
    _list->setVisible(!empty);
    _emptySpinner->setVisible(empty && state.searching);
    _emptyStatus->setText(state.status.isEmpty() ? candidateText(texts.checking) : state.status);
    rebuildCards(state);
    placePanel();
}

void TitleCandidateOverlay::rebuildStrip(const State& state) {
    for (const auto& [provider, entry] : _sourceEntries) {
        // A source that has not reported is still being asked while the lookup runs.
        const auto reported = state.steps.statusOf(provider);
        const CatalogProviderStatus status =
            reported.value_or(state.searching ? CatalogProviderStatus::searching : CatalogProviderStatus::missed);
        const auto counted = state.counts.find(provider);
        const std::optional<int> count =
            counted == state.counts.end() ? std::nullopt : std::optional<int>(counted->second);
        auto* label = entry->findChild<QLabel*>(QStringLiteral("sourceText"));
        label->setText(candidateReadingOrder(sourceEntryText(provider, status, count)));
        label->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(candidateSourceColour(status).name()));
        entry->findChild<BusySpinner*>(QStringLiteral("sourceSpinner"))
            ->setVisible(status == CatalogProviderStatus::searching);
    }
}

void TitleCandidateOverlay::rebuildCards(const State& state) {
    // Cards stay while the list is the same, so covers are not fetched again on every report.
    if (_cardsBuilt && state.candidates == _shownCandidates) return;
    for (QFrame* card : _cards) delete card;
    _cards.clear();
    for (const CatalogDiscoveryRecord& record : state.candidates) {
        QFrame* card = buildCard(record);
        _cardColumn->insertWidget(_cardColumn->count() - 1, card);
        _cards.push_back(card);
    }
    _shownCandidates = state.candidates;
    _cardsBuilt = true;
}

QFrame* TitleCandidateOverlay::buildCard(const CatalogDiscoveryRecord& record) {
    const CatalogDiscoveryTexts& texts = candidateTexts();
    const bool dark = candidateDark();
    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("titleCandidateCard"));
    card->setStyleSheet(QStringLiteral("QFrame#titleCandidateCard{border:1px solid %1;border-radius:14px;}")
                            .arg(QColor::fromRgba(AppColors::forTheme(dark).border).name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(14);
    row->addWidget(new CatalogCandidateCover(QString::fromStdString(catalogCandidateCoverUrl(record, _settings))), 0,
                   Qt::AlignTop);

    auto* details = new QVBoxLayout();
    details->setSpacing(3);
    const QString title = candidatePlain(record.title);
    auto* titleLabel = candidatePlainLabel(title.isEmpty() ? candidateText(texts.notSet) : title, card);
    titleLabel->setObjectName(QStringLiteral("candidateTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    details->addWidget(titleLabel);

    std::vector<std::string> facts;
    const std::string authors = join(record.authors, ", ");
    for (const std::string* part : {&authors, &record.publisher, &record.publishedYear}) {
        if (!isBlank(*part)) facts.push_back(trim(*part));
    }
    const std::string source = record.source ? trim(*record.source) : std::string();
    if (!source.empty()) facts.push_back(source);
    if (!facts.empty()) {
        auto* line = candidatePlainLabel(QString::fromStdString(join(facts, " - ")), card);
        line->setObjectName(QStringLiteral("candidateFacts"));
        line->setStyleSheet(QStringLiteral("color:%1;").arg(QColor::fromRgba(AppColors::forTheme(dark).mutedText).name()));
        details->addWidget(line);
    }
    std::vector<std::string> identifiers;
    if (!isBlank(record.isbn13)) identifiers.push_back("ISBN-13 " + trim(record.isbn13));
    if (!isBlank(record.isbn10)) identifiers.push_back("ISBN-10 " + trim(record.isbn10));
    auto* ids = candidatePlainLabel(identifiers.empty() ? candidateText(texts.notSet)
                                                        : QString::fromStdString(join(identifiers, " / ")),
                                    card);
    ids->setObjectName(QStringLiteral("candidateIdentifiers"));
    details->addWidget(ids);
    std::string description = trim(record.description);
    if (description.empty()) {
        std::vector<std::string> subjects(record.subjects.begin(),
                                          record.subjects.begin() + std::min<std::size_t>(6, record.subjects.size()));
        description = join(subjects, ", ");
    }
    if (description.empty()) description = authors;
    auto* about = new CandidateClippedText(QString::fromStdString(description), 2, card);
    about->setObjectName(QStringLiteral("candidateDescription"));
    details->addWidget(about);
    row->addLayout(details, 1);

    auto* select = new QPushButton(candidateText(texts.select));
    select->setObjectName(QStringLiteral("candidateSelect"));
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, [this, record] {
        if (_onSelect) _onSelect(record);
    });
    row->addWidget(select, 0, Qt::AlignVCenter);
    return card;
}

QStringList TitleCandidateOverlay::sourceTexts() const {
    QStringList texts;
    for (const auto& [provider, entry] : _sourceEntries) {
        QString text = entry->findChild<QLabel*>(QStringLiteral("sourceText"))->text();
        if (text.startsWith(QChar(0x200F))) text.remove(0, 1);
        texts << text;
    }
    return texts;
}

bool TitleCandidateOverlay::sourceSpinning(const std::string& provider) const {
    for (const auto& [name, entry] : _sourceEntries) {
        if (name == provider) return !entry->findChild<BusySpinner*>(QStringLiteral("sourceSpinner"))->isHidden();
    }
    return false;
}

bool TitleCandidateOverlay::showsEmptySpinner() const { return !_emptySpinner->isHidden() && !_empty->isHidden(); }

}  // namespace shelvora

#include "moc_title_candidate_overlay.cpp"
