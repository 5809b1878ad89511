#pragma once

#include "platform/Errors.h"
#include "platform/LineSource.h"
#include "platform/ListControl.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace merivand::test {

// A list control without widgets: keeps the entries as the list box would
// (each up to its first 0x00 byte), refuses entries past `capacity`, and
// records every select() it was asked for.  The lines of a source are
// copied once they are all found, and the source is kept until the next
// clear(), as a list that shows it keeps it.
class RecordingList : public ListControl {
public:
    explicit RecordingList(int capacity = 1 << 30) : capacity_(capacity) {}

    void clear() override
    {
        entries.clear();
        source.reset();
        selected = -1;
        ++clears;
    }
    void add(std::string_view text) override
    {
        if (static_cast<int>(entries.size()) >= capacity_)
            throw EOutOfResources();
        entries.emplace_back(text.substr(0, text.find('\0')));
    }
    void showLines(std::shared_ptr<const LineSource> lines) override
    {
        while (!lines->complete())
            std::this_thread::yield();
        for (std::int64_t line = 0; line < lines->lineCount(); ++line)
            add(lines->lineBytes(line, 0, lines->lineLength(line)));
        lines->rethrowFailure();
        source = std::move(lines);
    }
    int count() const override { return static_cast<int>(entries.size()); }
    int selectedIndex() const override { return selected; }
    void select(int index) override
    {
        selects.push_back(index);
        selected = index >= 0 && index < count() ? index : -1;
    }

    std::vector<std::string> entries;
    std::shared_ptr<const LineSource> source;
    int selected = -1;
    std::vector<int> selects;
    int clears = 0;

private:
    int capacity_;
};

} // namespace merivand::test
