#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_record.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"
#include "features/collection_manager/domain/catalog_discovery_form.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

class BusySpinner;

// The cover of one candidate, 58 by 86: the picture once loaded (enlarged on hover), a book mark
// while there is none, with a turning ring while it loads.
class CatalogCandidateCover : public QWidget {
    Q_OBJECT
public:
    // Only an https address is loaded.
    CatalogCandidateCover(const QString& url, QWidget* parent = nullptr);
    enum class State { None, Loading, Loaded, Failed };
    State state() const { return _state; }

private:
    void loaded(const QPixmap& picture);

    State _state = State::None;
    QWidget* _face = nullptr;
    BusySpinner* _spinner = nullptr;
};

// Lists the candidates of a title, author, ISSN or OCLC lookup over the add-item dialog: which
// sources are still being asked and what each answered, then one card per candidate with its
// "Select" button. It keeps no state of its own; the dialog hands it the lookup's state after
// every change.
class TitleCandidateOverlay : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString query;
        QString mode = QStringLiteral("title");  // "title", "author", "issn" or "oclc"
        std::vector<CatalogDiscoveryRecord> candidates;
        bool searching = false;
        DiscoverySourceSteps steps;
        std::map<std::string, int> counts;
        QString status;
    };

    TitleCandidateOverlay(CatalogDiscoverySettings settings, std::function<void()> onClose,
                          std::function<void(const CatalogDiscoveryRecord&)> onSelect, QWidget* parent);

    void setState(const State& state);

    QLabel* titleLabel() const { return _title; }
    QToolButton* closeButton() const { return _close; }
    // The text of each source entry, in strip order.
    QStringList sourceTexts() const;
    bool sourceSpinning(const std::string& provider) const;
    QLabel* emptyStatus() const { return _emptyStatus; }
    bool showsEmptySpinner() const;
    QProgressBar* progress() const { return _progress; }
    // The cards in list order.
    const std::vector<QFrame*>& cards() const { return _cards; }

    // One source entry's text: "Open Library: Found (3)".
    static QString sourceEntryText(const std::string& provider, CatalogProviderStatus status, std::optional<int> count);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePanel();
    void rebuildStrip(const State& state);
    void rebuildCards(const State& state);
    QFrame* buildCard(const CatalogDiscoveryRecord& record);

    CatalogDiscoverySettings _settings;
    std::function<void()> _onClose;
    std::function<void(const CatalogDiscoveryRecord&)> _onSelect;
    std::vector<CatalogDiscoveryRecord> _shownCandidates;
    bool _cardsBuilt = false;

    QFrame* _panel = nullptr;
    QLabel* _title = nullptr;
    QLabel* _query = nullptr;
    QToolButton* _close = nullptr;
    QWidget* _strip = nullptr;
    std::vector<std::pair<std::string, QWidget*>> _sourceEntries;
    QProgressBar* _progress = nullptr;
    QWidget* _empty = nullptr;
    BusySpinner* _emptySpinner = nullptr;
    QLabel* _emptyStatus = nullptr;
    QScrollArea* _list = nullptr;
    QVBoxLayout* _cardColumn = nullptr;
    std::vector<QFrame*> _cards;
};

}  // namespace shelvora
