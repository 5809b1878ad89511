#pragma once

#include "scan/HitSink.h"
#include "scan/WorkBoard.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// Scans the files of a list on several threads and hands their hits over
// in list order, as if the files had been scanned one after the other on
// the calling thread.
//
// A small window of files is in flight: the calling thread admits files
// (names them, in list order) up to `window` files ahead of the file whose
// hits it hands over, the head; the worker threads scan the admitted files,
// earliest first, each holding the hits it finds for its own file, formed
// already (by FormHit, on the worker) as the bytes they are written in.  The
// calling thread takes the head's hits as they come, also while the head is
// still being scanned, and moves on to the next file when the head is done.
// A file that fails (its scan throws) has the hits found before the failure
// handed over, then its error leaves run(); nothing of the files after it
// is handed over.  Memory stays bounded: a file that is not the head stops
// when the hits held by all files pass `heldBytes`, and the head stops when
// its own pass it, until the calling thread has taken them.
//
// The worker threads are started as admitted files find no worker free,
// up to `threads`, so a list of a few files starts no more of them than it
// has files.  A worker that finds no file to take up helps with the work a
// file's scan offers on board() (the pieces of a large file), which starts
// the workers not started yet.  FormHit and ScanFile run on the worker
// threads, every other callback on the calling thread.  How files are admitted is Admission's,
// when a worker is woken or started WakePolicy's.
class OrderedScan {
public:
    struct Options {
        unsigned threads = 1;
        std::size_t window = 0;               // files in flight; 0: 4 per thread
        std::size_t heldBytes = 16 << 20;     // hits held by the files in flight
        // With one thread: the files are scanned on the calling thread
        // itself, one after the other, each file's hits handed over before
        // each read of it (when ScanFile's sink is asked) and once it is
        // scanned, the delivery asked at each of those questions: the
        // questions and hand-overs of the files scanned in turn, with no
        // worker thread.
        bool onCallingThread = false;
    };

    // One admitted file: its place in the list and its name, held while
    // it is in flight.
    struct File {
        std::size_t index = 0;
        std::string name;
    };
    // Hits of one file in the form they are written in: the hit lines one
    // after the other, their locations likewise, and where each hit's line
    // and location end in them.
    struct Hits {
        struct End {
            std::size_t line;
            std::size_t location;
        };
        std::string lines;
        std::string locations;
        std::vector<End> ends;

        // Marks the end of the hit whose line and location were appended.
        void endHit() { ends.push_back({lines.size(), locations.size()}); }
        std::size_t count() const { return ends.size(); }
        void clear()
        {
            lines.clear();
            locations.clear();
            ends.clear();
        }
        // The bytes they hold.
        std::size_t size() const { return lines.size() + locations.size() + ends.size() * sizeof(End); }
        // The memory they take, room to grow included: that is what the
        // bound on the hits held counts.
        std::size_t bytes() const
        {
            return lines.capacity() + locations.capacity() + ends.capacity() * sizeof(End);
        }
    };
    // Adds `hit`, found in `file`, to `hits`: appends its line and its
    // location, then marks their end.
    using FormHit = std::function<void(const File& file, const Hit& hit, Hits& hits)>;
    // Admits file `index` (the next in list order): its name, or nothing
    // when the list has no such file.  An error it throws leaves run() at
    // once.
    using Admit = std::function<std::optional<std::string>(std::size_t index)>;
    // Scans `file` on worker thread `worker` (numbered as started, 0 to
    // threads - 1; one file at a time each), handing its hits to `sink` in
    // order and asking it before each read of the file.  The sink answers
    // false once the run is given up: the scan should then return soon.
    // The head's hits found so far are handed over at each question.
    using ScanFile = std::function<void(unsigned worker, const File& file, HitSink& sink)>;
    // The calling thread's side of the run.
    class Delivery {
    public:
        virtual ~Delivery() = default;
        // Asked before each file's hits are handed over and while they are
        // awaited: false stops the run there.
        virtual bool goOn(const File& head) = 0;
        // Hits of `file`, handed over in list and line order, several at a
        // time.
        virtual void deliver(const File& file, const Hits& hits) = 0;
    };

    enum class Outcome { Completed, Stopped };
    struct Result {
        Outcome outcome = Outcome::Completed;
        std::size_t files = 0; // files whose hits were all handed over
    };

    explicit OrderedScan(Options options);

    // Runs the scan to the end of the list, to a stop or to the first failing
    // file, whose error it rethrows once every worker has ended.
    Result run(const Admit& admit, const ScanFile& scanFile, const FormHit& formHit, Delivery& delivery);

    // Where a ScanFile offers work that idle workers take parts of, during
    // run().
    WorkBoard& board() { return board_; }

private:
    Result runInTurn(const Admit& admit, const ScanFile& scanFile, const FormHit& formHit, Delivery& delivery);

    Options options_;
    WorkBoard board_;
};

} // namespace merivand
