#pragma once

#include <atomic>

namespace merivand {

// One of the program's seams: a piece of it that a test replaces (the
// message boxes, the program start, the source of a searched file's bytes,
// the capacity of new lists).  current() is the real piece unless a Scope
// put a stand-in there; each scope puts back what was there before it when
// it goes, so scopes nest.  The piece is held in an atomic: a worker thread
// may ask for it while a run goes on.
template <class Piece>
class Seam {
public:
    explicit Seam(Piece& real) noexcept : piece_(&real) {}
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    Piece& current() const noexcept { return *piece_.load(std::memory_order_acquire); }

    // Puts `standIn` (not owned; it outlives the scope) in while it lives.
    class Scope {
    public:
        Scope(Seam& seam, Piece& standIn) noexcept
            : seam_(seam), previous_(seam.piece_.exchange(&standIn, std::memory_order_acq_rel))
        {
        }
        ~Scope() { seam_.piece_.store(previous_, std::memory_order_release); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Seam& seam_;
        Piece* previous_;
    };

private:
    std::atomic<Piece*> piece_;
};

} // namespace merivand
