#include "exclude/GitWorkTree.h"

#include "exclude/GitLibrary.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace merivand {

namespace {

// libgit2, loaded and set up once for the process (that takes
// milliseconds), with the places of the user's and the system's settings
// found anew from the environment at each look-up, as git finds them at
// each start.
const GitLibrary& useLibgit2()
{
    const GitLibrary& git = gitLibrary();
    for (const git_config_level_t level : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL})
        git.libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, nullptr);
    return git;
}

// Whether `directory` or a folder above it holds a ".git": where none
// does, no repository holds it, and libgit2 is not asked.
bool mayLieInAWorkTree(std::string directory)
{
    for (;;) {
        struct stat status {};
        if (::lstat((directory + (directory == "/" ? ".git" : "/.git")).c_str(), &status) == 0)
            return true;
        if (directory == "/")
            return false;
        const std::size_t slash = directory.rfind('/');
        directory.resize(slash == 0 ? 1 : slash);
    }
}

struct RepositoryFree {
    void operator()(git_repository* repository) const { gitLibrary().repository_free(repository); }
};
struct ConfigFree {
    void operator()(git_config* config) const { gitLibrary().config_free(config); }
};

std::optional<std::string> resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return std::nullopt;
    return std::string(buffer);
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Git's default for core.excludesFile: $XDG_CONFIG_HOME/git/ignore, or
// $HOME/.config/git/ignore when that is unset or empty.
std::string defaultExcludesFile()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return std::string(xdg) + "/git/ignore";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.config/git/ignore" : std::string();
}

// Whether git leaves out the system's settings (GIT_CONFIG_NOSYSTEM, one
// of git's words for true).
bool withoutSystemSettings()
{
    const char* value = std::getenv("GIT_CONFIG_NOSYSTEM");
    if (!value)
        return false;
    const std::string word = value;
    return word == "1" || word == "true" || word == "yes" || word == "on";
}

// core.excludesFile of one level of the settings, if it sets it.
std::optional<std::string> excludesFileAt(const git_config& settings, git_config_level_t level)
{
    const GitLibrary& git = gitLibrary();
    git_config* opened = nullptr;
    if (git.config_open_level(&opened, &settings, level) != 0)
        return std::nullopt;
    std::unique_ptr<git_config, ConfigFree> config(opened);
    git_buf path = GIT_BUF_INIT;
    if (git.config_get_path(&path, config.get(), "core.excludesFile") != 0)
        return std::nullopt;
    std::string file(path.ptr, path.size);
    git.buf_dispose(&path);
    return file;
}

// The first level that sets core.excludesFile decides, the repository's
// own first; the system's counts unless git is told to leave it out.
std::string excludesFileOf(git_repository& repository)
{
    const GitLibrary& git = gitLibrary();
    git_config* snapshot = nullptr;
    if (git.repository_config_snapshot(&snapshot, &repository) != 0)
        return defaultExcludesFile();
    std::unique_ptr<git_config, ConfigFree> config(snapshot);
    const bool system = !withoutSystemSettings();
    for (const git_config_level_t level : {GIT_CONFIG_LEVEL_APP, GIT_CONFIG_LEVEL_LOCAL, GIT_CONFIG_LEVEL_GLOBAL,
                                           GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_SYSTEM,
                                           GIT_CONFIG_LEVEL_PROGRAMDATA}) {
        if (!system && (level == GIT_CONFIG_LEVEL_SYSTEM || level == GIT_CONFIG_LEVEL_PROGRAMDATA))
            continue;
        if (std::optional<std::string> file = excludesFileAt(*config, level))
            return *file;
    }
    return defaultExcludesFile();
}

} // namespace

std::optional<GitWorkTree> findGitWorkTree(const std::string& hostDirectory)
{
    const std::optional<std::string> directory = resolved(hostDirectory);
    if (!directory || !mayLieInAWorkTree(*directory))
        return std::nullopt;
    const GitLibrary& git = useLibgit2();
    git_repository* opened = nullptr;
    if (git.repository_open_ext(&opened, directory->c_str(), 0, nullptr) != 0)
        return std::nullopt;
    std::unique_ptr<git_repository, RepositoryFree> repository(opened);
    const char* workdir = git.repository_workdir(repository.get());
    const std::optional<std::string> root = workdir ? resolved(workdir) : std::nullopt;
    if (!root)
        return std::nullopt;
    const std::string top = withoutTrailingSlash(*root);
    const std::string prefix = top == "/" ? top : top + "/";
    if (*directory != top && !directory->starts_with(prefix))
        return std::nullopt;
    GitWorkTree tree;
    tree.root = top;
    tree.below = *directory == top ? std::string() : directory->substr(prefix.size());
    tree.infoExclude = withoutTrailingSlash(git.repository_commondir(repository.get())) + "/info/exclude";
    tree.excludesFile = excludesFileOf(*repository);
    // The repository's own folder is no part of its work tree.
    if (tree.below == ".git" || tree.below.starts_with(".git/"))
        return std::nullopt;
    return tree;
}

} // namespace merivand
