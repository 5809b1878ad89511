#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace merivand {

// The folder of the index files: ${XDG_CACHE_HOME:-~/.cache}/merivand/index
// (host encoding; a relative XDG_CACHE_HOME is ignored); empty when no home
// is known.
std::string defaultIndexFolder();

// The folder of the index files, held open: every file in it is opened,
// written and renamed relative to it.  It is the user's alone: made 0700
// when missing (the folders above it that are missing too), and refused
// with "access denied" (EInOutError 5) when another user owns it or may
// write it (or a folder above it, platform/TrustedPlace.h), or when it is
// open to anybody but its owner.  Index files are 0600; a file there that
// is not the user's own regular file of that mode is not read.
class IndexFolder {
public:
    explicit IndexFolder(const std::string& hostPath);
    ~IndexFolder();
    IndexFolder(const IndexFolder&) = delete;
    IndexFolder& operator=(const IndexFolder&) = delete;

    // The index file `name` open for reading, marked as used now (what
    // keepWithin drops last); -1 when there is none that may be read.
    int openIndex(const std::string& name) const;
    // Writes index file `name` anew: write(fd) fills a temporary file,
    // which then takes the name; on any failure (a full disk) the
    // temporary is removed, `name` is left as it was, and the error raises.
    void replace(const std::string& name, const std::function<void(int fd)>& write) const;
    void remove(const std::string& name) const;
    // Removes the index files used longest ago until the others take at
    // most `maxBytes` together (one larger alone goes too), and
    // temporaries that a run ended before renaming.
    void keepWithin(std::uint64_t maxBytes) const;

private:
    int fd_ = -1;
};

} // namespace merivand
