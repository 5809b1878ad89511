#include "desktop/DesktopRun.h"

#include "platform/CodePage.h"
#include "platform/DirectoryWalk.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/HostFile.h"
#include "platform/OpenDirectory.h"
#include "results/ListedHits.h"
#include "scan/FileScanner.h"
#include "workfiles/HitLocation.h"

#include <cerrno>

namespace merivand {

namespace {

// One run over the tree: the scanner, the counts, the sink of each file.
class TreeRun : public HitSink {
public:
    TreeRun(const DesktopRequest& request, FoundHits& found, const std::atomic<bool>& stop)
        : request_(request), found_(found), stop_(stop),
          scanner_(request.searchText, request.matchCase, request.rules)
    {
    }

    void run()
    {
        const std::shared_ptr<const OpenDirectory> top = OpenDirectory::open(request_.directory);
        if (!top)
            throw EInOutError(3, request_.directory);
        scanDirectory(*top, request_.directory, listFiles(request_.directory, request_.mask).names);
        if (!request_.rules.subfolders)
            return;
        DirectoryWalk walk(request_.directory, request_.mask);
        while (!stop_) {
            const std::optional<DirectoryWalk::Directory> directory = walk.next();
            if (!directory)
                break;
            scanDirectory(*directory->open, directory->path, directory->fileNames);
            found_.passedOver(unreadable_ + walk.skipped(), binary_);
        }
        found_.passedOver(unreadable_ + walk.skipped(), binary_);
    }

    bool hit(const Hit& hit) override
    {
        ListedHit listed{.path = path_, .file = relativePath(request_.directory, path_), .line = hit.lineNumber,
                         .text = std::string(hit.line), .spans = {}};
        for (const MatchSpan& span : hit.spans)
            listed.spans.push_back({static_cast<std::uint32_t>(span.begin), static_cast<std::uint32_t>(span.end)});
        found_.hit(std::move(listed));
        return !stop_;
    }
    bool mayRead() override { return !stop_; }

private:
    void scanDirectory(const OpenDirectory& directory, const std::string& path, const std::vector<ShortString>& names)
    {
        for (const ShortString& name : names) {
            if (stop_)
                return;
            path_ = fullPathIn(path, name.view());
            found_.searching(++searched_, path_);
            scanFile(directory, name);
        }
        found_.passedOver(unreadable_, binary_);
    }

    void scanFile(const OpenDirectory& directory, const ShortString& name)
    {
        try {
            HostFile file = HostFile::openForReadingIn(directory.fd(), name.view(), path_);
            const FileScanner::Outcome outcome =
                scanner_.scan([&](char* into, std::size_t size) { return file.read(into, size); }, *this);
            if (outcome == FileScanner::Outcome::Binary)
                ++binary_;
        } catch (const EInOutError&) {
            ++unreadable_;
        }
    }

    const DesktopRequest& request_;
    FoundHits& found_;
    const std::atomic<bool>& stop_;
    FileScanner scanner_;
    std::string path_; // the file being scanned
    std::size_t searched_ = 0;
    std::size_t unreadable_ = 0;
    std::size_t binary_ = 0;
};

} // namespace

BackgroundSearch::Run desktopRun(const DesktopRequest& request)
{
    return [request](FoundHits& found, const std::atomic<bool>& stop) { TreeRun(request, found, stop).run(); };
}

} // namespace merivand
