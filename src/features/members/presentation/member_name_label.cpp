#include "features/members/presentation/member_name_label.h"

#include <QResizeEvent>

#include "core/widgets/reading_side.h"
#include "features/members/presentation/member_match_delegate.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {

MemberNameLabel::MemberNameLabel(const QString& name, const QString& search, const QFont& font, QWidget* parent)
    : QLabel(parent), _name(name), _search(search) {
    setObjectName(QStringLiteral("member-card-name"));
    setFont(font);
    setTextFormat(Qt::RichText);
    setWordWrap(false);
    setAlignment(readingSideAlignment());
    setMinimumWidth(1);
    // Gives way to its neighbours rather than widen the card; as tall as one line of its font.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // A name in another script comes from a fallback font, which may stand taller.
    const QFontMetrics metrics(font);
    setFixedHeight(std::max(metrics.height(), metrics.boundingRect(name).height()) + 4);
    setToolTip(name);
    elide();
}

void MemberNameLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) elide();
}

void MemberNameLabel::elide() {
    // The marks are drawn in the same heavy weight, so the plain measure holds.
    const int room = std::max(1, contentsRect().width() - 2);
    const QString shown = elidedInReadingOrder(fontMetrics(), _name, room);
    _elided = shown != _name;
    setText(memberHighlightedHtml(shown, _search));
}

}  // namespace shelvora

#include "moc_member_name_label.cpp"
