// detect-bench [FILE...]
//
// Measures the program's encoding detection beside two libraries that
// could do the job, ICU's charset detector and uchardet, for accuracy and
// speed.  Samples: each FILE whole (its encoding named by its name: .euc,
// .sjis, .utf-8, and the like), then each line of Japanese of the UTF-8
// files converted into UTF-8, Shift JIS and EUC-JP, whole and cut to its
// first 6 characters.  Prints, per detector, the samples it named rightly
// and the time it took over the whole files.

#include "scan/EncodingConverter.h"
#include "scan/FileEncoding.h"

#include <uchardet.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace merivand {
namespace {

struct Sample {
    std::string kind;
    FileEncoding encoding;
    std::string bytes;
};

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The encoding a detector's answer names.
FileEncoding fromName(const std::string& name)
{
    const std::string n = lowered(name);
    if (n == "utf-8")
        return FileEncoding::Utf8;
    if (n == "shift_jis" || n == "windows-31j" || n == "cp932")
        return FileEncoding::ShiftJis;
    if (n == "euc-jp")
        return FileEncoding::EucJp;
    if (n == "utf-16le")
        return FileEncoding::Utf16Le;
    if (n == "utf-16be")
        return FileEncoding::Utf16Be;
    return FileEncoding::AsIs;
}

FileEncoding byRules(const std::string& bytes)
{
    return detectEncoding(bytes.substr(0, kDetectionBytes), bytes.size() <= kDetectionBytes).encoding;
}

FileEncoding byIcu(const std::string& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    ucsdet_setText(detector, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector, &status);
    const FileEncoding encoding = match ? fromName(ucsdet_getName(match, &status)) : FileEncoding::AsIs;
    ucsdet_close(detector);
    return encoding;
}

FileEncoding byUchardet(const std::string& bytes)
{
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, bytes.data(), bytes.size());
    uchardet_data_end(detector);
    const FileEncoding encoding = fromName(uchardet_get_charset(detector));
    uchardet_delete(detector);
    return encoding;
}

FileEncoding fromFileName(const std::string& path)
{
    const std::string n = lowered(path);
    if (n.find("euc") != std::string::npos)
        return FileEncoding::EucJp;
    if (n.find("sjis") != std::string::npos || n.find("932") != std::string::npos)
        return FileEncoding::ShiftJis;
    return FileEncoding::Utf8;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first `count` characters of UTF-8 text.
std::string firstCharacters(const std::string& utf8, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < utf8.size(); ++n)
        do
            ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80);
    return utf8.substr(0, i);
}

void addLines(const std::string& utf8, std::vector<Sample>& samples)
{
    std::istringstream lines(utf8);
    EncodingConverter toShiftJis(FileEncoding::Utf8, FileEncoding::ShiftJis);
    EncodingConverter toEucJp(FileEncoding::Utf8, FileEncoding::EucJp);
    for (std::string line; std::getline(lines, line);) {
        // Its Japanese from the first character that is not ASCII on.
        const auto high = std::find_if(line.begin(), line.end(), [](unsigned char c) { return c >= 0x80; });
        if (high == line.end())
            continue;
        const std::string japanese(high, line.end());
        const std::pair<const char*, std::string> pieces[] = {{"line", line}, {"6 characters", firstCharacters(japanese, 6)}};
        for (const auto& [kind, text] : pieces) {
            const std::optional<std::string> sjis = toShiftJis.convertExactly(text);
            const std::optional<std::string> euc = toEucJp.convertExactly(text);
            if (!sjis || !euc)
                continue;
            samples.push_back({kind, FileEncoding::Utf8, text});
            samples.push_back({kind, FileEncoding::ShiftJis, *sjis});
            samples.push_back({kind, FileEncoding::EucJp, *euc});
        }
    }
}

} // namespace
} // namespace merivand

int main(int argc, char** argv)
{
    using namespace merivand;
    std::vector<Sample> samples;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        files.push_back(readFile(argv[i]));
        samples.push_back({"file", fromFileName(argv[i]), files.back()});
        if (fromFileName(argv[i]) == FileEncoding::Utf8)
            addLines(files.back(), samples);
    }
    const std::vector<std::pair<const char*, std::function<FileEncoding(const std::string&)>>> detectors{
        {"validity rules", byRules}, {"ICU ucsdet", byIcu}, {"uchardet", byUchardet}};
    const char* names[] = {"AsIs", "UTF-8", "Shift JIS", "EUC-JP", "UTF-16LE", "UTF-16BE"};
    for (const auto& [name, detect] : detectors) {
        std::map<std::string, std::pair<int, int>> right; // kind and encoding: right, all
        for (const Sample& sample : samples) {
            auto& [hits, all] = right[sample.kind + " " + names[static_cast<int>(sample.encoding)]];
            hits += detect(sample.bytes) == sample.encoding;
            ++all;
        }
        // Speed: the first 64 KiB of each file, as the scan detects them.
        const auto begin = std::chrono::steady_clock::now();
        std::size_t bytes = 0;
        int rounds = 0;
        for (; std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(500); ++rounds)
            for (const std::string& file : files) {
                detect(file.substr(0, kDetectionBytes));
                bytes += std::min(file.size(), kDetectionBytes);
            }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("%s: %.1f MB/s\n", name, static_cast<double>(bytes) / seconds / 1e6);
        for (const auto& [kind, counts] : right)
            std::printf("  %-22s %4d / %4d\n", kind.c_str(), counts.first, counts.second);
    }
}
