#pragma once

#include <string_view>

namespace merivand {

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
    // Number of entries.
    virtual int count() const = 0;
    // The 0-based index of the selected entry, or -1 when none is selected.
    virtual int selectedIndex() const = 0;
    // Selects the entry with that index and scrolls it into view; an index
    // that names no entry leaves nothing selected.
    virtual void select(int index) = 0;
};

} // namespace merivand
