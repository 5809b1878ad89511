#include "platform/ArgumentSplit.h"

#include <algorithm>

namespace merivand {

namespace {

bool isSeparator(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n';
}

// Bytes that a backslash quotes inside double quotes.
bool isEscapableInDoubleQuotes(char byte)
{
    return byte == '$' || byte == '`' || byte == '"' || byte == '\\' || byte == '\n';
}

class Splitter {
public:
    Splitter(std::string_view text, const std::vector<LiteralRange>& literals)
        : text_(text), literal_(text.size(), false), emptyLiteralAt_(text.size() + 1, false)
    {
        for (const LiteralRange& range : literals) {
            if (range.begin > text.size())
                continue;
            const std::size_t begin = range.begin;
            const std::size_t end = std::clamp(range.end, begin, text.size());
            if (begin == end)
                emptyLiteralAt_[begin] = true;
            std::fill(literal_.begin() + begin, literal_.begin() + end, true);
        }
    }

    std::vector<std::string> run()
    {
        std::size_t i = 0;
        while (true) {
            if (emptyLiteralAt_[i])
                inWord_ = true;
            if (i == text_.size())
                break;
            const char byte = text_[i];
            if (literal_[i]) {
                append(byte);
                ++i;
                continue;
            }
            switch (quote_) {
            case Quote::None: i = stepUnquoted(i); break;
            case Quote::Single: i = stepSingleQuoted(i); break;
            case Quote::Double: i = stepDoubleQuoted(i); break;
            }
        }
        endWord();
        return std::move(words_);
    }

private:
    enum class Quote { None, Single, Double };

    // True when the byte at i exists and belongs to the template, with no
    // empty inserted value in front of it (a backslash before an empty
    // value has nothing of the template to quote).
    bool isTemplateByte(std::size_t i) const { return i < text_.size() && !literal_[i] && !emptyLiteralAt_[i]; }

    std::size_t stepUnquoted(std::size_t i)
    {
        const char byte = text_[i];
        if (isSeparator(byte)) {
            endWord();
        } else if (byte == '\'') {
            quote_ = Quote::Single;
            inWord_ = true;
        } else if (byte == '"') {
            quote_ = Quote::Double;
            inWord_ = true;
        } else if (byte == '\\' && isTemplateByte(i + 1)) {
            return stepEscaped(i);
        } else {
            append(byte);
        }
        return i + 1;
    }

    // A backslash and the template byte after it: the byte stands for
    // itself, except a newline, which a backslash joins away.
    std::size_t stepEscaped(std::size_t i)
    {
        if (text_[i + 1] != '\n')
            append(text_[i + 1]);
        return i + 2;
    }

    std::size_t stepSingleQuoted(std::size_t i)
    {
        if (text_[i] == '\'')
            quote_ = Quote::None;
        else
            append(text_[i]);
        return i + 1;
    }

    std::size_t stepDoubleQuoted(std::size_t i)
    {
        const char byte = text_[i];
        if (byte == '"') {
            quote_ = Quote::None;
        } else if (byte == '\\' && isTemplateByte(i + 1) && isEscapableInDoubleQuotes(text_[i + 1])) {
            return stepEscaped(i);
        } else {
            append(byte);
        }
        return i + 1;
    }

    void append(char byte)
    {
        word_.push_back(byte);
        inWord_ = true;
    }

    void endWord()
    {
        if (inWord_)
            words_.push_back(std::move(word_));
        word_.clear();
        inWord_ = false;
    }

    std::string_view text_;
    std::vector<bool> literal_;        // literal_[i]: byte i came from an inserted value
    std::vector<bool> emptyLiteralAt_; // an empty inserted value sits in front of byte i
    Quote quote_ = Quote::None;
    std::string word_;
    bool inWord_ = false; // a word has begun, even if word_ is still empty
    std::vector<std::string> words_;
};

} // namespace

std::vector<std::string> splitArguments(std::string_view text, const std::vector<LiteralRange>& literals)
{
    return Splitter(text, literals).run();
}

} // namespace merivand
