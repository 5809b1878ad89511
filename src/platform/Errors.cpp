#include "platform/Errors.h"

#include "platform/CodePage.h"
#include "platform/HostFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace merivand {

namespace {

std::string otherInOutMessage(int number)
{
    return programText("I/O エラー (") + std::to_string(number) + programText(")");
}

// The directory part of a host path: everything before its last "/", "/"
// itself for a name right under the root, "." for a bare name.
std::string directoryOf(std::string_view hostPath)
{
    while (hostPath.size() > 1 && hostPath.back() == '/')
        hostPath.remove_suffix(1);
    const auto slash = hostPath.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return std::string(hostPath.substr(0, slash));
}

// "U+D55C" for the UTF-8 character `character` (one byte that is no UTF-8
// by itself: its value).
std::string codePointName(std::string_view character)
{
    auto code = static_cast<unsigned char>(character[0]);
    std::uint32_t value = code;
    if (character.size() > 1) {
        value = code & (0xFFu >> (character.size() + 1));
        for (std::size_t i = 1; i < character.size(); ++i)
            value = (value << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
    }
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(value));
    return name;
}

// The refusal of a search string that the code page cannot hold, naming
// the character as `named` (UTF-8).
std::string unsearchableMessage(const std::string& named)
{
    const bool shiftJis = activeCodePage() != CodePage::Utf8;
    return named + " は現在のコードページ (" + (shiftJis ? "Shift JIS" : "UTF-8") + ") で表せないため検索できません" +
           (shiftJis ? "。CodePage=65001 にすると検索できます" : "");
}

// The errno values that have a code of their own in the message table.
bool hasTableCode(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EMFILE:
    case ENFILE:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return true;
    default:
        return false;
    }
}

} // namespace

EFileInUse::EFileInUse(std::string_view programPath)
    : EInOutError(io::kAccessDenied, programText("ほかの検索が作業ファイル ") + std::string(programPath)
                                         + programText(" に書き込んでいます。その検索が終わってから実行して下さい"))
{
}

std::string inOutMessage(int code)
{
    switch (code) {
    case io::kFileNotFound:
        return programText("ファイルが見つかりません");
    case io::kPathNotFound:
        return programText("不正なファイル名です");
    case io::kTooManyOpenFiles:
        return programText("オープンしたファイルが多すぎます");
    case io::kAccessDenied:
        return programText("ファイルへのアクセスが拒否されました");
    case io::kNotEnoughMemory:
        return programText("メモリが足りません");
    case io::kInvalidDrive:
        return programText("無効なドライブです");
    case io::kReadPastEnd:
        return programText("ファイルの末尾以降を読み込みました");
    case io::kDiskFull:
        return programText("ディスクがいっぱいです");
    case io::kInvalidNumericInput:
        return programText("入力値が数値ではありません");
    default:
        return otherInOutMessage(code);
    }
}

EUnsearchableCharacter::EUnsearchableCharacter(std::string_view character)
    : ProgramError(programText(unsearchableMessage(codePointName(character)))),
      shownMessage_(unsearchableMessage("\"" + std::string(character) + "\" (" + codePointName(character) + ")"))
{
}

EInOutError::EInOutError(int code) : ProgramError(inOutMessage(code)), code_(code) {}

EInOutError::EInOutError(int code, std::string message) : ProgramError(std::move(message)), code_(code) {}

EConvertError::EConvertError(std::string_view text)
    : ProgramError(programText("'") + std::string(text) + programText("' は整数ではありません"))
{
}

EOutOfResources::EOutOfResources() : ProgramError(programText("行を挿入できません")) {}

EOutOfMemory::EOutOfMemory(std::string_view activity)
    : ProgramError(programText("メモリが不足したため、")
                   + std::string(activity.empty() ? programText("処理") : activity) + programText("を続けられません"))
{
}

int inOutCodeForErrno(int error, std::string_view hostPath)
{
    switch (error) {
    case ENOENT:
        return isDirectory(directoryOf(hostPath)) ? io::kFileNotFound : io::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return io::kPathNotFound;
    case EMFILE:
    case ENFILE:
        return io::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return io::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return io::kDiskFull;
    default:
        return error;
    }
}

EInOutError inOutErrorForErrno(int error, std::string_view hostPath)
{
    const int code = inOutCodeForErrno(error, hostPath);
    // An errno without a code of its own is shown with its number, even where
    // that number happens to be a code of the table (EIO is 5, which would
    // otherwise read as "access denied").
    EInOutError made = hasTableCode(error) ? EInOutError(code) : EInOutError(code, otherInOutMessage(error));
    made.hostError_ = error;
    return made;
}

void throwInOutError(int error, std::string_view hostPath)
{
    throw inOutErrorForErrno(error, hostPath);
}

} // namespace merivand
