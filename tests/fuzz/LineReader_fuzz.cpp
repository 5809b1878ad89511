// The text channel's reading, and the search run's scanner, against a plain
// loop over the bytes in memory.  The input is one control byte, a search
// string (a length byte and that many bytes) and then the file's bytes.
//
// Properties: the channel's loop "while not at end: read line" gives the
// reference's lines, each at most 255 bytes; the scanner, at a block size
// taken from the input and with either kernel, reports exactly the lines in
// which the reference finds the search string in the compare copy, with
// their numbers, and each once; and the lines written back through a
// channel make a file of each line and CR LF, which reads back the same.

#include "FuzzCheck.h"

#include "scan/LineScanner.h"
#include "scan/UpperCase.h"
#include "workfiles/TextChannel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The reading rules: a line ends at CR, and an LF right after it goes with
// it; a line keeps its first 255 bytes; 0x1A ends the file; the last line
// needs no end; no empty line follows a final line end.
std::vector<std::string> referenceLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != '\x1A') {
        std::string line;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\x1A') {
            if (line.size() < 255)
                line += bytes[i];
            ++i;
        }
        if (i < bytes.size() && bytes[i] == '\r') {
            ++i;
            if (i < bytes.size() && bytes[i] == '\n')
                ++i;
        }
        lines.push_back(line);
    }
    return lines;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}

using Hits = std::vector<std::pair<std::string, std::int64_t>>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const merivand::fuzz::ScratchFile file;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty())
        return 0;
    const unsigned control = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
    const std::string typed(merivand::fuzz::takePiece(input, 40));
    const std::string_view bytes = input;
    file.write(bytes);

    const std::vector<std::string> expected = referenceLines(bytes);

    merivand::TextChannel channel;
    channel.bind(file.path());
    channel.openForReading();
    std::vector<std::string> read;
    while (!channel.atEnd()) {
        merivand::ShortString line = channel.readLine();
        FUZZ_REQUIRE(line.size() <= 255);
        read.push_back(line.bytes());
        FUZZ_REQUIRE(read.size() <= expected.size());
    }
    channel.close();
    FUZZ_REQUIRE(read == expected);

    // No line as read holds a CR or 0x1A, so each written line reads back
    // as itself.
    static const merivand::fuzz::ScratchFile copy;
    merivand::TextChannel writer;
    writer.bind(copy.path());
    writer.openForWriting();
    std::string written;
    for (const std::string& line : expected) {
        writer.writeLine(line);
        written += line + "\r\n";
    }
    writer.close();
    {
        std::FILE* in = std::fopen(copy.path().c_str(), "rb");
        FUZZ_REQUIRE(in != nullptr);
        std::string onDisk;
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
            onDisk.append(block, n);
        std::fclose(in);
        FUZZ_REQUIRE(onDisk == written);
    }
    merivand::TextChannel reader;
    reader.bind(copy.path());
    reader.openForReading();
    std::vector<std::string> readBack;
    while (!reader.atEnd())
        readBack.push_back(reader.readLine().bytes());
    reader.close();
    FUZZ_REQUIRE(readBack == expected);

    if (typed.empty())
        return 0; // the run refuses an empty search string before any scan
    const bool caseSensitive = (control & 1) != 0;
    const std::string searchString = caseSensitive ? typed : upper(typed);
    Hits wanted;
    for (std::size_t n = 0; n < expected.size(); ++n) {
        const std::string compare = caseSensitive ? expected[n] : upper(expected[n]);
        if (compare.find(searchString) != std::string::npos)
            wanted.emplace_back(expected[n], static_cast<std::int64_t>(n + 1));
    }

    // Small blocks cut lines and search strings at every place; the default
    // one reads the whole input at once.
    const std::size_t blockSize = (control & 2) ? merivand::LineScanner::kDefaultBlockSize : (control >> 2) + 1;
    for (merivand::ScanKernel kernel : {merivand::ScanKernel::Fastest, merivand::ScanKernel::Portable}) {
        merivand::LineScanner scanner(typed, caseSensitive, {}, blockSize, kernel);
        std::size_t offset = 0;
        auto readBlock = [&](char* into, std::size_t want) -> std::size_t {
            // Bit 7 makes the host's reads short, as a pipe's or a slow disk's.
            std::size_t n = std::min({want, bytes.size() - offset, (control & 0x80) ? std::size_t{3} : want});
            std::copy_n(bytes.data() + offset, n, into);
            offset += n;
            return n;
        };
        struct Found : merivand::HitSink {
            Hits hits;
            bool hit(const merivand::Hit& hit) override
            {
                FUZZ_REQUIRE(hit.line.size() <= 255);
                hits.emplace_back(std::string(hit.line), hit.lineNumber);
                return true;
            }
        } found;
        FUZZ_REQUIRE(scanner.scan(readBlock, found));
        FUZZ_REQUIRE(found.hits == wanted);
    }
    return 0;
}
