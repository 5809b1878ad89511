#pragma once

#include "desktop/ListedHit.h"
#include "scan/SearchRules.h"

#include <QWidget>

#include <memory>

class QLabel;
class QSpinBox;

namespace merivand {

class FileLines;
class LineList;

// The desktop window's preview: the selected hit in its file, numbered,
// the hit line selected with `contextLines` lines above it in view, the
// run's matches marked on every line, found by the run's own matcher
// (scan/HitSpans.h) so that a pattern marks what it matched and a whole
// word is never marked inside a longer one.  The whole file scrolls: its lines are found on a thread of
// their own and read from the file when drawn (viewer/FileLines.h), so a
// file of any length previews in bounded memory.  A file that cannot be
// read says why in the pane.
class PreviewPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultContextLines = 3;

    explicit PreviewPane(QWidget* parent = nullptr);
    ~PreviewPane() override;

    // Shows `hit`, its file read by `rules`; marks the matches of the run of
    // `searchText` (program bytes; a pattern with rules.regex) by `rules`
    // and `matchCase`.
    void show(const ListedHit& hit, const SearchRules& rules, const std::string& searchText, bool matchCase);
    void clear();
    int contextLines() const;
    void setContextLines(int lines);
    LineList& list() const { return *list_; }

private:
    void placeHitLine();

    LineList* list_;
    QSpinBox* context_;
    QLabel* note_;
    std::shared_ptr<FileLines> lines_;
    std::int64_t hitLine_ = 0;
};

} // namespace merivand
