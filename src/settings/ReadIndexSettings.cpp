/*
 * Takes the index switch and size cap from the settings object; a size that parseByteSize gives no
 * value for becomes kDefaultIndexMaxBytes.
 */
#include "settings/ReadIndexSettings.h"

#include "exclude/ByteSize.h"
#include "index/TreeIndex.h"
#include "settings/TIniFile.h"

namespace merivand {

IndexSettings readIndexSettings(const TIniFile& settings)
{
    IndexSettings read;
    read.on = settings.readBool("Search", "Index", false);
    read.maxBytes =
        parseByteSize(settings.readString("Search", "IndexMaxSize", "").bytes()).value_or(kDefaultIndexMaxBytes);
    return read;
}

} // namespace merivand
