/*
 * Loads libgit2 at run time and fills a table of its functions. The first gitLibrary() call runs
 * load(), which opens the library, resolves each name and initialises it; later calls return the
 * same table.
 */
#include "exclude/GitLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace merivand {

namespace {

// _Exit runs no exit handlers or static destructors.
[[noreturn]] void cannotLoad(const char* what)
{
    std::fprintf(stderr, "merivand: %s cannot be loaded: %s\n", gitLibraryName(), what ? what : "(unknown)");
    std::_Exit(127);
}

// The address is cast to the member's type unchecked, so `name` must be the function that member
// was declared from.
template <typename Function>
void resolve(void* library, Function& function, const char* name)
{
    void* address = ::dlsym(library, name);
    if (!address)
        cannotLoad(::dlerror());
    function = reinterpret_cast<Function>(address);
}

GitLibrary load()
{
    // Kept loaded for the life of the process (libgit2 has no safe unload).
    void* library = ::dlopen(gitLibraryName(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        cannotLoad(::dlerror());
    GitLibrary git{};
    resolve(library, git.libgit2_init, "git_libgit2_init");
    resolve(library, git.libgit2_opts, "git_libgit2_opts");
    resolve(library, git.repository_open_ext, "git_repository_open_ext");
    resolve(library, git.repository_free, "git_repository_free");
    resolve(library, git.repository_workdir, "git_repository_workdir");
    resolve(library, git.repository_commondir, "git_repository_commondir");
    resolve(library, git.repository_config_snapshot, "git_repository_config_snapshot");
    resolve(library, git.config_open_level, "git_config_open_level");
    resolve(library, git.config_get_path, "git_config_get_path");
    resolve(library, git.config_free, "git_config_free");
    resolve(library, git.buf_dispose, "git_buf_dispose");
    // libgit2 must be initialised before its other functions are called, so this precedes handing
    // out the table.
    git.libgit2_init();
    return git;
}

} // namespace

const char* gitLibraryName()
{
    return "libgit2.so." LIBGIT2_SOVERSION;
}

const GitLibrary& gitLibrary()
{
    // A local static is initialised once, and other threads calling meanwhile wait for load() to
    // end.
    static const GitLibrary git = load();
    return git;
}

} // namespace merivand
