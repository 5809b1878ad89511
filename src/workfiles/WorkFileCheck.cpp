#include "workfiles/WorkFileCheck.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/TrustedPlace.h"
#include "workfiles/WorkFilePaths.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

struct NamedPath {
    const char* key;
    std::string_view path;
};

std::array<NamedPath, 3> namedPaths(const WorkFilePaths& paths)
{
    return {{{"DataFile", paths.dataFile.view()}, {"JointFile", paths.jointFile.view()}, {"PointerFile", paths.pointerFile.view()}}};
}

// The box adds the final "。" itself.
constexpr std::string_view kSettingsToCheck =
    "設定ファイルの [Install] InstallDir と [UseFile] DataFile, JointFile, PointerFile を確認して下さい";

// The folder of a work file is the user's, and a work file that is there
// already is no other user's: checked for all three before any is opened,
// so that a refused run leaves every one as it was.  The open checks the
// file again.
void requireTrustedPlace(const std::string& hostPath, std::string_view programPath)
{
    requireTrustedFolder(folderOf(hostPath));
    struct stat st {};
    if (::lstat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != ::geteuid() && !isTrustedEntry(st))
        throw EInOutError(io::kAccessDenied, std::string(programPath)
            + programText(" は他のユーザーのファイルか、他のユーザーが書き込めるファイルです。使えません"));
}

} // namespace

void requireUsableWorkFiles(const WorkFilePaths& paths)
{
    const std::array<NamedPath, 3> files = namedPaths(paths);
    // All three are empty when the creation sequence was abandoned before it
    // formed them, most often by a DefaultDir that could not be entered:
    // then the settings of the work files are not to blame, and only a new
    // start forms the paths.
    const bool noneFormed = std::all_of(files.begin(), files.end(), [](const NamedPath& f) { return f.path.empty(); });
    if (noneFormed)
        throw ProgramError(programText("作業ファイルが決まっていません。起動時にエラーが表示された場合は、その原因"
                                       " (設定ファイルの [Default] DefaultDir など) を直してプログラムを起動し直して下さい。"
                                       "そうでない場合は") + programText(kSettingsToCheck));
    for (const NamedPath& file : files)
        if (file.path.empty())
            throw ProgramError(programText("作業ファイルが設定されていません。") + programText(kSettingsToCheck));

    std::array<std::optional<HostFile::FileIdentity>, 3> identities;
    for (std::size_t i = 0; i < files.size(); ++i)
        identities[i] = identityOfPath(files[i].path);
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            bool sameText = files[i].path == files[j].path;
            bool sameFile = identities[i] && identities[j] && *identities[i] == *identities[j];
            if (sameText || sameFile)
                throw ProgramError(programText(std::string("作業ファイルの ") + files[i].key + " と " + files[j].key
                    + " が同じファイルです。" + std::string(kSettingsToCheck)));
        }
    }
    for (const NamedPath& file : files)
        if (const std::optional<std::string> hostPath = toHostName(file.path))
            requireTrustedPlace(*hostPath, file.path);
}

} // namespace merivand
