#pragma once

#include <QByteArray>
#include <QPdfWriter>
#include <QString>

#include <map>
#include <vector>

// The searchable text of a written PDF. Qt's PDF engine maps a glyph back to a character only
// through the font's character map, so Bengali conjuncts (glyphs no character maps to, in visual
// order) and letter-spaced words read wrongly when a PDF is searched or copied. The drawing side
// notes which text objects of a page form such a line; when the file is finished, those objects are
// wrapped in a marked-content span whose /ActualText carries the line as written.
namespace shelvora::pdf {

struct ActualTextSpan {
    int firstObject = 0;  // index of the first text object (BT ... ET) of the page
    int objectCount = 0;
    QString text;
};

class TextLayerNotes {
public:
    // Text objects drawn so far on the page.
    int objectsOnPage(int page) const;
    void countObjects(int page, int count);
    void addSpan(int page, ActualTextSpan span);
    bool hasSpans() const { return !_spans.empty(); }
    // Spans and object counts by page (counted from 0).
    const std::map<int, std::vector<ActualTextSpan>>& spans() const { return _spans; }
    const std::map<int, int>& objectCounts() const { return _objects; }

private:
    std::map<int, int> _objects;
    std::map<int, std::vector<ActualTextSpan>> _spans;
};

// A PDF writer that keeps the notes of what the surfaces drawing on it wrote.
class NotedPdfWriter : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;
    TextLayerNotes& textLayer() { return _notes; }

private:
    TextLayerNotes _notes;
};

// Whether a line needs its written text beside its glyphs: Indic scripts (conjuncts and reordered
// vowel signs) and letter-spaced text do, and so does a left-to-right line with brackets in a
// right-to-left document (readers would mirror them); Arabic does not (readers put its presentation
// forms back in order themselves, and a span would be reversed by some of them).
bool needsActualText(const QString& line, bool letterSpaced, bool rightToLeftDocument = false);

// The PDF with every noted span wrapped in /ActualText. A file whose layout is not the one Qt
// writes (or whose page holds a different number of text objects than noted) comes back unchanged
// for that page.
QByteArray withActualText(const QByteArray& pdf, const TextLayerNotes& notes);
// The same spans for a file already written, which may be hundreds of megabytes (a card batch): the
// bytes to append to it, an update holding the rewritten page contents and a cross-reference section
// for them that points back to Qt's. Empty when nothing is to change.
QByteArray actualTextUpdate(const char* pdf, qsizetype size, const TextLayerNotes& notes);

}  // namespace shelvora::pdf
