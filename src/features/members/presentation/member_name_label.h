#pragma once

#include <QLabel>

namespace shelvora {

// A member's name on one line of a card or tile. A name too long for its room ends in "…" at its
// own reading end (the left for an Arabic name); the whole name is in the tooltip. The applied
// search is marked in what is shown.
class MemberNameLabel : public QLabel {
    Q_OBJECT
public:
    MemberNameLabel(const QString& name, const QString& search, const QFont& font, QWidget* parent = nullptr);

    const QString& fullName() const { return _name; }
    bool isElided() const { return _elided; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString _name;
    QString _search;
    bool _elided = false;
};

}  // namespace shelvora
