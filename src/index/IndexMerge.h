#pragma once

#include "index/IndexFile.h"
#include "index/LearntFiles.h"

#include <string_view>
#include <vector>

namespace merivand {

// Writes to `fd` the index of a tree after a run: the files of `base`
// (none: no index before) whose `kept` is set, in their order, then the
// files the run learnt, each with its trigrams.  The lists are made a
// range of trigrams at a time, so that building them touches a small
// table however large the tree: a learnt file's trigrams are read on
// from where the range before stopped, and the base's lists are read
// block by block and renumbered.  A write that fails raises EInOutError.
void writeMergedIndex(int fd, std::string_view key, const IndexReader* base, const std::vector<char>& kept,
    std::vector<LearntFiles::File>& learnt);

} // namespace merivand
