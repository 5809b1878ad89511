/*
 * Builds the text that tells one tree and walk from another, and hashes it into the name of the
 * index file. The text holds what decides which files a walk meets, but not the search string, so
 * searches for different strings share one index. A change to the order or form of its fields
 * gives every tree a new key, and index files written before no longer match.
 */
#include "index/TreeIndex.h"

#include "run/SearchRequest.h"

#include <cstdio>

#include <unistd.h>

namespace merivand {

namespace {

// The length in front keeps neighbouring fields apart whatever bytes they hold: "ab" becomes
// "2:ab" and an empty text "0:", each with a line end.
void putText(std::string& key, std::string_view text)
{
    key += std::to_string(text.size());
    key += ':';
    key += text;
    key += '\n';
}

} // namespace

std::string TreeIndex::keyOf(const SearchRequest& request)
{
    const SearchRules& rules = request.rules;
    const LeaveOutRules& out = rules.leaveOut;
    std::string key = "tree\n";
    if (request.operands) {
        // The paths named, as they are named: from the folder the run
        // started in.
        key += "operands\n";
        char here[4096];
        putText(key, ::getcwd(here, sizeof here) ? here : "");
        for (const std::string& path : request.operands->paths)
            putText(key, path);
        putText(key, request.operands->followLinks ? "links" : "");
        putText(key, request.operands->hidden ? "hidden" : "");
    } else {
        // This form goes on with a digit where the other has "operands", so the two cannot be
        // confused.
        putText(key, request.directory);
        putText(key, request.mask);
        putText(key, rules.subfolders ? "subfolders" : "");
    }
    putText(key, out.exclude);
    for (const std::vector<std::string>* names : {&out.excludeFiles, &out.excludeFolders}) {
        // The count shows where one list ends: the name "a" among the files left out gives another
        // key than "a" among the folders.
        putText(key, std::to_string(names->size()));
        for (const std::string& name : *names)
            putText(key, name);
    }
    putText(key, out.ignoreFiles ? "ignore files" : "");
    putText(key, out.hidden ? "hidden" : "");
    putText(key, out.maxFileSize);
    putText(key, out.modifiedAfter);
    putText(key, out.modifiedBefore);
    return key;
}

std::string TreeIndex::fileNameOf(const std::string& key)
{
    // FNV-1a, 64 bits: the name only spreads the trees; the key inside
    // the file tells them apart.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char byte : key) {
        // Through unsigned char, a byte such as 0xE9 changes the low eight bits only, whether or
        // not char is signed on the host.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ull;
    }
    char name[32];
    // Sixteen hex digits, padded with zeros, and ".idx" take 21 bytes with the closing null.
    std::snprintf(name, sizeof name, "%016llx.idx", static_cast<unsigned long long>(hash));
    return name;
}

} // namespace merivand
