#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace merivand {

// A text value of the program: bytes in the program's code page, at most
// 255 of them.  Every assignment or join that would make it longer keeps the
// first 255 bytes, as the program's short strings always have.
class ShortString {
public:
    static constexpr std::size_t kMax = 255;

    ShortString() = default;
    ShortString(std::string_view bytes) : bytes_(bytes.substr(0, kMax)) {}
    ShortString(const char* bytes) : ShortString(std::string_view(bytes)) {}
    ShortString(const std::string& bytes) : ShortString(std::string_view(bytes)) {}

    const std::string& bytes() const { return bytes_; }
    std::string_view view() const { return bytes_; }
    const char* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

    ShortString& operator+=(std::string_view more)
    {
        bytes_.append(more.substr(0, kMax - bytes_.size()));
        return *this;
    }
    friend ShortString operator+(ShortString left, std::string_view right)
    {
        left += right;
        return left;
    }
    friend ShortString operator+(ShortString left, const ShortString& right)
    {
        left += right.view();
        return left;
    }

    friend bool operator==(const ShortString&, const ShortString&) = default;
    friend auto operator<=>(const ShortString&, const ShortString&) = default;
    friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ShortString& a, const char* b) { return a.view() == b; }
    friend bool operator==(const ShortString& a, const std::string& b) { return a.bytes() == b; }

private:
    std::string bytes_; // invariant: size() <= kMax
};

} // namespace merivand
