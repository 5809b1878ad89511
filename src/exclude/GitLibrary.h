#pragma once

#include <git2.h>

namespace merivand {

// libgit2, loaded the first time a search asks git (findGitWorkTree), not
// when the program starts: with the libraries it brings (TLS, SSH,
// Kerberos) it costs every start some milliseconds, and only a search
// with ignore files that lies in a work tree needs it.  The functions are
// libgit2's own, by their declarations in <git2.h>.
struct GitLibrary {
    decltype(&git_libgit2_init) libgit2_init;
    decltype(&git_libgit2_opts) libgit2_opts;
    decltype(&git_repository_open_ext) repository_open_ext;
    decltype(&git_repository_free) repository_free;
    decltype(&git_repository_workdir) repository_workdir;
    decltype(&git_repository_commondir) repository_commondir;
    decltype(&git_repository_config_snapshot) repository_config_snapshot;
    decltype(&git_config_open_level) config_open_level;
    decltype(&git_config_get_path) config_get_path;
    decltype(&git_config_free) config_free;
    decltype(&git_buf_dispose) buf_dispose;
};

// The library, loaded and set up (git_libgit2_init) once for the process,
// from any thread.  Where it cannot be loaded (an installation without
// it), the program says so on the standard error and ends with status 127,
// as it would have ended at its start had it linked the library.
const GitLibrary& gitLibrary();

// The name the library is loaded by: the one the program was built with.
const char* gitLibraryName();

} // namespace merivand
