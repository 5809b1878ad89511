#pragma once

#include "platform/HostFile.h"
#include "platform/LineSource.h"
#include "scan/FileEncoding.h"
#include "scan/SearchRules.h"
#include "viewer/Utf8Text.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace merivand {

// The lines of one file, as a text channel reads them by the rules of a
// search run (line ends, the 255-byte cut or the whole line, 0x1A), found
// without holding the file: a thread reads it once, in blocks, and keeps
// an index of where lines start, so that any line is read again from the
// file when it is wanted.  Memory does not grow with the length of a line
// and only slowly with the number of lines: the index keeps the start of
// every checkpointLines-th line (and of every line that starts more than
// checkpointBytes past the last one kept), the few lines longer than
// longLineBytes with their length, and the longest line.
//
// A line is found once its first byte has been read, as a text channel
// reads it: a line of gigabytes shows from its start, with the bytes found
// so far (up to longLineBytes), until its end has been read too.
//
// The file is read up to the length it had when it was opened.  A file
// that shrinks or changes while it is read, or afterwards, gives the bytes
// it holds when they are read: a line read past the new end is shorter or
// empty; nothing fails.
//
// With the rules' detectEncoding the lines are those of the file's own
// encoding, as the search run found it (detectEncoding() on its first
// 64 KiB), its byte-order mark left out: a file in UTF-16 is cut in its
// UTF-8 form (Utf8Text), as the run reads it, so that its line ends are
// code units and its 255 bytes those of that form; its lines' bytes are
// that form's.  The lines of the other encodings are their own bytes.
class FileLines : public LineSource {
public:
    struct Tuning {
        std::size_t blockSize = 1 << 20;
        std::int64_t checkpointLines = 64;
        std::uint64_t checkpointBytes = 64 * 1024;
        std::uint64_t longLineBytes = 64 * 1024;
    };

    FileLines(HostFile file, const SearchRules& rules, Tuning tuning);
    FileLines(HostFile file, const SearchRules& rules) : FileLines(std::move(file), rules, Tuning{}) {}
    // Stops the reading thread and waits for it.
    ~FileLines() override;
    FileLines(const FileLines&) = delete;
    FileLines& operator=(const FileLines&) = delete;

    // Starts finding the lines on a thread of its own.
    void start();
    // Waits until the lines are complete, or until `enough` says of the
    // lines found and the bytes read so far that they are enough; `enough`
    // is asked at least once.
    void waitUntil(const std::function<bool(std::int64_t lines, std::uint64_t bytes)>& enough) const;
    // Whether `file` (just opened) is the file these lines are found in,
    // unchanged since (the same file, length and modification time), and
    // `rules` the rules they are cut by: its lines are these.
    bool readsAs(const HostFile& file, const SearchRules& rules) const;

    // The encoding of the lines' bytes: the file's as the search run
    // found it (AsIs without detectEncoding), UTF-8 for a file in UTF-16.
    FileEncoding lineEncoding() const { return text_ ? FileEncoding::Utf8 : encoding_; }

    std::int64_t lineCount() const override;
    bool lineEnded(std::int64_t line) const override;
    bool complete() const override;
    void rethrowFailure() const override;
    std::int64_t longestLine() const override;
    std::uint64_t lineLength(std::int64_t line) const override;
    std::string lineBytes(std::int64_t line, std::uint64_t from, std::size_t count) const override;

private:
    struct Checkpoint {
        std::int64_t line;
        std::uint64_t offset;
    };
    struct LongLine {
        std::int64_t line;
        std::uint64_t start;
        std::uint64_t length; // bytes kept of it
    };
    struct Found; // what the finder gathered of one block, published at once
    // Where a line starts and, for a long one, how many of its bytes are
    // kept; empty for a line not found, or one the file no longer holds.
    struct Place {
        std::uint64_t start;
        std::optional<std::uint64_t> length;
    };

    void findLines() noexcept;
    void findAll();
    static std::exception_ptr outOfMemory() noexcept;
    void publish(Found& found, std::uint64_t read, bool done);
    std::optional<Place> place(std::int64_t line) const;
    std::optional<std::uint64_t> startAfter(const Checkpoint& from, std::int64_t line) const;
    std::string keptBytes(std::uint64_t start, std::uint64_t from, std::size_t count) const;
    std::size_t readAt(char* into, std::size_t size, std::uint64_t offset) const;
    std::size_t readNext(char* into, std::size_t size, std::uint64_t offset);
    std::uint64_t keepMax() const;
    std::size_t shortLineMax() const;

    // A file as fstat finds it: which file, how long, when last changed.
    struct Version {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t length = -1;
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;
        bool operator==(const Version&) const = default;
    };
    static Version versionOf(const HostFile& file);

    HostFile file_;
    const Version version_;
    const SearchRules rules_;
    const Tuning tuning_;
    const std::uint64_t limit_;
    FileEncoding encoding_ = FileEncoding::AsIs;
    std::uint64_t first_ = 0; // where the first line starts: past a byte-order mark
    std::unique_ptr<Utf8Text> text_; // for a file in UTF-16: the text its lines are found in

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Checkpoint> checkpoints_;
    std::deque<LongLine> longLines_;
    std::int64_t lineCount_ = 0;   // with a line begun and not ended, if any
    bool lastLineOpen_ = false;    // the last line counted is such a line
    std::int64_t longest_ = -1;
    std::uint64_t bytesRead_ = 0;
    bool complete_ = false;
    std::exception_ptr failure_;

    std::atomic<bool> stop_ = false;
    std::thread finder_;
};

} // namespace merivand
