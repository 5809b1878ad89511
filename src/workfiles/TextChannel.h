#pragma once

#include "platform/HostFile.h"
#include "platform/ShortString.h"
#include "scan/SearchRules.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace merivand {

// A text channel: one file read or written line by line by the program's
// text-file rules.  Lines end at CR (an LF right after it belongs to the
// line end), a line keeps its first 255 bytes, 0x1A ends the file.  Output
// goes through a 128-byte buffer that reaches the file only when it is full,
// at flush and at close.  Misuse (reading a channel not open for reading,
// and so on) raises EInOutError like any failure: 103 for a closed channel,
// 104 for reading one open for writing, 105 for writing one open for reading.
// Input is fetched in large blocks, up to the length the file had when it
// was opened, so a file that grows while it is read still comes to an end.
//
// A channel opened for writing in large blocks collects its output and
// writes it out in blocks of kLargeBlockSize bytes (a whole number of
// 128-byte buffers) instead, so that many lines cost few writes.  Flush and
// close write everything, so the file then holds the same bytes either way;
// writeWholeBuffers() writes out what the 128-byte buffer would have
// written by then, for a handler that is abandoned with the channel open.
//
// Opening for writing empties an existing file.  With Emptying::Meanwhile
// the old bytes are cut off on a thread of its own while the caller goes
// on (cutting off a large file takes the host tens of milliseconds): every
// write, writeWholeBuffers, flush and close first waits for it, so no new
// byte ever stands in front of old ones and a file closed or abandoned holds
// nothing of them; its failure is raised there, at each of them, and the
// file is never written.
class TextChannel {
public:
    enum class State { Closed, Reading, Writing };
    enum class Blocks { Buffer, Large };
    enum class Emptying { AtOpen, Meanwhile };
    static constexpr std::size_t kWriteBufferSize = 128;
    static constexpr std::size_t kLargeBlockSize = 512 * kWriteBufferSize; // 64 KiB

    TextChannel();
    ~TextChannel();
    TextChannel(const TextChannel&) = delete;
    TextChannel& operator=(const TextChannel&) = delete;

    // Closes an open channel first, ignoring any failure; never fails.  The
    // path is kept whole, however long.
    void bind(std::string_view path);
    void openForReading();
    void openForWriting(Blocks blocks = Blocks::Buffer, Emptying emptying = Emptying::AtOpen);
    bool atEnd();
    ShortString readLine();
    // A line by the text rules of a search run: with anyLineEnd an LF alone
    // ends it too (CR LF stays one line end); with wholeLine every byte of it
    // is kept, otherwise its first 255.  0x1A ends the file as always.
    std::string readLine(const SearchRules& rules);
    // readLine() into `line`, whose memory is kept for the next: the way to
    // read many lines.
    void readLine(std::string& line);
    // A line with every byte of it kept: a hit location, however long.
    std::string readWholeLine();
    void writeLine(std::string_view text);
    // Writes lines formed already, each with its CR LF: the same bytes as
    // writeLine of each line in turn.
    void writeLines(std::string_view lines);
    // Bytes that can still be written before the buffer goes out to the
    // file (0 when the channel is not open for writing).
    std::size_t roomInBuffer() const;
    void flush();
    void close();
    // Writes out the whole 128-byte buffers collected so far and keeps the
    // rest; the disk then holds what it would hold with 128-byte writes.
    // Does nothing on a channel that is not open for writing.
    void writeWholeBuffers();

    State state() const { return state_; }
    const std::string& path() const { return path_; }
    // The device and inode of the file open now, as its open found them.
    HostFile::FileIdentity identity() const { return file_.identity(); }

private:
    // (private members are the implementation's own)
    void requireOpen() const;
    void requireReading() const;
    void requireWriting() const;
    std::size_t fetch(char* into, std::size_t size);
    void put(std::string_view bytes);
    void awaitEmptied();
    void writePending();
    void writeOut(std::size_t size);

    std::string path_;
    State state_ = State::Closed;
    HostFile file_;
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;
};

} // namespace merivand
