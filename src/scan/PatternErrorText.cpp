/*
 * Turns an error code that Oniguruma gives for a pattern into a Japanese message for the user. A
 * table pairs codes with fixed texts, and the one function searches it from the top, passes the
 * text found through programText and puts the name from the error info where the text has a place
 * for it. A code the table lacks still gets a message, one that shows its number. Nothing is kept
 * between calls, and the table is constant.
 */
#include "scan/PatternErrorText.h"

#include "platform/CodePage.h"

namespace merivand {

namespace {

// One row of the table. Several codes may share a text, but a code needs only one row, since the
// search stops at the first that matches.
struct ErrorText {
    int error;
    // A string literal, so the bare pointer stays valid for the whole run. It holds at most one
    // <>, as only the first is filled in.
    const char* text;
};

// The errors a pattern can raise while it is compiled, the most common
// first; the named text goes where <> stands.
constexpr ErrorText kTexts[] = {
    {ONIGERR_UNMATCHED_CLOSE_PARENTHESIS, "対応する ( のない ) があります"},
    {ONIGERR_END_PATTERN_WITH_UNMATCHED_PARENTHESIS, "( が ) で閉じられていません"},
    {ONIGERR_END_PATTERN_IN_GROUP, "( が ) で閉じられていません"},
    {ONIGERR_PREMATURE_END_OF_CHAR_CLASS, "[ が ] で閉じられていません"},
    {ONIGERR_END_PATTERN_AT_LEFT_BRACKET, "[ が ] で閉じられていません"},
    {ONIGERR_END_PATTERN_AT_ESCAPE, "\\ の後に文字がありません"},
    {ONIGERR_TARGET_OF_REPEAT_OPERATOR_NOT_SPECIFIED, "繰り返す対象がありません"},
    {ONIGERR_TARGET_OF_REPEAT_OPERATOR_INVALID, "繰り返す対象がありません"},
    {ONIGERR_NESTED_REPEAT_OPERATOR, "繰り返しが重なっています"},
    {ONIGERR_EMPTY_RANGE_IN_CHAR_CLASS, "文字の範囲の始めが終わりより後にあります"},
    {ONIGERR_UPPER_SMALLER_THAN_LOWER_IN_REPEAT_RANGE, "繰り返しの回数の上限が下限より小さくなっています"},
    {ONIGERR_TOO_BIG_NUMBER_FOR_REPEAT_RANGE, "繰り返しの回数が大きすぎます"},
    {ONIGERR_INVALID_REPEAT_RANGE_PATTERN, "繰り返しの回数の書き方が正しくありません"},
    {ONIGERR_INVALID_BACKREF, "ないグループを参照しています"},
    {ONIGERR_TOO_BIG_BACKREF_NUMBER, "ないグループを参照しています"},
    {ONIGERR_UNDEFINED_GROUP_REFERENCE, "ないグループを参照しています"},
    {ONIGERR_UNDEFINED_NAME_REFERENCE, "グループ名 <> がありません"},
    {ONIGERR_MULTIPLEX_DEFINED_NAME, "グループ名 <> が二度使われています"},
    {ONIGERR_MULTIPLEX_DEFINITION_NAME_CALL, "二度使われたグループ名 <> は呼び出せません"},
    {ONIGERR_EMPTY_GROUP_NAME, "グループ名がありません"},
    {ONIGERR_INVALID_GROUP_NAME, "グループ名 <> は使えません"},
    {ONIGERR_INVALID_CHAR_IN_GROUP_NAME, "グループ名 <> に使えない文字があります"},
    {ONIGERR_NUMBERED_BACKREF_OR_CALL_NOT_ALLOWED, "名前のあるグループは番号でなく名前で参照してください"},
    {ONIGERR_UNDEFINED_GROUP_OPTION, "(? の後が正しくありません"},
    {ONIGERR_INVALID_GROUP_OPTION, "(? の後のオプションが正しくありません"},
    {ONIGERR_INVALID_LOOK_BEHIND_PATTERN, "後読みの中に使えないものがあります"},
    {ONIGERR_INVALID_POSIX_BRACKET_TYPE, "[: :] の中の名前が正しくありません"},
    {ONIGERR_INVALID_CHAR_PROPERTY_NAME, "文字の種類 <> はありません"},
    {ONIGERR_TOO_LONG_PROPERTY_NAME, "文字の種類の名前が長すぎます"},
    {ONIGERR_EMPTY_CHAR_CLASS, "[] の中に文字がありません"},
    {ONIGERR_END_PATTERN_AT_LEFT_BRACE, "{ が } で閉じられていません"},
    {ONIGERR_END_PATTERN_AT_META, "\\M- の後に文字がありません"},
    {ONIGERR_END_PATTERN_AT_CONTROL, "\\c または \\C- の後に文字がありません"},
    {ONIGERR_META_CODE_SYNTAX, "\\M- の書き方が正しくありません"},
    {ONIGERR_CONTROL_CODE_SYNTAX, "\\c または \\C- の書き方が正しくありません"},
    {ONIGERR_CHAR_CLASS_VALUE_AT_END_OF_RANGE, "文字の範囲の終わりが文字ではありません"},
    {ONIGERR_CHAR_CLASS_VALUE_AT_START_OF_RANGE, "文字の範囲の始めが文字ではありません"},
    {ONIGERR_UNMATCHED_RANGE_SPECIFIER_IN_CHAR_CLASS, "[] の中の - の前後が正しくありません"},
    {ONIGERR_MISMATCH_CODE_LENGTH_IN_CLASS_RANGE, "文字の範囲の始めと終わりの長さが違います"},
    {ONIGERR_TOO_BIG_NUMBER, "数が大きすぎます"},
    {ONIGERR_TOO_MANY_MULTI_BYTE_RANGES, "文字の範囲が多すぎます"},
    {ONIGERR_TOO_SHORT_MULTI_BYTE_STRING, "文字が途中で切れています"},
    {ONIGERR_TOO_MANY_CAPTURES, "グループが多すぎます"},
    {ONIGERR_TOO_LONG_WIDE_CHAR_VALUE, "文字コードの値が長すぎます"},
    {ONIGERR_TOO_BIG_WIDE_CHAR_VALUE, "文字コードの値が大きすぎます"},
    {ONIGERR_INVALID_CODE_POINT_VALUE, "文字コードの値が正しくありません"},
    {ONIGERR_UNDEFINED_OPERATOR, "使えない演算子があります"},
    {ONIGERR_NEVER_ENDING_RECURSION, "グループの呼び出しが終わりなく続きます"},
    {ONIGERR_GROUP_NUMBER_OVER_FOR_CAPTURE_HISTORY, "捕獲の履歴に使えるグループの番号を超えています"},
    {ONIGERR_INVALID_IF_ELSE_SYNTAX, "条件つきのグループの書き方が正しくありません"},
    {ONIGERR_INVALID_ABSENT_GROUP_PATTERN, "(?~ ) の書き方が正しくありません"},
    {ONIGERR_INVALID_ABSENT_GROUP_GENERATOR_PATTERN, "(?~ ) の書き方が正しくありません"},
    {ONIGERR_INVALID_CALLOUT_PATTERN, "コールアウトの書き方が正しくありません"},
    {ONIGERR_INVALID_CALLOUT_NAME, "コールアウトの名前が正しくありません"},
    {ONIGERR_UNDEFINED_CALLOUT_NAME, "コールアウト <> はありません"},
    {ONIGERR_INVALID_CALLOUT_BODY, "コールアウトの中身が正しくありません"},
    {ONIGERR_INVALID_CALLOUT_TAG_NAME, "コールアウトのタグ名が正しくありません"},
    {ONIGERR_INVALID_CALLOUT_ARG, "コールアウトの引数が正しくありません"},
    {ONIGERR_INVALID_COMBINATION_OF_OPTIONS, "オプションの組み合わせが正しくありません"},
    {ONIGERR_VERY_INEFFICIENT_PATTERN, "照合に手間がかかりすぎる書き方です"},
    {ONIGERR_PARSE_DEPTH_LIMIT_OVER, "入れ子が深すぎます"},
    {ONIGERR_MEMORY, "メモリーが足りません"},
};

} // namespace

// The bytes info points to are read during the call, so they must still be alive then; the
// returned string holds its own copy of them.
std::string patternErrorText(int error, const OnigErrorInfo& info)
{
    for (const ErrorText& known : kTexts) {
        if (known.error != error)
            continue;
        std::string text = programText(known.text);
        // Looked for after programText, so that the name goes in with the bytes it has in the
        // error info and is not converted with the message.
        if (const std::size_t at = text.find("<>"); at != std::string::npos) {
            // The end must lie past the start: a negative difference cast to size_t would ask for
            // a huge string. With no name given, the name is empty.
            const std::string named = info.par && info.par_end > info.par
                ? std::string(reinterpret_cast<const char*>(info.par), static_cast<std::size_t>(info.par_end - info.par))
                : std::string();
            // The 2 is the length of <>, and the brackets are put back around the name: with foo,
            // <> becomes <foo>. Without a name the brackets go too.
            text.replace(at, 2, named.empty() ? std::string() : "<" + named + ">");
        }
        return text;
    }
    // Oniguruma's error codes are negative, so the sign is turned for display: -9999 would show as
    // 9999.
    return programText("正規表現として読めません（エラー ") + std::to_string(-error) + programText("）");
}

} // namespace merivand
