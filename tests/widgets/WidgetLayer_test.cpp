// The widget side of the platform layer: the guard around handlers, the
// message boxes, the design fonts and the pictures drawn by the program.
#include "platform/Activity.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "support/RecordingMessageBoxes.h"
#include "widgets/ApplicationTitle.h"
#include "widgets/BitButton.h"
#include "widgets/FolderPictures.h"
#include "widgets/Fonts.h"
#include "widgets/Guard.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramIcon.h"
#include "widgets/SixteenColours.h"
#include "widgets/StandardBoxes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <stdexcept>

namespace merivand {
namespace {

using Texts = std::vector<std::string>;

// Each case runs one handler through guarded() and compares the whole list of errors recorded. A
// case therefore fails on a missing box, a wrong text or a second box alike.
TEST(Guard, ShowsTheErrorInFlightAndGoesOn)
{
    struct Case {
        const char* name;
        std::function<void()> handler;
        Texts shown;
    };
    // Codes 3 and 101 have texts of their own, while 1234 has none and is shown by its number. A
    // std::runtime_error is shown by its what() text. The thrown int is no std::exception, so it
    // has nothing to quote and gets the fixed last text.
    const Case cases[] = {
        {"no error", [] {}, {}},
        {"path not found", [] { throw EInOutError(3); }, {"不正なファイル名です"}},
        {"disk full", [] { throw EInOutError(101); }, {"ディスクがいっぱいです"}},
        {"other code", [] { throw EInOutError(1234); }, {"I/O エラー (1234)"}},
        {"conversion", [] { throw EConvertError("12x"); }, {"'12x' は整数ではありません"}},
        {"list full", [] { throw EOutOfResources(); }, {"行を挿入できません"}},
        {"library error", [] { throw std::runtime_error("boom"); }, {"boom"}},
        {"anything else", [] { throw 42; }, {"予期しないエラーです"}},
        // Memory running out is said in words, with the activity it
        // stopped (the innermost one the error left), never by the
        // library's name for it.
        {"memory, viewing",
         [] {
             // Unwinding destroys inner before outer, so the message must keep the first activity
             // left (ファイルの表示) and not let 検索 replace it.
             const Activity outer(programText("検索"));
             const Activity inner(programText("ファイルの表示"));
             throw std::bad_alloc();
         },
         {"メモリが不足したため、ファイルの表示を続けられません"}},
        {"memory, no activity", [] { throw std::bad_alloc(); }, {"メモリが不足したため、処理を続けられません"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case starts with empty lists, so no text carries over from the
        // case before.
        test::RecordingMessageBoxes boxes;
        bool after = false;
        guarded(c.handler);
        // Reached only if guarded() returned normally; an exception passing through it would leave
        // the test body here.
        after = true; // the program goes on
        EXPECT_TRUE(after);
        EXPECT_EQ(boxes.errors, c.shown);
        EXPECT_TRUE(boxes.warnings.empty());
    }
}

// The handler's error makes the guard open a box, and that box throws in turn. The second
// exception, raised while the first is being reported, must be held back too.
TEST(Guard, AFailingBoxDoesNotEscapeTheGuard)
{
    struct Throwing : MessageBoxes {
        // Both ways of showing an error throw, so the test holds whichever of them the guard picks
        // for this exception.
        void showError(const std::string&) override { throw std::runtime_error("no box"); }
        void showUtf8Error(const std::string&) override { throw std::runtime_error("no box"); }
        void showWarning(const std::string&) override {}
        void showNote(const std::string&) override {}
    } throwing;
    // Declared after the boxes it installs, so it is destroyed before them.
    ScopedMessageBoxes inPlace(throwing);
    EXPECT_NO_THROW(guarded([] { throw EInOutError(5); }));
}

// A window stand-in whose handler fails.
struct FailingWindow : QObject {
    int runs = 0;
    void Btn_Click()
    {
        // Counted before the throw, so runs tells how often the handler was entered although it
        // never finishes.
        ++runs;
        throw EInOutError(2);
    }
};

TEST(Guard, ConnectedHandlerRunsInsideTheGuardUntilItsWindowGoes)
{
    test::RecordingMessageBoxes boxes;
    QPushButton button;
    // On the heap and without a parent, so that the test can end its life while the button still
    // exists.
    auto* window = new FailingWindow;
    connectGuarded(&button, &QPushButton::clicked, window, &FailingWindow::Btn_Click);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(window->runs, 2);
    EXPECT_EQ(boxes.errors, (Texts{"ファイルが見つかりません", "ファイルが見つかりません"}));
    delete window;
    // Deleting the window also ended its connection, as Qt does for a receiver that is destroyed.
    // This third click therefore reaches no handler, and the errors stay at two.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(boxes.errors.size(), 2u);
}

// Two callables hang on the same signal, one taking the checked state and one taking nothing. The
// second throws at every click, yet both must run again at the next one.
TEST(Guard, ConnectedCallableTakesTheSignalsArgumentsOrNone)
{
    test::RecordingMessageBoxes boxes;
    QPushButton button;
    // A checkable button toggles at each click, which gives the signal's argument two different
    // values: true, then false.
    button.setCheckable(true);
    QObject context;
    std::vector<bool> withArgument;
    int without = 0;
    connectGuarded(&button, &QPushButton::clicked, &context, [&](bool checked) { withArgument.push_back(checked); });
    connectGuarded(&button, &QPushButton::clicked, &context, [&] {
        ++without;
        throw EInOutError(3);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(withArgument, (std::vector<bool>{true, false}));
    EXPECT_EQ(without, 2);
    EXPECT_EQ(boxes.errors, (Texts{"不正なファイル名です", "不正なファイル名です"}));
}

TEST(MessageBoxes, InstallReplacesTheRealBoxesUntilPutBack)
{
    // The address is taken before the recorder exists, so the last check can tell that the very
    // same object is back once the inner scope ends.
    MessageBoxes& real = MessageBoxes::current();
    {
        test::RecordingMessageBoxes boxes;
        EXPECT_EQ(&MessageBoxes::current(), &boxes);
        MessageBoxes::current().showWarning(programText("検索文字を指定して下さい"));
        EXPECT_EQ(boxes.warnings, (Texts{"検索文字を指定して下さい"}));
    }
    EXPECT_EQ(&MessageBoxes::current(), &real);
}

// The title is kept up to 63 bytes: 63 pass unchanged, 70 are cut to 63, and an empty title stays
// empty. The box's text gains a closing 。 that the message passed in does not have.
TEST(MessageBoxes, ErrorBoxHasTheStopIconOneOkAndTheTitleCutAt63Bytes)
{
    struct Case {
        std::string title;
        std::string expected;
    };
    const Case cases[] = {
        {"Merivand", "Merivand"},
        {std::string(63, 'T'), std::string(63, 'T')},
        {std::string(70, 'T'), std::string(63, 'T')},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        setApplicationTitle(c.title);
        EXPECT_EQ(errorBoxTitle(), c.expected);
        auto box = makeErrorBox(programText("ファイルが見つかりません"));
        EXPECT_EQ(box->windowTitle().toStdString(), c.expected);
        EXPECT_EQ(box->text(), QStringLiteral("ファイルが見つかりません。"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    }
    // The last case left the title empty, and it is shared by the whole process, so it is set
    // again for what runs afterwards.
    setApplicationTitle("Merivand");
}

// Unlike the error box, the text is shown as given, with no 。 added. The application title is set
// first, so the empty window title cannot come from an empty application title.
TEST(MessageBoxes, WarningBoxHasTheExclamationIconAndNoTitleOfItsOwn)
{
    setApplicationTitle("Merivand");
    auto box = makeWarningBox(programText("検索文字を指定して下さい"));
    EXPECT_EQ(box->text(), QStringLiteral("検索文字を指定して下さい"));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_TRUE(box->windowTitle().isEmpty());
    EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box->parentWidget(), nullptr);
}

// No recorder is installed here, so guarded() opens the real box and returns only when it is
// closed. The event filter has to be in place beforehand, as nothing else in the test would press
// OK.
TEST(MessageBoxes, RealErrorBoxIsShownModallyUntilOk)
{
    setApplicationTitle("Merivand");
    QString seenTitle;
    QString seenText;
    bool seenModal = false;
    // Once the box's own event loop runs, read it and press its OK button.
    struct Closer : QObject {
        std::function<void(QMessageBox&)> onShown;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                if (auto* box = qobject_cast<QMessageBox*>(object)) {
                    // Queued, so that the box is read and clicked from the event loop after its
                    // Show event has been handled, not in the middle of it.
                    QMetaObject::invokeMethod(
                        this, [this, box] { onShown(*box); }, Qt::QueuedConnection);
                }
            }
            // The event is only watched; returning false lets it go on to its receiver.
            return false;
        }
    } closer;
    closer.onShown = [&](QMessageBox& box) {
        seenTitle = box.windowTitle();
        seenText = box.text();
        seenModal = QApplication::activeModalWidget() == &box;
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    };
    // A filter on the application object sees the events of other objects too, so the box is found
    // without a pointer to it.
    qApp->installEventFilter(&closer);
    guarded([] { throw EInOutError(2); });
    qApp->removeEventFilter(&closer);

    EXPECT_EQ(seenTitle, QStringLiteral("Merivand"));
    EXPECT_EQ(seenText, QStringLiteral("ファイルが見つかりません。"));
    EXPECT_TRUE(seenModal);
}

TEST(Fonts, DesignFacesFindTheirSubstitutes)
{
    installFontSubstitutions();
    struct Case {
        QString face;
        QStringList accepted;
    };
    // Resolved through QFontInfo, like the family compared below, so that both sides name the font
    // really used and not the one asked for.
    const QString desktop = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    const Case cases[] = {
        {faces::gothic, {"IPAGothic", "Noto Sans CJK JP"}},
        {faces::mincho, {"IPAMincho", "Noto Serif CJK JP"}},
        {faces::system, {desktop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face.toStdString());
        const QFont font = designFont(c.face, 16);
        EXPECT_EQ(font.pixelSize(), 16);
        // QFont holds the size requested; QFontInfo tells the size of the font that was matched.
        EXPECT_EQ(QFontInfo(font).pixelSize(), 16);
        EXPECT_TRUE(c.accepted.contains(QFontInfo(font).family())) << QFontInfo(font).family().toStdString();
    }
    // The Japanese faces come first in their lists (Qt keeps the names in
    // lower case).
    EXPECT_EQ(QFont::substitutes(faces::gothic).value(0).toLower(), QStringLiteral("ipagothic"));
    EXPECT_EQ(QFont::substitutes(faces::mincho).value(0).toLower(), QStringLiteral("ipamincho"));
}

// The colours of an image's opaque pixels; fails on a pixel outside the
// sixteen or half transparent.
std::set<QRgb> coloursOf(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A fully transparent pixel shows no colour, so whatever its other channels hold is
            // not counted.
            if (qAlpha(pixel) == 0)
                continue;
            EXPECT_EQ(qAlpha(pixel), 255) << x << "," << y;
            EXPECT_TRUE(colours16::isOneOfThem(pixel)) << x << "," << y << " " << std::hex << pixel;
            colours.insert(pixel);
        }
    }
    return colours;
}

TEST(Pictures, ProgramIconIsA32By32SixteenColourPicture)
{
    const QImage icon = programIconImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_GE(coloursOf(icon).size(), 4u);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0); // transparent around
    // QImage's comparison takes the format into account, so the pixmap's image is converted before
    // it is compared.
    EXPECT_EQ(programIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), icon);
}

TEST(Pictures, EachFolderKindHasItsOwnSixteenColourPicture)
{
    const FolderKind kinds[] = {FolderKind::Open, FolderKind::Current, FolderKind::Closed};
    std::vector<QImage> images;
    for (FolderKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        const QImage image = folderImage(kind);
        EXPECT_EQ(image.size(), QSize(16, 16));
        EXPECT_GE(coloursOf(image).size(), 2u);
        images.push_back(image);
    }
    // All three pairs are compared, since two differences alone would still let one pair be equal.
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[0], images[2]);
    EXPECT_NE(images[1], images[2]);
}

TEST(Pictures, OkGlyphIsAGreenCheckMark)
{
    const std::set<QRgb> colours = coloursOf(BitButton::okGlyph());
    // The set holds whole QRgb values with alpha 255, which is also what rgb() gives, so the two
    // can be looked up directly. Other colours of the sixteen may occur beside them.
    EXPECT_TRUE(colours.count(colours16::darkGreen.rgb()));
    EXPECT_TRUE(colours.count(colours16::green.rgb()));
}

} // namespace
} // namespace merivand
