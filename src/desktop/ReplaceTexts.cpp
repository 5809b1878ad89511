/*
 * Words the outcomes of a replace and its undo for the person. rewriteReason turns one outcome
 * into a reason, with refusalReason for the refused ones, and replaceNote and undoNote gather
 * these into details while counting files for the one-line text. The functions keep no state.
 */
#include "desktop/ReplaceTexts.h"

#include <cstring>

namespace merivand {

namespace {

std::string refusalReason(TextRefusal refusal)
{
    // There is no default case, so a compiler can warn when a new refusal is not handled. None
    // shares the text of NotAsSearched.
    switch (refusal) {
    case TextRefusal::Binary:
        return "バイナリファイルです";
    case TextRefusal::UnknownEncoding:
        return "文字コードを正確に判定できません";
    case TextRefusal::CannotHold:
        return "置換後の文字列をこのファイルの文字コードで表せません";
    case TextRefusal::NotAsSearched:
    case TextRefusal::None:
        break;
    }
    return "検索した時と内容が違います";
}

void addReason(ReplaceNote& note, const std::string& file, const RewriteOutcome& outcome)
{
    note.details += file + ": " + rewriteReason(outcome) + "\n";
}

} // namespace

std::string rewriteReason(const RewriteOutcome& outcome)
{
    switch (outcome.result) {
    case RewriteResult::Written:
        return {};
    case RewriteResult::Untouched:
        return "変わるところがありません";
    case RewriteResult::Link:
        return "シンボリックリンクです";
    case RewriteResult::SeveralLinks:
        return "ハードリンクが複数あります";
    case RewriteResult::NotYours:
        return "他のユーザーのファイルです";
    case RewriteResult::NotRegular:
        return "通常のファイルではありません";
    case RewriteResult::Changed:
        return "検索の後で変更されています";
    case RewriteResult::Refused:
        return refusalReason(outcome.refusal);
    case RewriteResult::Failed:
        // strerror may reuse its buffer on a later call, so its text is copied into the string at
        // once.
        return std::string("書けません (") + std::strerror(outcome.error) + ")";
    }
    return {};
}

std::string planCountText(std::size_t files, std::size_t replacements)
{
    return std::to_string(files) + " ファイルの " + std::to_string(replacements) + " 箇所を置換します";
}

ReplaceNote replaceNote(const TreeRewrite& done, const std::vector<const PlannedFile*>& refused, bool stopped)
{
    ReplaceNote note;
    std::size_t files = 0;
    std::size_t replacements = 0;
    // Files refused in the plan count as not written from the start. With 2 refused, 3 written
    // with 5 replacements, 1 changed and 1 untouched, the text tells of 3 files and 5 places, then
    // of 3 files not written, and the details have 3 lines.
    std::size_t notWritten = refused.size();
    for (const PlannedFile* file : refused)
        addReason(note, file->file, file->verdict);
    for (const RewrittenFile& file : done.files) {
        // `after` being set is what counts a file as written here, not its result. An untouched
        // file enters neither count and gets no line.
        if (file.after) {
            ++files;
            replacements += file.replacements;
        } else if (file.outcome.result != RewriteResult::Untouched) {
            ++notWritten;
            addReason(note, file.file, file.outcome);
        }
    }
    note.text = std::to_string(files) + " ファイルの " + std::to_string(replacements) + " 箇所を置換しました";
    if (stopped)
        note.text += "（中止）";
    if (notWritten > 0)
        note.text += "。" + std::to_string(notWritten) + " ファイルは書き換えていません";
    return note;
}

ReplaceNote undoNote(const std::vector<RewrittenFile>& undone, bool stopped)
{
    ReplaceNote note;
    std::size_t restored = 0;
    std::size_t notRestored = 0;
    for (const RewrittenFile& file : undone) {
        // Unlike in replaceNote, the result decides here, and anything but Written counts as not
        // restored, Untouched included.
        if (file.outcome.result == RewriteResult::Written) {
            ++restored;
        } else {
            ++notRestored;
            // Here a changed file is one written since the replace.
            note.details += file.file + ": "
                + (file.outcome.result == RewriteResult::Changed ? std::string("置換の後で変更されています")
                                                                 : rewriteReason(file.outcome))
                + "\n";
        }
    }
    note.text = std::to_string(restored) + " ファイルを置換前に戻しました";
    if (stopped)
        note.text += "（中止）";
    if (notRestored > 0)
        note.text += "。" + std::to_string(notRestored) + " ファイルは戻していません";
    return note;
}

} // namespace merivand
