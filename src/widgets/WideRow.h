#pragma once

#include <QFontMetricsF>
#include <QString>

#include <vector>

namespace merivand {

// A list row too long to lay out whole at every paint: its display text,
// measured once in chunks of characters, so that the part of it in view
// is found from a horizontal position and drawn alone.  (Text decoded from
// the code page has no surrogate pairs for a chunk's end to split.)
class WideRow {
public:
    static constexpr int kChunkCharacters = 1024;

    WideRow(QString text, const QFontMetricsF& metrics);

    const QString& text() const { return text_; }
    // The advance of the whole text: the sum of the chunks' advances.
    double width() const { return chunkLefts_.back(); }

    // The whole chunks that cover the advances [from, to) of the text:
    // characters [first, first + length), the first of them `left` from
    // the start of the text.  Empty where the text does not reach.
    struct Slice {
        qsizetype first = 0;
        qsizetype length = 0;
        double left = 0;
    };
    Slice slice(double from, double to) const;

private:
    QString text_;
    std::vector<qsizetype> chunkStarts_;    // the first character of each chunk, then the text's size
    std::vector<double> chunkLefts_;  // the advance before each chunk, then the whole width
};

} // namespace merivand
