#include "grep/GrepSink.h"

#include "grep/GrepStreams.h"
#include "scan/PackedValues.h"

#include <algorithm>
#include <cstring>

namespace merivand {

namespace {

// What the host says of its error, as grep tells it.
std::string hostWords(const FileEnd& end)
{
    return end.hostError != 0 ? std::strerror(end.hostError) : std::string(end.error);
}

} // namespace

GrepSink::GrepSink(const HitPrinter& printer, GrepStreams& streams, bool countsMatches)
    : printer_(printer), streams_(streams), countsMatches_(countsMatches)
{
}

// The spans are found when asked for: only JSON counts them.
// Outside JSON a hit has no bytes of its own besides its line: a batch of
// hit lines alone, as most are, goes out as it is.
void GrepSink::form(const SearchedFile& file, const Hit& hit, FormedHits& into) const
{
    printer_.hit(into.lines, file.path, hit);
    if (countsMatches_) {
        into.locations += static_cast<char>(Piece::Hit);
        appendBytes(into.locations, static_cast<std::uint64_t>(std::max<std::size_t>(hit.spans.size(), 1)));
    }
    into.endHit();
}

void GrepSink::message(const SearchedFile* file, std::string_view text, FormedHits& into, Piece piece) const
{
    into.lines += "merivand-grep: ";
    if (file) {
        into.lines += file->path;
        into.lines += ": ";
    }
    into.lines += text;
    into.lines += '\n';
    into.locations += static_cast<char>(piece);
    into.endHit();
}

bool GrepSink::endsAFile(std::int64_t hitLines) const
{
    std::string text;
    printer_.end(text, {}, FileTally{static_cast<std::uint64_t>(hitLines), 0, 0});
    return !text.empty();
}

void GrepSink::formEnd(const SearchedFile& file, const FileEnd& end, FormedHits& into) const
{
    const std::optional<PassedOver> why = end.passedOver;
    if (why == PassedOver::Vanished)
        return;
    if (why == PassedOver::Loop)
        return message(&file, "warning: recursive directory loop", into, Piece::Warning);
    if (why == PassedOver::Output)
        return message(&file, "input file is also the output", into, Piece::Error);
    // The pattern's message names the file and the line itself.
    if (why == PassedOver::TooMuchWork)
        message(nullptr, end.error, into, Piece::Error);
    else if (why == PassedOver::Unreadable)
        message(&file, hostWords(end), into, Piece::Error);
    if (!end.opened)
        return;
    if (why != PassedOver::Binary) {
        ++files_;
        bytes_ += end.bytesRead;
        lines_ += static_cast<std::uint64_t>(end.hitLines);
        filesWithHits_ += end.hitLines > 0 ? 1 : 0;
    }
    if (!endsAFile(end.hitLines))
        return;
    into.locations += static_cast<char>(Piece::End);
    appendBytes(into.locations, end.bytesRead);
    into.endHit();
}

void GrepSink::out(std::string_view text)
{
    if (text.empty())
        return;
    streams_.out(text);
    printed_ += text.size();
}

void GrepSink::endFile(const SearchedFile& file, std::uint64_t bytes)
{
    fileTally_.bytes = bytes;
    std::string text;
    printer_.end(text, file.path, fileTally_);
    out(text);
}

void GrepSink::countHits(const SearchedFile& file, std::uint64_t lines, std::uint64_t matches)
{
    if (fileTally_.lines == 0) {
        std::string begin;
        printer_.begin(begin, file.path);
        out(begin);
    }
    fileTally_.lines += lines;
    fileTally_.matches += matches;
    matches_ += matches;
}

// The hit lines of a batch go out in one piece, up to the next piece of
// another kind.
void GrepSink::deliver(const SearchedFile& file, const FormedHits& hits)
{
    if (file_ != file.index) {
        file_ = file.index;
        fileTally_ = {};
    }
    if (hits.locations.empty()) {
        countHits(file, hits.count(), 0);
        return out(hits.lines);
    }
    const std::string_view lines = hits.lines;
    std::size_t line = 0;
    std::size_t unwritten = 0; // where the hit lines not yet written begin
    std::size_t at = 0;
    for (const FormedHits::End& end : hits.ends) {
        const auto piece = end.location == at ? Piece::Hit : static_cast<Piece>(hits.locations[at]);
        if (piece == Piece::Hit) {
            countHits(file, 1, countsMatches_ ? readBytes<std::uint64_t>(hits.locations, at + 1) : 0);
        } else {
            out(lines.substr(unwritten, line - unwritten));
            unwritten = end.line;
            if (piece == Piece::End) {
                endFile(file, readBytes<std::uint64_t>(hits.locations, at + 1));
            } else {
                streams_.err(lines.substr(line, end.line - line));
                failed_ = failed_ || piece == Piece::Error;
            }
        }
        line = end.line;
        at = end.location;
    }
    out(lines.substr(unwritten, line - unwritten));
}

RunTally GrepSink::tally(double seconds) const
{
    return RunTally{{lines_, matches_, bytes_}, files_, filesWithHits_, printed_, seconds};
}

} // namespace merivand
