// The installed tree: program, launcher, desktop entry, icons, documents.
#include "InstallTree.h"

#include "ProcessTestSupport.h"
#include "support/DebianSamples.h"
#include "support/TempDir.h"
#include "widgets/ProgramIcon.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include <sys/stat.h>

namespace merivand {
namespace {

// GoogleTest builds a new fixture object for each test, so each one runs its own install into its
// own prefix and nothing a test leaves there reaches the next.
class Install : public ::testing::Test {
protected:
    test::InstallTree tree;

    // A fatal failure here keeps the test body from running on a half-made tree, and comparing
    // with the empty string prints what cmake said.
    void SetUp() override { ASSERT_EQ(tree.failure(), ""); }
};

// All three execute bits must be set: mode 0755 passes, while 0744 leaves only 0100 after the mask
// and fails. A missing path gives false, and a symbolic link is judged by its target because stat
// follows it.
bool isExecutableFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 0111) == 0111;
}

TEST_F(Install, PutsTheProgramAndItsFilesUnderThePrefix)
{
    for (const char* program : {"bin/merivand", "libexec/merivand/merivand", "libexec/merivand/settings-file.sh",
                                "share/merivand/editor-dir.sh"}) {
        SCOPED_TRACE(program);
        EXPECT_TRUE(isExecutableFile(tree.file(program)));
    }
    // The documents and the example are the shipped files themselves.
    const std::string source = MERIVAND_SOURCE_DIR;
    const std::string example = test::readFile(source + "/examples/merivand.INI");
    EXPECT_EQ(test::readFile(tree.file("share/merivand/merivand.INI")), example);
    EXPECT_EQ(test::readFile(tree.file("share/doc/merivand/merivand.INI")), example);
    EXPECT_EQ(test::readFile(tree.file("share/doc/merivand/README.md")), test::readFile(source + "/README.md"));
    for (const char* shot : {"main-window.png", "about-box.png", "result-list.png", "viewer.png",
                             "desktop-window.png", "desktop-encodings.png", "viewer-desktop.png"}) {
        SCOPED_TRACE(shot);
        EXPECT_FALSE(QImage(QString::fromStdString(tree.file("share/doc/merivand/docs/screenshots/") + shot)).isNull());
    }

    const test::CommandResult version = test::runCommand({tree.file("bin/merivand"), "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "Merivand " MERIVAND_VERSION_TEXT "\n");
}

// Every command on PATH has its manual page, which man formats without a
// warning (lintian's check) and which names the command.
TEST_F(Install, EveryCommandHasAManualPage)
{
    int commands = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tree.file("bin"))) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++commands;
        const std::string page = tree.file("share/man/man1/" + name + ".1.gz");
        ASSERT_TRUE(test::fileExists(page));
        const test::CommandResult warnings = test::runCommand(
            {"sh", "-c", "man --warnings -E UTF-8 -l -Tutf8 -Z \"$0\" 2>&1 >/dev/null", page},
            {{"LC_ALL", "C.UTF-8"}, {"MANROFFSEQ", ""}, {"MANWIDTH", "80"}});
        EXPECT_EQ(warnings.status, 0);
        EXPECT_EQ(warnings.output, "");
        const test::CommandResult text = test::runCommand({"man", "-l", page}, {{"LC_ALL", "C.UTF-8"}, {"MANWIDTH", "80"}});
        EXPECT_NE(text.output.find(name + " - "), std::string::npos) << text.output;
    }
    EXPECT_GE(commands, 1);
}

// The settings file made on the first start names the editor-profile
// script by a path of the installed tree, and that command runs: it makes
// a profile's folder with its link.  Every "bash X.sh" it names is there.
TEST_F(Install, EveryCommandTheSettingsFileNamesIsInstalled)
{
    const std::string home = tree.scratch("home");
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    const std::string settings = tree.scratch("merivand.INI");
    const test::Environment env{{"HOME", home}, {"XDG_DATA_HOME", ""}};
    ASSERT_EQ(test::runCommand({"bash", tree.file("libexec/merivand/settings-file.sh"), settings,
                                tree.file("share/merivand/merivand.INI")}, env).status, 0);
    const std::string text = test::readFile(settings);
    const std::regex command(R"(bash (\S+\.sh))");
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), command); it != std::sregex_iterator(); ++it)
        named.insert((*it)[1]);
    EXPECT_EQ(named, std::set<std::string>{tree.file("share/merivand/editor-dir.sh")});
    for (const std::string& script : named)
        EXPECT_TRUE(isExecutableFile(script)) << script;

    const test::CommandResult made = test::runCommand({"bash", tree.file("share/merivand/editor-dir.sh"), "shell", "sh"}, env);
    EXPECT_EQ(made.status, 0);
    const std::string folder = home + "/.local/share/merivand/editors/shell/";
    EXPECT_EQ(made.output, "EditorDir=" + folder + "\nEditorPGM=sh\n");
    EXPECT_TRUE(isExecutableFile(folder + "sh"));
}

