#pragma once

#include <QLabel>

namespace shelvora {

// A text on one line of a row: a text too long for its room (one long word cannot wrap) ends in
// "…" at its own reading end, and the whole text is in the tooltip.
class ElidedLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLineLabel(const QString& text, QWidget* parent = nullptr);

    const QString& fullText() const { return _text; }
    bool isElided() const { return _elided; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString _text;
    bool _elided = false;
};

}  // namespace shelvora
