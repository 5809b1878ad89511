// make-corpus DIR --files N --mib M --needle TEXT
// make-corpus --single FILE --mib M --needle TEXT
// make-corpus DIR --linux ...
//
// --linux: LF line ends, Japanese in UTF-8, and the files spread over a
// tree of subdirectories three levels deep.
// Writes a benchmark corpus of CR LF text: English-like lines, Shift JIS
// lines and mixed ones, none longer than 200 bytes, with TEXT put into about
// one line in 100,000, in three letter cases.  The same arguments give the
// same bytes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Options {
    std::string directory;
    std::string single;
    int files = 50;
    long mib = 400;
    std::string needle = "quartz-lamp";
    bool linuxText = false;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--files" && hasValue)
            options.files = std::atoi(argv[++i]);
        else if (a == "--mib" && hasValue)
            options.mib = std::atol(argv[++i]);
        else if (a == "--needle" && hasValue)
            options.needle = argv[++i];
        else if (a == "--linux")
            options.linuxText = true;
        else if (a == "--single" && hasValue)
            options.single = argv[++i];
        else if (options.directory.empty() && a.rfind("--", 0) != 0)
            options.directory = a;
        else
            return false;
    }
    return (options.directory.empty() != options.single.empty()) && options.files > 0 && options.mib > 0;
}

class LineMaker {
public:
    LineMaker(const std::string& needle, bool utf8) : random_(12345), needle_(needle), utf8_(utf8)
    {
        const char* syllables[] = {"ka", "ter", "on", "mi", "sol", "ri", "an", "de", "lo", "ven", "ta", "ex",
            "pro", "con", "ing", "ed", "the", "is", "of", "and", "to", "in", "re", "st", "ou", "ch"};
        for (int i = 0; i < 3000; ++i) {
            std::string word;
            for (int k = 1 + static_cast<int>(random_() % 3); k > 0; --k)
                word += syllables[random_() % std::size(syllables)];
            if (random_() % 10 == 0)
                word[0] = static_cast<char>(word[0] - 0x20);
            words_.push_back(word);
        }
    }

    // One line, without its line end.
    std::string next()
    {
        std::string line;
        switch (random_() % 8) {
        case 0:
            line = japanese(10 + random_() % 40);
            break;
        case 1:
            line = english(4 + random_() % 6) + " " + japanese(4 + random_() % 10) + " " + english(2 + random_() % 4);
            break;
        case 2:
            line = "    int value" + std::to_string(random_() % 1000) + " = compute(" + english(2) + ", "
                + std::to_string(random_() % 100000) + ");";
            break;
        default:
            line = english(3 + random_() % 18);
        }
        if (random_() % 100000 == 0) {
            std::string text = needle_;
            int variant = static_cast<int>(random_() % 3);
            for (char& c : text) {
                if (variant == 1 && c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 0x20);
                if (variant == 2 && c >= 'a' && c <= 'z' && random_() % 2)
                    c = static_cast<char>(c - 0x20);
            }
            line.insert(random_() % std::min<std::size_t>(line.size() + 1, 100), " " + text + " ");
        }
        if (line.size() > 200)
            line.resize(200);
        return line;
    }

private:
    std::string english(std::size_t count)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                text += random_() % 12 == 0 ? ", " : " ";
            text += words_[random_() % words_.size()];
        }
        return text + (random_() % 3 == 0 ? "." : "");
    }

    // Shift JIS: hiragana (82 9F-F1), katakana (83 40-96, no 7F), kanji of
    // the first levels (88-9F with 40-FC, no 7F), the ideographic comma.
    std::string japanese(std::size_t count)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            unsigned lead, trail;
            switch (random_() % 10) {
            case 0: case 1: case 2: case 3: case 4:
                lead = 0x82, trail = 0x9F + random_() % (0xF1 - 0x9F + 1);
                break;
            case 5: case 6:
                lead = 0x83, trail = 0x40 + random_() % (0x96 - 0x40 + 1);
                break;
            case 7:
                lead = 0x81, trail = 0x41;
                break;
            default:
                lead = 0x88 + random_() % (0x9F - 0x88 + 1), trail = 0x40 + random_() % (0xFC - 0x40 + 1);
            }
            if (trail == 0x7F)
                trail = 0x80;
            if (utf8_) {
                // The same mix in UTF-8: kana of U+3040-U+30FF, kanji from U+4E00.
                unsigned code = lead == 0x82 ? 0x3041 + (trail - 0x9F) : lead == 0x83 ? 0x30A1 + (trail - 0x40)
                    : lead == 0x81 ? 0x3001 : 0x4E00 + (lead - 0x88) * 192 + (trail - 0x40);
                text += static_cast<char>(0xE0 | (code >> 12));
                text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (code & 0x3F));
                continue;
            }
            text += static_cast<char>(lead);
            text += static_cast<char>(trail);
        }
        return text;
    }

    std::mt19937_64 random_;
    std::string needle_;
    bool utf8_;
    std::vector<std::string> words_;
};

bool writeFile(const std::string& path, LineMaker& maker, long long bytes, const char* lineEnd = "\r\n")
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    std::string block;
    long long written = 0;
    while (written < bytes) {
        block.clear();
        // Small files (a tree of many) get about their share, not a MiB.
        while (static_cast<long long>(block.size()) < std::min<long long>(1 << 20, bytes - written))
            block += maker.next() + lineEnd;
        if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) {
            std::fclose(out);
            return false;
        }
        written += static_cast<long long>(block.size());
    }
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: make-corpus DIR [--files N] [--mib M] [--needle TEXT]\n"
                             "       make-corpus --single FILE [--mib M] [--needle TEXT]\n");
        return 2;
    }
    LineMaker maker(options.needle, options.linuxText);
    const long long total = options.mib * 1024LL * 1024LL;
    if (!options.single.empty())
        return writeFile(options.single, maker, total) ? 0 : 1;
    ::mkdir(options.directory.c_str(), 0755);
    for (int i = 0; i < options.files; ++i) {
        // LF text goes into a tree: each file into the directories its
        // base-4 digits name, lowest first, up to three levels (file 0 in the
        // top directory, file 1 in dir1, file 4 in dir0/dir1).
        std::string directory = options.directory;
        for (int level = 0, n = i; options.linuxText && level < 3 && n > 0; ++level, n /= 4) {
            directory += "/dir" + std::to_string(n % 4);
            ::mkdir(directory.c_str(), 0755);
        }
        char name[64];
        std::snprintf(name, sizeof name, "/text%03d.txt", i);
        if (!writeFile(directory + name, maker, total / options.files, options.linuxText ? "\n" : "\r\n")) {
            std::perror(name + 1);
            return 1;
        }
    }
    return 0;
}
