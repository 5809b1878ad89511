#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace merivand {

// Base of every error the program reports to the user.  message() is the
// text the error message box shows (before the final "。"), as bytes in the
// program's code page.
class ProgramError : public std::exception {
public:
    explicit ProgramError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Input/output error of a file operation, with the code of the message table.
class EInOutError : public ProgramError {
public:
    explicit EInOutError(int code);
    // A code with a message of its own (a host error shown by its number).
    EInOutError(int code, std::string message);
    int code() const { return code_; }
    // The host's errno the error came from (inOutErrorForErrno), 0 when it
    // came from none: a front end that shows the host's own words for it.
    int hostError() const { return hostError_; }

private:
    friend EInOutError inOutErrorForErrno(int error, std::string_view hostPath);
    int code_;
    int hostError_ = 0;
};

// A file that another program of the user holds locked for writing (the
// same work files in another copy of the program): "access denied" (5),
// with a message that says so and names the file.
class EFileInUse : public EInOutError {
public:
    explicit EFileInUse(std::string_view programPath);
};

// A text that the string-to-integer conversion refused; the message names it.
class EConvertError : public ProgramError {
public:
    explicit EConvertError(std::string_view text);
};

// A search string holding a character that the program's code page has no
// form for: it cannot be searched for, and is refused before anything is
// touched.  The message names the character by its code point ("U+D55C"),
// which every code page can write; shownMessage() names it by itself too,
// as UTF-8, for the error box and the terminal.
class EUnsearchableCharacter : public ProgramError {
public:
    // `character`: the UTF-8 bytes of one character.
    explicit EUnsearchableCharacter(std::string_view character);
    const std::string& shownMessage() const { return shownMessage_; }

private:
    std::string shownMessage_;
};

// A list control that cannot take another entry.
class EOutOfResources : public ProgramError {
public:
    EOutOfResources();
};

// Memory ran out while the program was doing `activity` (program
// code-page text, see Activity; empty when nothing is named).
class EOutOfMemory : public ProgramError {
public:
    explicit EOutOfMemory(std::string_view activity);
};

// Codes of the message table.
namespace io {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kNotEnoughMemory = 8;
constexpr int kInvalidDrive = 15;
constexpr int kReadPastEnd = 100;
constexpr int kDiskFull = 101;
constexpr int kInvalidNumericInput = 106;
} // namespace io

// The message of the table for an input/output code (program code page).
std::string inOutMessage(int code);

// The code for a host errno after an operation on `path` (host encoding):
// ENOENT gives 2 when the path's directory exists and 3 when it does not.
int inOutCodeForErrno(int error, std::string_view hostPath);

// The error for the errno after an operation on `hostPath`.  An errno that
// has no code of its own in the table is shown as "I/O エラー (errno)" even
// when its number equals a code of the table; prefer this (or
// throwInOutError) to EInOutError(inOutCodeForErrno(...)).
EInOutError inOutErrorForErrno(int error, std::string_view hostPath);

// Throws EInOutError for the errno after an operation on `hostPath`.
[[noreturn]] void throwInOutError(int error, std::string_view hostPath);

} // namespace merivand
