#pragma once

#include <memory>
#include <string_view>

namespace merivand {

class LineSource;

// What the windows' list boxes offer to the core: entries of program
// code-page bytes, kept in the order added, with at most one selected.
// The widget behind it (widgets/LineList.h) keeps the bytes and decodes
// them only for display.
class ListControl {
public:
    virtual ~ListControl() = default;

    // Removes every entry.
    virtual void clear() = 0;
    // Appends `text` as the new last entry.  The text is taken as a
    // NUL-terminated string: the entry ends at its first 0x00 byte.  A list
    // that cannot take another entry raises EOutOfResources.
    virtual void add(std::string_view text) = 0;
    // Lists the lines of `lines` as entries after those there, without
    // holding them: the lines found by now at once, those found later as
    // they come.  Past the list's capacity it lists as many as it can and
    // raises EOutOfResources (now, or once the later lines reach it).
    virtual void showLines(std::shared_ptr<const LineSource> lines) = 0;
    // Number of entries.
    virtual int count() const = 0;
    // The 0-based index of the selected entry, or -1 when none is selected.
    virtual int selectedIndex() const = 0;
    // Selects the entry with that index and scrolls it into view; an index
    // that names no entry leaves nothing selected.  While lines shown are
    // still coming, an index past them is selected once its line comes.
    virtual void select(int index) = 0;
};

} // namespace merivand