// merivand-grep beside the launcher, on PATH with it, and its manual page,
// the shipped page compressed.
TEST_F(Install, PutsMerivandGrepAndItsManualPageUnderThePrefix)
{
    const std::string program = tree.file("bin/merivand-grep");
    ASSERT_TRUE(isExecutableFile(program));
    const test::CommandResult version = test::runCommand({program, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "merivand-grep " MERIVAND_VERSION_TEXT "\n");
    // The installed program searches: the Shift JIS tutor has the UTF-8
    // tutor's lines.
    const test::CommandResult theirs = test::runCommand({"grep", "-c", "ファイル", test::vimTutor("utf-8")});
    const test::CommandResult ours = test::runCommand({program, "-c", "ファイル", test::vimTutor("sjis")});
    EXPECT_EQ(ours.status, 0);
    EXPECT_EQ(ours.output, theirs.output);
    EXPECT_NE(ours.output, "0\n");

    const test::CommandResult page =
        test::runCommand({"gzip", "-dc", tree.file("share/man/man1/merivand-grep.1.gz")});
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(page.output, test::readFile(std::string(MERIVAND_SOURCE_DIR) + "/install/merivand-grep.1"));
}

// The package's copyright file, in the machine-readable format: the
// shipped file itself.
TEST_F(Install, HoldsTheCopyrightFileInTheMachineReadableFormat)
{
    const std::string text = test::readFile(tree.file("share/doc/merivand/copyright"));
    EXPECT_EQ(text, test::readFile(std::string(MERIVAND_SOURCE_DIR) + "/install/copyright"));
    // With a start position of 0, rfind can match only at the very beginning, so the format line
    // has to come first.
    EXPECT_EQ(text.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    for (const char* field : {"\nUpstream-Name: Merivand\n", "\nFiles: *\n", "\nCopyright: ", "\nLicense: "}) {
        SCOPED_TRACE(field);
        EXPECT_NE(text.find(field), std::string::npos);
    }
}

// What the install takes is built with the program itself: the build that
// scripts/run.sh makes (the program's target alone) leaves nothing for the
// install to miss.
TEST(InstallAfterTheProgramsBuild, TheProgramsTargetDrawsTheIcons)
{
    // The ninja tool lists the target's inputs without building anything; it needs a build
    // directory generated for Ninja.
    const test::CommandResult inputs = test::runCommand({"ninja", "-C", MERIVAND_BUILD_DIR, "-t", "inputs", "merivand"});
    ASSERT_EQ(inputs.status, 0) << inputs.output;
    // The newline on each side makes the match a whole output line, so a longer path containing
    // this name does not count.
    EXPECT_NE(inputs.output.find("\ninstall/merivand-icon-files\n"), std::string::npos) << inputs.output;
}

TEST_F(Install, TheDesktopEntryIsValidAndStartsTheLauncher)
{
    const std::string entry = tree.file("share/applications/merivand.desktop");
    // Output must be empty as well as the status 0, so a mere warning from the validator also
    // fails the test.
    const test::CommandResult check = test::runCommand({"desktop-file-validate", entry});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.output, "");

    const std::string text = test::readFile(entry);
    // "%f": a file manager's "Open with" on a folder hands the folder over.
    for (const char* line : {"Name=Merivand", "Comment=", "Comment[ja]=", "GenericName[ja]=", "Exec=merivand %f\n",
                             "MimeType=inode/directory;\n", "Icon=merivand", "Terminal=false",
                             "Categories=Utility;TextTools;"}) {
        SCOPED_TRACE(line);
        // The leading newline ties each text to the start of a line. Those without a closing
        // newline are prefixes, so "Comment=" accepts any value but is not satisfied by
        // "Comment[ja]=".
        EXPECT_NE(text.find(std::string("\n") + line), std::string::npos);
    }
}

// Every PNG is the program's icon at its folder's size; the SVG's rectangles
// paint exactly the 32 x 32 picture, so it is that picture at any size.
TEST_F(Install, IconsAreTheProgramIconAtEachSize)
{
    // Images of different formats compare unequal, so both sides of each comparison are in ARGB32.
    const QImage icon = programIconImage().convertToFormat(QImage::Format_ARGB32);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QString path = QString::fromStdString(tree.file("share/icons/hicolor/")) +
                             QStringLiteral("%1x%1/apps/merivand.png").arg(size);
        const QImage png(path);
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.size(), QSize(size, size));
        // Only 32, 64, 128 and 256 are whole multiples of the 32-pixel icon, where unsmoothed
        // scaling repeats each pixel evenly. For the rest, such as 48, only the size is checked.
        if (size % 32 == 0) {
            EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32),
                      icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }

    const QString svg = QString::fromStdString(test::readFile(tree.file("share/icons/hicolor/scalable/apps/merivand.svg")));
    EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 32 32\"")));
    QImage painted(32, 32, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; clearing it makes every spot without a rectangle
    // transparent for the final comparison.
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    // The raw string needs its own delimiter because the pattern itself contains a parenthesis
    // followed by a quote. Only rectangles one pixel high match: x 3, y 5, width 4 paints pixels 3
    // to 6 of row 5.
    const QRegularExpression rect(
        QString::fromLatin1(R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="(#[0-9a-f]{6})"/>)re"));
    int rectangles = 0;
    for (const QRegularExpressionMatch& m : rect.globalMatch(svg)) {
        painter.fillRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), 1, QColor(m.captured(4)));
        ++rectangles;
    }
    painter.end();
    // A rectangle written in another form would be skipped by the pattern, and this count reveals
    // it.
    EXPECT_EQ(svg.count(QStringLiteral("<rect")), rectangles);
    EXPECT_EQ(painted, icon);
}

} // namespace
} // namespace merivand
