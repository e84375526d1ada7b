/*
 * Tests the file-name helpers and saving the window as an image. CleanString and FileNameIncrement
 * are driven directly over case tables. The SaveAsImage fixture points the platform's desktop at a
 * temporary folder that does not exist yet and chooses the menu entry. Tests then check the
 * written image and its frames, the numbered names that follow, the message given past 99 without
 * overwriting, and the messages when the folder cannot take a file.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>

#include "export/FileNames.h"
#include "gui/WindowFixture.h"

using exporter::CleanString;
using exporter::FileNameIncrement;

namespace {

// Writes known content, so later checks can tell that a file was not overwritten.
void Touch(const QString& path, const QByteArray& content = "taken") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    // An unreadable or missing file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Empty input gives "?". A run of other characters becomes one underscore, a trailing run is
// dropped, and a leading one is kept. "***" therefore gives an empty string, not "?". Accented
// letters are kept when spaces are allowed, and collapse with "/" when not.
TEST(FileNames, CleanStringKeepsTheAllowedCharactersAndCollapsesTheRest) {
    struct Case {
        QString input;
        bool allowSpace;
        QString expected;
    } cases[] = {
        {"", false, "?"},
        {"a*b", false, "a_b"},
        {"a**b", false, "a_b"},
        {"a*", false, "a"},
        {"*a", false, "_a"},
        {"a b", false, "a_b"},
        {"a  b ", true, "a b"},
        {"a_b", true, "a_b"},
        {"***", true, ""},
        {"Alignment", true, "Alignment"},
        {QString::fromUtf8("Größe µm (1)"), true, QString::fromUtf8("Größe µm (1)")},
        {QString::fromUtf8("é/x"), false, "_x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanString(c.input, c.allowSpace), c.expected) << c.input.toStdString();
}

// Numbers are two digits from 02, and a gap is filled: with 02 and 04 taken, 03 is chosen. A name
// without an extension gets the number at its end, and only the last dot splits off the extension.
TEST(FileNames, FileNameIncrementTakesTheLowestFreeNumber) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QStringList existing;
        const char* expected;
    } cases[] = {
        {"Alignment.png", {}, "Alignment.png"},
        {"Alignment.png", {"Alignment.png"}, "Alignment_02.png"},
        {"Alignment.png", {"Alignment.png", "Alignment_02.png", "Alignment_04.png"}, "Alignment_03.png"},
        {"Notes", {"Notes"}, "Notes_02"},
        {"a.b.png", {"a.b.png"}, "a.b_02.png"},
    };
    for (const Case& c : cases) {
        // Each case starts in an empty folder.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        for (const QString& name : c.existing) Touch(dir.filePath(name));
        QString file = dir.filePath(c.name);
        FileNameIncrement(file);
        EXPECT_EQ(file, dir.filePath(c.expected)) << c.name;
    }
}

class SaveAsImage : public WindowFixture {
protected:
    void SetUp() override {
        // The desktop folder is only a path here; the first save must create it.
        platform->desktop = desktop.path() + "/Desktop";  // not there yet: the save creates it
        open();
    }
    QString onDesktop(const QString& name) { return platform->desktop + "/" + name; }

    QTemporaryDir desktop;
};

TEST_F(SaveAsImage, WritesTheWholeContentThenTheNextFreeName) {
    window->menus().choose("FileSaveAsImage");
    // The first save uses the plain name.
    const QImage saved(onDesktop("Alignment.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(window->contentWidth(), window->contentHeight()));
    // The blue frame two pixels outside the left canvas, the red one outside the right.
    const QRect blue = window->CVbr[0]->geometry(), red = window->CVbr[1]->geometry();
    EXPECT_EQ(saved.pixel(blue.left() - 2, blue.center().y()), qRgb(0, 0, 255));
    EXPECT_EQ(saved.pixel(red.right() + 2, red.center().y()), qRgb(255, 0, 0));
    EXPECT_TRUE(platform->messages.isEmpty());

    window->menus().choose("FileSaveAsImage");
    // The plain name is taken now, so the second save goes to the lowest free number, 02.
    EXPECT_TRUE(QFile::exists(onDesktop("Alignment_02.png")));
}

TEST_F(SaveAsImage, PastNinetyNineItGoesOnWithoutOverwriting) {
    QDir().mkpath(platform->desktop);
    Touch(onDesktop("Alignment.png"));
    // Takes the plain name and _02 to _99; arg pads k to two digits with zeros.
    for (int k = 2; k <= 99; ++k) Touch(onDesktop(QStringLiteral("Alignment_%1.png").arg(k, 2, 10, QChar('0'))));
    window->menus().choose("FileSaveAsImage");
    // The message is shown, yet the file is still written as _100.
    EXPECT_EQ(platform->messages, QStringList{"filename increment exceeds 99"});
    EXPECT_FALSE(QImage(onDesktop("Alignment_100.png")).isNull());

    platform->messages.clear();
    window->menus().choose("FileSaveAsImage");  // 100 is taken now
    EXPECT_EQ(platform->messages, QStringList{"filename increment exceeds 99"});
    EXPECT_FALSE(QImage(onDesktop("Alignment_101.png")).isNull());
    // The existing files still hold the content Touch wrote.
    EXPECT_EQ(Contents(onDesktop("Alignment.png")), "taken");
    EXPECT_EQ(Contents(onDesktop("Alignment_99.png")), "taken");
}

TEST_F(SaveAsImage, AFolderThatTakesNoFileGivesAMessageAndNoFile) {
    platform->desktop = "/proc";  // exists, but no program can create a file there
    window->menus().choose("FileSaveAsImage");
    ASSERT_EQ(platform->messages.size(), 1);
    EXPECT_TRUE(platform->messages[0].startsWith("The window could not be saved as /proc/Alignment.png: "))
        << platform->messages[0].toStdString();
    EXPECT_FALSE(QFile::exists("/proc/Alignment.png"));

    platform->messages.clear();
    // A file stands where a folder is needed, so the desktop path cannot be made and the message
    // says so.
    Touch(desktop.filePath("blocker"));  // a file where the desktop's parent folder should be
    platform->desktop = desktop.filePath("blocker/Desktop");
    window->menus().choose("FileSaveAsImage");
    ASSERT_EQ(platform->messages.size(), 1);
    EXPECT_TRUE(platform->messages[0].contains("cannot be created")) << platform->messages[0].toStdString();
}
