#pragma once

#include <string>
#include <string_view>

namespace merivand {

// A descriptor the replace opened, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Appends the bytes of `fd` from its offset to its end to `bytes`; false
// when a read fails.
bool readToEnd(int fd, std::string& bytes);

// Writes every byte of `bytes` to `fd`; false when a write fails or
// writes nothing.
bool writeAll(int fd, std::string_view bytes);

} // namespace merivand
