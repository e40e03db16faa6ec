#include "core/printing/pdf/pdf_text_layer.h"

#include <zlib.h>

#include <QByteArrayView>

#include <algorithm>
#include <optional>
#include <string_view>

namespace shelvora::pdf {

int TextLayerNotes::objectsOnPage(int page) const {
    const auto found = _objects.find(page);
    return found == _objects.end() ? 0 : found->second;
}

void TextLayerNotes::countObjects(int page, int count) { _objects[page] += count; }

void TextLayerNotes::addSpan(int page, ActualTextSpan span) { _spans[page].push_back(std::move(span)); }

bool needsActualText(const QString& line, bool letterSpaced, bool rightToLeftDocument) {
    bool indic = false;
    bool mirrored = false;
    for (const QChar c : line) {
        mirrored = mirrored || c.hasMirrored();
        switch (c.script()) {
            case QChar::Script_Arabic:
            case QChar::Script_Hebrew:
            case QChar::Script_Syriac:
            case QChar::Script_Thaana: return false;
            case QChar::Script_Bengali:
            case QChar::Script_Devanagari:
            case QChar::Script_Gurmukhi:
            case QChar::Script_Gujarati:
            case QChar::Script_Oriya:
            case QChar::Script_Tamil:
            case QChar::Script_Telugu:
            case QChar::Script_Kannada:
            case QChar::Script_Malayalam:
            case QChar::Script_Sinhala: indic = true; break;
            default: break;
        }
    }
    return indic || (letterSpaced && !line.trimmed().isEmpty()) || (rightToLeftDocument && mirrored);
}

// Named, not anonymous: the file may share a unity batch with others that have helpers of these names.
namespace text_layer_detail {

// One indirect object of the file: its number and where its bytes lie.
struct PdfObjectPlace {
    int number = 0;
    qsizetype start = 0;
    qsizetype end = 0;
};

std::optional<QByteArray> inflatedStream(std::string_view compressed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    char chunk[1 << 15];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

std::optional<QByteArray> deflatedStream(const QByteArray& plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
                  static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return std::nullopt;
    }
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// A PDF text string in UTF-16 with its byte order mark, written in hex so no escaping is needed.
QByteArray actualTextString(const QString& text) {
    QByteArray hex("<FEFF");
    for (const QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    hex += '>';
    return hex;
}

// The "N 0 R" references after `key` in an object: the first one, or every one of the array that
// follows the key.
std::vector<int> references(const QByteArray& object, const QByteArray& key) {
    std::vector<int> numbers;
    const qsizetype at = object.indexOf(key);
    if (at < 0) return numbers;
    qsizetype from = at + key.size();
    while (from < object.size() && (object[from] == ' ' || object[from] == '\n' || object[from] == '\r')) ++from;
    const bool array = from < object.size() && object[from] == '[';
    const qsizetype close = array ? object.indexOf(']', from) : object.indexOf('R', from) + 1;
    if (close <= 0) return numbers;
    const QList<QByteArray> words = object.mid(from, close - from).replace('[', ' ').replace(']', ' ').simplified().split(' ');
    for (qsizetype w = 0; w + 2 < words.size(); ++w) {
        if (words[w + 1] != "0" || words[w + 2] != "R") continue;
        bool ok = false;
        const int number = words[w].toInt(&ok);
        if (ok) numbers.push_back(number);
        w += 2;
    }
    return numbers;
}

bool isPlainStateLine(const QByteArray& line) {
    return !line.contains("ET") && !line.contains('Q') && !line.contains("BT") && !line.contains("BDC") &&
           !line.contains("EMC");
}

// The page's content with its spans marked, or nothing when the content is not as noted.
std::optional<QByteArray> markedContent(const QByteArray& content, int notedObjects,
                                        const std::vector<ActualTextSpan>& spans) {
    QList<QByteArray> lines = content.split('\n');
    std::vector<qsizetype> begins;
    std::vector<qsizetype> ends;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] == "BT") begins.push_back(i);
        if (lines[i] == "ET") ends.push_back(i);
    }
    if (static_cast<int>(begins.size()) != notedObjects || begins.size() != ends.size()) return std::nullopt;
    // Insertions by line: text to put before and after it.
    std::map<qsizetype, QByteArray> before;
    std::map<qsizetype, QByteArray> after;
    for (const ActualTextSpan& span : spans) {
        const int last = span.firstObject + span.objectCount - 1;
        if (span.objectCount <= 0 || span.firstObject < 0 || last >= notedObjects) continue;
        qsizetype start = begins[static_cast<std::size_t>(span.firstObject)];
        // Take in the object's own saved graphics state, so the span holds balanced q ... Q pairs.
        for (qsizetype back = start - 1, steps = 0; back >= 0 && steps < 8; --back, ++steps) {
            if (lines[back] == "q") {
                start = back;
                break;
            }
            if (!isPlainStateLine(lines[back])) break;
        }
        qsizetype end = ends[static_cast<std::size_t>(last)];
        if (start != begins[static_cast<std::size_t>(span.firstObject)] && end + 1 < lines.size() && lines[end + 1] == "Q") {
            ++end;
        }
        before[start] += "/Span <</ActualText " + actualTextString(span.text) + ">> BDC\n";
        after[end] += "EMC\n";
    }
    QByteArray out;
    out.reserve(content.size() + 64 * static_cast<qsizetype>(spans.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto found = before.find(i); found != before.end()) out += found->second;
        out += lines[i];
        if (i + 1 < lines.size()) out += '\n';
        if (const auto found = after.find(i); found != after.end()) {
            if (i + 1 == lines.size()) out += '\n';
            out += found->second;
        }
    }
    return out;
}

// The content stream object rewritten with the marked content, or nothing when it is not one Qt wrote.
std::optional<QByteArray> rewrittenContentObject(const QByteArray& object, int number, int notedObjects,
                                                 const std::vector<ActualTextSpan>& spans) {
    const qsizetype dictEnd = object.indexOf(">>\nstream\n");
    if (dictEnd < 0) return std::nullopt;
    const qsizetype dataStart = dictEnd + 10;
    const qsizetype dataEnd = object.lastIndexOf("endstream");
    if (dataEnd < dataStart) return std::nullopt;
    qsizetype trimmedEnd = dataEnd;
    if (trimmedEnd > dataStart && object[trimmedEnd - 1] == '\n') --trimmedEnd;
    const std::string_view data(object.constData() + dataStart, static_cast<std::size_t>(trimmedEnd - dataStart));
    const bool compressed = object.left(dictEnd).contains("/FlateDecode");
    std::optional<QByteArray> plain =
        compressed ? inflatedStream(data) : std::optional<QByteArray>(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
    if (!plain) return std::nullopt;
    const std::optional<QByteArray> marked = markedContent(*plain, notedObjects, spans);
    if (!marked) return std::nullopt;
    const std::optional<QByteArray> body = compressed ? deflatedStream(*marked) : marked;
    if (!body) return std::nullopt;
    QByteArray out = QByteArray::number(number) + " 0 obj\n<<\n/Length " + QByteArray::number(body->size()) +
                     (compressed ? "\n/Filter /FlateDecode" : "") + "\n>>\nstream\n";
    out += *body;
    out += "\nendstream\nendobj\n";
    return out;
}

// Where the objects of a file Qt wrote lie, from its one cross-reference table.
struct PdfFileIndex {
    qsizetype startxref = 0;
    qsizetype xrefAt = 0;
    qsizetype entriesAt = 0;
    qsizetype trailerAt = 0;
    int count = 0;
    std::vector<PdfObjectPlace> places;  // in file order
    std::map<int, std::size_t> byNumber;
};

constexpr qsizetype kXrefEntry = 20;

std::optional<PdfFileIndex> indexedFile(const QByteArray& pdf) {
    PdfFileIndex index;
    index.startxref = pdf.lastIndexOf("startxref");
    if (index.startxref < 0) return std::nullopt;
    bool ok = false;
    index.xrefAt = pdf.mid(index.startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || index.xrefAt <= 0 || index.xrefAt >= index.startxref ||
        !QByteArrayView(pdf).sliced(index.xrefAt).startsWith("xref\n0 ")) {
        return std::nullopt;
    }
    const qsizetype countLineEnd = pdf.indexOf('\n', index.xrefAt + 5);
    index.count = pdf.mid(index.xrefAt + 7, countLineEnd - index.xrefAt - 7).trimmed().toInt(&ok);
    if (!ok || index.count <= 1) return std::nullopt;
    index.entriesAt = countLineEnd + 1;
    index.trailerAt = index.entriesAt + kXrefEntry * index.count;
    if (index.trailerAt >= pdf.size() || !QByteArrayView(pdf).sliced(index.trailerAt).startsWith("trailer")) {
        return std::nullopt;
    }
    for (int n = 1; n < index.count; ++n) {
        const QByteArray entry = pdf.mid(index.entriesAt + kXrefEntry * n, kXrefEntry);
        if (entry.size() != kXrefEntry || entry[17] != 'n') continue;
        const qsizetype offset = entry.left(10).toLongLong(&ok);
        if (!ok || offset <= 0 || offset >= index.xrefAt) return std::nullopt;
        index.places.push_back({n, offset, 0});
    }
    std::sort(index.places.begin(), index.places.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < index.places.size(); ++i) {
        index.places[i].end = i + 1 < index.places.size() ? index.places[i + 1].start : index.xrefAt;
        index.byNumber[index.places[i].number] = i;
    }
    return index;
}

QByteArray trailerOf(const QByteArray& pdf, const PdfFileIndex& index) {
    return pdf.mid(index.trailerAt, index.startxref - index.trailerAt);
}

// The rewritten content objects of the pages with spans, by object number.
std::map<int, QByteArray> markedContentObjects(const QByteArray& pdf, const PdfFileIndex& index,
                                               const TextLayerNotes& notes) {
    std::map<int, QByteArray> replaced;
    const auto objectBytes = [&](int number) -> QByteArray {
        const auto found = index.byNumber.find(number);
        if (found == index.byNumber.end()) return {};
        const PdfObjectPlace& place = index.places[found->second];
        return QByteArray::fromRawData(pdf.constData() + place.start, place.end - place.start);
    };
    // Pages in order, from the catalogue's page tree.
    const std::vector<int> roots = references(trailerOf(pdf, index), "/Root");
    if (roots.empty()) return replaced;
    const std::vector<int> treeRoot = references(objectBytes(roots.front()), "/Pages");
    if (treeRoot.empty()) return replaced;
    const std::vector<int> kids = references(objectBytes(treeRoot.front()), "/Kids");
    for (const auto& [page, spans] : notes.spans()) {
        if (page < 0 || page >= static_cast<int>(kids.size())) continue;
        const std::vector<int> contents = references(objectBytes(kids[static_cast<std::size_t>(page)]), "/Contents");
        if (contents.size() != 1) continue;
        const QByteArray object = objectBytes(contents.front());
        if (!object.startsWith(QByteArray::number(contents.front()) + " 0 obj\n")) continue;
        const std::optional<QByteArray> rewritten =
            rewrittenContentObject(object, contents.front(), notes.objectsOnPage(page), spans);
        if (rewritten) replaced[contents.front()] = *rewritten;
    }
    return replaced;
}

QByteArray xrefEntry(qsizetype offset) { return QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n"; }

}  // namespace text_layer_detail

QByteArray withActualText(const QByteArray& pdf, const TextLayerNotes& notes) {
    using namespace text_layer_detail;
    if (!notes.hasSpans()) return pdf;
    const std::optional<PdfFileIndex> index = indexedFile(pdf);
    if (!index) return pdf;
    const std::map<int, QByteArray> replaced = markedContentObjects(pdf, *index, notes);
    if (replaced.empty()) return pdf;

    QByteArray out;
    out.reserve(pdf.size() + 4096);
    out += pdf.left(index->places.empty() ? index->xrefAt : index->places.front().start);
    std::map<int, qsizetype> offsets;
    for (const PdfObjectPlace& place : index->places) {
        offsets[place.number] = out.size();
        const auto swap = replaced.find(place.number);
        if (swap != replaced.end()) {
            out += swap->second;
        } else {
            out.append(pdf.constData() + place.start, place.end - place.start);
        }
    }
    const qsizetype newXref = out.size();
    out += "xref\n0 " + QByteArray::number(index->count) + "\n";
    for (int n = 0; n < index->count; ++n) {
        const auto found = offsets.find(n);
        out += found == offsets.end() ? pdf.mid(index->entriesAt + kXrefEntry * n, kXrefEntry) : xrefEntry(found->second);
    }
    out += trailerOf(pdf, *index);
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out;
}

QByteArray actualTextUpdate(const char* pdf, qsizetype size, const TextLayerNotes& notes) {
    using namespace text_layer_detail;
    if (!notes.hasSpans() || pdf == nullptr || size <= 0) return {};
    const QByteArray file = QByteArray::fromRawData(pdf, size);
    const std::optional<PdfFileIndex> index = indexedFile(file);
    if (!index) return {};
    const std::map<int, QByteArray> replaced = markedContentObjects(file, *index, notes);
    const QByteArray trailer = trailerOf(file, *index);
    const qsizetype close = trailer.lastIndexOf(">>");
    if (replaced.empty() || close < 0) return {};
    // The file's end is the update's start (Qt ends it with a line break after %%EOF).
    const bool endsLine = file.endsWith('\n');
    QByteArray out = endsLine ? QByteArray() : QByteArray("\n");
    std::map<int, qsizetype> offsets;
    for (const auto& [number, object] : replaced) {
        offsets[number] = size + out.size();
        out += object;
    }
    const qsizetype newXref = size + out.size();
    out += "xref\n";
    // One subsection per run of consecutive object numbers.
    for (auto run = offsets.begin(); run != offsets.end();) {
        auto next = run;
        int length = 0;
        while (next != offsets.end() && next->first == run->first + length) {
            ++next;
            ++length;
        }
        out += QByteArray::number(run->first) + ' ' + QByteArray::number(length) + '\n';
        for (; run != next; ++run) out += xrefEntry(run->second);
    }
    out += trailer.left(close) + "/Prev " + QByteArray::number(index->xrefAt) + "\n" + trailer.mid(close);
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out;
}

}  // namespace shelvora::pdf
