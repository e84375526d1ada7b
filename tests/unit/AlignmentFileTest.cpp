/*
 * Tests the alignment file format. It checks bit-exact round trips, pixel coordinates written for
 * people, the optional transform model, the error message for each kind of broken input, unknown
 * and optional members, keeping the old file when a write fails, finding moved images, random
 * workspaces with extreme numbers, hash case, and hashes computed aside. Sample builds a seeded
 * alignment. Valid encodes a small one, and Replaced edits one piece of that text so a case breaks
 * exactly one thing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <limits>
#include <random>

#include "document/AlignmentFile.h"
#include "document/FileHash.h"

namespace {

// An alignment with every kind of member, its numbers drawn to need all 17 digits.
document::Alignment Sample(int pairs, int segments) {
    // The fixed seed makes every call with the same counts identical, so Valid and Replaced always
    // start from the same text. The range −0.2 to 1.2 puts some values off the 0 to 1 canvas.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> fraction(-0.2, 1.2);
    document::Alignment a;
    // Relative paths are left empty; the writer fills them from the file's folder.
    a.images[0].files = {{"/data/scans/blue one.png", "", 640, 480, QString(64, 'a'), {1, true}},
                         {"/data/scans/b2.jpg", "", 30, 20, QString(64, 'b'), {}}};
    a.images[0].selected = 1;
    a.images[1].files = {{"/data/red.tif", "", 480, 640, QString(64, 'c'), {3, false}}};
    a.images[1].selected = 0;
    // Blue and red draws alternate for each pair, so every value depends on the order of the
    // draws.
    for (int k = 0; k < pairs; ++k)
        for (int side = 0; side < 2; ++side) {
            a.pointX[side].push_back(fraction(random));
            a.pointY[side].push_back(fraction(random));
        }
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < segments; ++k)
            a.lines[side].push_back({fraction(random), fraction(random), fraction(random), fraction(random),
                                     k % 7 == 0 ? 1.0 : 0.0});
    // Parameters fall between −200 and 1200.
    for (double& p : a.parameters) p = fraction(random) * 1000;
    a.fieldTexts[0] = "12.53";
    a.fitResult = "14";
    // The cases below find "displaySize": 512 and "pen": 3 in the encoded text.
    a.view = {512, 3, false, false, true, 2};
    return a;
}

// Compares bits rather than values, so −0.0 differs from 0.0 and a NaN equals the same NaN.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

TEST(AlignmentFile, ReadsBackWhatItWroteBitForBit) {
    const document::Alignment a = Sample(1000, 10001);
    // Relative paths are taken from the file's folder /data, so "/data/scans/b2.jpg" becomes
    // "scans/b2.jpg".
    const document::DecodedAlignment back = document::DecodeAlignment(document::EncodeAlignment(a, "/data/x.tessaro"));
    ASSERT_TRUE(back.alignment) << back.error.toStdString();
    for (int side = 0; side < 2; ++side) {
        EXPECT_TRUE(SameBits(back.alignment->pointX[side], a.pointX[side]));
        EXPECT_TRUE(SameBits(back.alignment->pointY[side], a.pointY[side]));
    }
    // Relative paths are written for the reader; everything else comes back equal.
    document::Alignment expected = a;
    expected.images[0].files[0].relativePath = "scans/blue one.png";
    expected.images[0].files[1].relativePath = "scans/b2.jpg";
    expected.images[1].files[0].relativePath = "red.tif";
    // Images are compared apart from the whole, so a failure shows which part differs.
    EXPECT_TRUE(back.alignment->images == expected.images);
    EXPECT_TRUE(*back.alignment == expected);
}

// The selected blue image is the 30 × 20 one, so the point (0.5, 0.5) is written as pixels 15 and
// 10. The expected text also fixes the indentation.
TEST(AlignmentFile, WritesPairsInImagePixelsForPeopleToRead) {
    document::Alignment a = Sample(1, 0);
    a.pointX[0][0] = 0.5, a.pointY[0][0] = 0.5;  // the centre of a 30 x 20 image
    const QString text = QString::fromUtf8(document::EncodeAlignment(a, "/data/x.tessaro"));
    EXPECT_TRUE(text.contains("\"bluePixels\": [\n                15,\n                10\n")) << text.toStdString();
}

namespace {
QByteArray Valid() { return document::EncodeAlignment(Sample(3, 4), "/data/x.tessaro"); }
// Replaces the first from found at or after the first occurrence of after. An empty after starts
// the search at 0, and EXPECT_GE reports a from that is not found.
QByteArray Replaced(const char* from, const char* to, const char* after = "") {
    QByteArray text = Valid();
    const qsizetype at = text.indexOf(from, text.indexOf(after));
    EXPECT_GE(at, 0) << from;
    return text.replace(at, qstrlen(from), to);
}
}  // namespace

namespace {
// A sample whose transform is a projective map fitted to its own pairs.
document::Alignment WithModel(geometry::ModelKind kind) {
    // Red points are blue points through a projective map. The 1e-4·(k % 3) added to x keeps the
    // fit from being exact.
    document::Alignment a = Sample(12, 0);
    for (int k = 0; k < a.pairCount(); ++k) {  // a plane seen at an angle
        const double x = a.pointX[0][k], y = a.pointY[0][k], w = 1 + 0.3 * x - 0.2 * y;
        a.pointX[1][k] = (0.9 * x + 0.1 * y + 0.05) / w + 1e-4 * (k % 3);
        a.pointY[1][k] = (-0.1 * x + 1.1 * y - 0.02) / w;
    }
    a.model.kind = kind;
    // Only the thin-plate spline gets a nonzero smoothing.
    a.model.smoothing = kind == geometry::ModelKind::ThinPlateSpline ? 0.25 : 0;
    const std::vector<double> bx = a.pointX[0], by = a.pointY[0], rx = a.pointX[1], ry = a.pointY[1];
    // Refit returns an empty string on success.
    EXPECT_EQ(geometry::Refit(a.model, {bx, by, rx, ry}), "");
    return a;
}
}  // namespace

TEST(AlignmentFile, KeepsTheTransformModelAndItsFitAndStaysReadableWithoutOne) {
    for (geometry::ModelKind kind : {geometry::ModelKind::Projective, geometry::ModelKind::ThinPlateSpline}) {
        const document::Alignment a = WithModel(kind);
        const QByteArray text = document::EncodeAlignment(a, "/data/x.tessaro");
        // A model raises the written version to 2.
        EXPECT_TRUE(text.contains("\"version\": 2")) << geometry::ModelName(kind);
        const document::DecodedAlignment back = document::DecodeAlignment(text);
        ASSERT_TRUE(back.alignment) << back.error.toStdString();
        EXPECT_TRUE(back.alignment->model == a.model);
        // The map made again from the file puts every point where the one fitted did, bit for bit.
        for (double x : {0.1, 0.5, 0.93})
            for (int from = 0; from < 2; ++from) {
                // Both maps start from the same point; the exact EXPECT_EQ means the decoded map
                // must agree in every bit.
                double u = x, v = 1 - x, p = x, q = 1 - x;
                ASSERT_TRUE(document::TransformOf(a)->map(u, v, from));
                ASSERT_TRUE(document::TransformOf(*back.alignment)->map(p, q, from));
                EXPECT_EQ(u, p);
                EXPECT_EQ(v, q);
            }
    }
    // Without a model the file is what every earlier reader reads.
    EXPECT_TRUE(Valid().contains("\"version\": 1"));
    EXPECT_FALSE(Valid().contains("transformModel"));
    EXPECT_FALSE(document::DecodeAlignment(Valid()).alignment->model.kind);

    const QByteArray text = document::EncodeAlignment(WithModel(geometry::ModelKind::Projective), "/data/x.tessaro");
    // Edits the first from found after "transformModel" and returns the decoder's error.
    auto broken = [&](const char* from, const char* to) {
        QByteArray t = text;
        const qsizetype at = t.indexOf(from, t.indexOf("transformModel"));
        EXPECT_GE(at, 0) << from;
        return document::DecodeAlignment(t.replace(at, qstrlen(from), to)).error.toStdString();
    };
    EXPECT_NE(std::string(broken("\"model\": \"projective\"", "\"model\": \"conformal\"")).find("“transformModel.fitted.model” is “conformal”, not a transform model"), std::string::npos);
    EXPECT_NE(std::string(broken("\"smoothing\": 0", "\"smoothing\": -1")).find("smoothing” is negative"), std::string::npos);
    // Control points all on one line determine no projective map.
    QByteArray line = text;
    // The collinear points are followed by "old":, which turns the original array into the value
    // of an unknown member that the reader ignores.
    const qsizetype start = line.indexOf("\"controlPoints\"");
    const QByteArray flat = R"("controlPoints": [[0,0,0,0],[0.1,0.1,0.1,0.1],[0.2,0.2,0.2,0.2],[0.3,0.3,0.3,0.3],[0.4,0.4,0.4,0.4]], "old": )";
    // Five control points on the line x = y cannot determine a projective map, and the decoder
    // says so.
    EXPECT_NE(std::string(document::DecodeAlignment(line.replace(start, qstrlen("\"controlPoints\": "), flat)).error.toStdString()).find("do not determine a Projective map"), std::string::npos);
}

TEST(AlignmentFile, RefusesBrokenFilesSayingWhatIsWrong) {
    struct Case {
        const char* name;
        QByteArray text;
        const char* says;
    };
    // Each case breaks one thing in Valid text. The short pair inserts "1," into the first blue
    // pair, searched from "pairs", making 3 values; the zero byte is inserted at byte 60; the
    // truncated case keeps the first half.
    const Case cases[] = {
        {"empty", "", "not an alignment file"},
        {"an image", "\x89PNG\r\n\x1a\n", "not an alignment file"},
        {"other JSON", "{\"type\": \"FeatureCollection\"}", "not an alignment file"},
        {"truncated", Valid().left(Valid().size() / 2), "incomplete"},
        {"wrong type", Replaced("\"pen\": 3", "\"pen\": \"3\""), "“view.pen” is not a number"},
        {"string for a list", Replaced("\"parameters\": [", "\"parameters\": \"x\", \"y\": ["), "“parameters” is not a list"},
        {"infinity", Replaced("\"pen\": 3", "\"pen\": 1e999"), "damaged"},
        {"NaN", Replaced("\"pen\": 3", "\"pen\": NaN"), "damaged"},
        {"count disagrees", Replaced("\"pairCount\": 3", "\"pairCount\": 4"), "says 4 pairs but the list holds 3"},
        {"newer version", Replaced("\"version\": 1", "\"version\": 3"), "newer Tessaro (format version 3"},
        {"ten million pairs", Replaced("\"pairCount\": 3", "\"pairCount\": 10000000"), "10000000 pairs, more than"},
        {"missing member", Replaced("\"lines\"", "\"lignes\""), "“lines” is missing"},
        {"short pair", Replaced("\"blue\": [\n", "\"blue\": [\n1,", "\"pairs\""), "“pairs[0].blue” holds 3 values, not 2"},
        {"bad stroke mark", Replaced(",\n                1\n            ]", ",\n                0.5\n            ]"),
         "does not end in 0 or 1"},
        {"selected past the end", Replaced("\"selected\": 1", "\"selected\": 2"), "“images.blue.selected” is 2"},
        {"a zero byte", Valid().insert(60, '\0'), "damaged: it holds a zero byte at byte 60"},
        {"not a SHA-256", Replaced("\"sha256\": \"aaaa", "\"sha256\": \"xaaa"), "is not a SHA-256"},
        {"odd display size", Replaced("\"displaySize\": 512", "\"displaySize\": 300"), "not 256, 512 or 1024"},
    };
    // Every case must fail, and its error must contain the phrase given.
    for (const Case& c : cases) {
        const document::DecodedAlignment decoded = document::DecodeAlignment(c.text);
        EXPECT_FALSE(decoded.alignment) << c.name;
        EXPECT_TRUE(decoded.error.contains(QString::fromUtf8(c.says))) << c.name << ": " << decoded.error.toStdString();
    }
}

TEST(AlignmentFile, IgnoresMembersItDoesNotKnowAndFillsOptionalOnes) {
    // An unknown member placed before "format" does not stop the read.
    QByteArray text = Replaced("\"format\"", "\"comment\": {\"by\": \"a later version\"}, \"format\"");
    EXPECT_TRUE(document::DecodeAlignment(text).alignment);
    const QByteArray minimal = R"({"format": "Tessaro alignment", "version": 1,
        "images": {"blue": {"files": []}, "red": {"files": []}}, "pairCount": 0, "pairs": [],
        "lines": {"blue": [], "red": []}, "parameters": [0,0,0,100,100,0,100,100,0,0,0,0]})";
    // The minimal file has no view and no selected member, so the decoder fills ViewSettings{} and
    // selected −1.
    const document::DecodedAlignment decoded = document::DecodeAlignment(minimal);
    ASSERT_TRUE(decoded.alignment) << decoded.error.toStdString();
    EXPECT_TRUE(decoded.alignment->view == document::ViewSettings{});
    EXPECT_EQ(decoded.alignment->images[0].selected, -1);
}

TEST(AlignmentFile, AFailedWriteKeepsThePreviousFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.tessaro");
    // The first file is under 4096 bytes, so only the second, larger write hits the limit.
    ASSERT_TRUE(document::WriteAlignmentFile(path, Sample(0, 0)).isEmpty());
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ASSERT_LT(before.size(), 4096);
    // The disk fills up half way through the new file (a file size limit holds even for root).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const QString error = document::WriteAlignmentFile(path, Sample(100, 100));
    // The old limit is restored before any assertion can end the test.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The only file left is the old one, so the failed write leaves no partial file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.tessaro"});  // no half file left
}

TEST(AlignmentFile, FindsAnImageThatMovedWithItByItsRelativePath) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("now/scans");
    QFile image(dir.filePath("now/scans/b.png"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("x");
    image.close();
    // The absolute path points into "then", which does not exist. The relative path "scans/b.png"
    // is resolved from the alignment file's folder, so it finds the image from "now" and finds
    // nothing from "elsewhere".
    const document::ImageRecord record{dir.filePath("then/scans/b.png"), "scans/b.png", 1, 1, "", {}};
    EXPECT_EQ(document::ImageCandidates(record, dir.filePath("now/a.tessaro")), QStringList{image.fileName()});
    EXPECT_TRUE(document::ImageCandidates(record, dir.filePath("elsewhere/a.tessaro")).isEmpty());
}

// Whatever a workspace holds, what is saved opens again: random workspaces with extreme numbers
// (the largest and smallest doubles, negative zero, points far off the canvas) save and reopen
// equal, and one holding a value the reader refuses is not written at all.
TEST(AlignmentFile, EverySavedWorkspaceOpensAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath("work.tessaro");
    std::mt19937_64 random(2026);
    const double extremes[] = {0.0, -0.0, 1.0, -1.0, 1e308, -1.7976931348623157e308, 4.9e-324, -2.2e-308,
                               0.1, 1e15 + 0.3, 123456.789, -987.0};
    // One draw in three picks an extreme value; the rest are uniform in ±1e6.
    auto draw = [&] {
        return random() % 3 == 0 ? extremes[random() % std::size(extremes)]
                                 : std::uniform_real_distribution<double>(-1e6, 1e6)(random);
    };
    for (int trial = 0; trial < 200; ++trial) {
        document::Alignment a = Sample(int(random() % 5), int(random() % 5));
        for (int side = 0; side < 2; ++side) {
            for (double& x : a.pointX[side]) x = draw();
            for (double& y : a.pointY[side]) y = draw();
            for (geometry::Segment& s : a.lines[side])
                for (int i = 0; i < 4; ++i) s[i] = draw();
        }
        for (double& p : a.parameters) p = draw();
        // Field text and fit result carry non-ASCII characters, quotes, a newline and up to 299
        // characters, all of which must survive a round trip.
        a.fieldTexts[random() % 12] = QString::fromUtf8("1e400 \xE2\x80\x94 \"quoted\"\n");
        a.fitResult = QString(int(random() % 300), QChar(0x263A));
        // An empty string from WriteAlignmentFile means the write succeeded.
        ASSERT_EQ(document::WriteAlignmentFile(path, a), QString()) << trial;
        const document::DecodedAlignment back = document::ReadAlignmentFile(path);
        ASSERT_TRUE(back.alignment) << trial << ": " << back.error.toStdString();
        for (int side = 0; side < 2; ++side)  // relative paths are the writer's, from the file's folder
            for (std::size_t i = 0; i < a.images[side].files.size(); ++i)
                a.images[side].files[i].relativePath = back.alignment->images[side].files[i].relativePath;
        EXPECT_TRUE(*back.alignment == a) << trial;
    }
    // A value the reader refuses is not written, and the file saved before stays.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Infinity, −infinity and NaN, placed in a parameter, a red point or a line, each make the
    // write fail with a message naming where. The file from the last good trial stays byte for
    // byte.
    const double bad[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    for (double value : bad) {
        document::Alignment a = Sample(2, 2);
        a.parameters[3] = value;
        EXPECT_TRUE(document::WriteAlignmentFile(path, a).contains("parameter")) << value;
        a = Sample(2, 2);
        a.pointY[1][1] = value;
        EXPECT_TRUE(document::WriteAlignmentFile(path, a).contains("red point")) << value;
        a = Sample(2, 2);
        a.lines[0][1][2] = value;
        EXPECT_FALSE(document::WriteAlignmentFile(path, a).isEmpty()) << value;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(AlignmentFile, ReadsAnUpperCaseSha256AsTheSameHash) {
    QByteArray text = Valid();
    // Every 64-character 'a' hash in the text becomes upper case.
    text.replace(QByteArray(64, 'a'), QByteArray(64, 'A'));
    const document::DecodedAlignment decoded = document::DecodeAlignment(text);
    ASSERT_TRUE(decoded.alignment) << decoded.error.toStdString();
    // The hash is read back in lower case.
    EXPECT_EQ(decoded.alignment->images[0].files[0].sha256, QString(64, 'a'));
}

// A file's hash computed aside agrees with the direct one, is shared by copies, and is empty for
// a file that cannot be read; many asked at once all come.
TEST(AlignmentFile, HashesComputedAsideAgreeWithTheDirectOnes) {
    QTemporaryDir dir;
    std::vector<document::Sha256Later> pending;
    QStringList paths;
    // Files of k·300000 + 1 bytes, from 1 byte to 3,300,001, are all queued before any result is
    // asked for.
    for (int k = 0; k < 12; ++k) {
        paths << dir.filePath(QStringLiteral("f%1.bin").arg(k));
        QFile f(paths.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(k * 300000 + 1, char('a' + k)));
        f.close();
        pending.push_back(document::Sha256Later::Of(paths.last()));
    }
    for (int k = 0; k < 12; ++k) {
        // The copy gets the same hash, and after its get the original reports ready.
        const document::Sha256Later copy = pending[k];
        EXPECT_EQ(copy.get(), document::Sha256OfFile(paths[k]));
        EXPECT_TRUE(pending[k].ready());
        EXPECT_EQ(copy.get().size(), 64);
    }
    // A missing file gives an empty hash. A value given at construction comes back unchanged, and
    // a default object gives an empty string.
    EXPECT_EQ(document::Sha256Later::Of(dir.filePath("none")).get(), QString());
    EXPECT_EQ(document::Sha256Later(QStringLiteral("abc")).get(), "abc");
    EXPECT_EQ(document::Sha256Later().get(), QString());
}
