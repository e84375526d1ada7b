/*
 * Checks that point lists written by WritePointsCsv and WriteGcpPoints read back through
 * ReadPointList, with or without open images. It also checks that the reader accepts the layouts
 * spreadsheets and GIS tools produce, and that it refuses bad input with a message naming the
 * offending line. Points live in document::PointList as canvas fractions per side, index 0 blue
 * and 1 red. The writers and reader convert them to each image's own pixels through the Frames
 * passed in, and optionally through per-side orientations. BothImages and the seeded Random lists
 * are shared by every test.
 */
#include <gtest/gtest.h>

#include <QList>
#include <cstring>
#include <random>

#include "document/PointLists.h"

namespace {

// Blue frame is 6000 wide by 4000 high and red is 480 by 640, so the two sides have different
// pixel scales and shapes, and a pixel written for one image would be wrong for the other.
const document::Frames BothImages{geometry::ImageFrame{6000, 4000}, geometry::ImageFrame{480, 640}};

// The fixed seed makes every call with the same n return the same list. Each pair draws blue x,
// blue y, red x, red y in that order; used is left empty for the caller to fill.
document::PointList Random(int n) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);  // anywhere on the canvas
    document::PointList points;
    for (int k = 0; k < n; ++k)
        for (int side = 0; side < 2; ++side) {
            points.x[side].push_back(fraction(random));
            points.y[side].push_back(fraction(random));
        }
    return points;
}

// Compares raw bytes rather than using ==, so a value that comes back one bit off, or with a
// different sign of zero, fails.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

TEST(PointLists, CsvReadsBackBitForBitWithOrWithoutImages) {
    document::PointList points = Random(500);
    // Pair 7 is excluded from the fit so that the used column is shown to survive the round trip,
    // not just default to true.
    points.used.assign(500, true);
    points.used[7] = false;
    // The empty Frames case writes and reads with no images open, so only canvas fractions can
    // carry the positions.
    for (const document::Frames& frames : {BothImages, document::Frames{}}) {
        const QByteArray csv = document::WritePointsCsv(points, frames);
        EXPECT_TRUE(csv.startsWith("pair,blue_x,blue_y,red_x,red_y,blue_canvas_x"));
        const document::ImportedPoints back = document::ReadPointList(csv, frames);
        // Streams the reader's error text, so a failed round trip says why.
        ASSERT_TRUE(back.points) << back.error.toStdString();
        for (int side = 0; side < 2; ++side) {
            EXPECT_TRUE(SameBits(back.points->x[side], points.x[side]));
            EXPECT_TRUE(SameBits(back.points->y[side], points.y[side]));
        }
        EXPECT_EQ(back.points->used, points.used);
    }
}

// A point at fraction 0.5 on both axes becomes 0.5 × 6000 = 3000 and 0.5 × 4000 = 2000 in blue,
// and 0.5 × 480 = 240 and 0.5 × 640 = 320 in red. The canvas columns then repeat the fractions,
// and the last field is 1.
TEST(PointLists, CsvGivesEachImagesOwnPixels) {
    document::PointList points;
    for (int side = 0; side < 2; ++side) {
        points.x[side] = {0.5};
        points.y[side] = {0.5};
    }
    // The centre of the canvas is the centre of either image.
    EXPECT_EQ(document::WritePointsCsv(points, BothImages).split('\n')[1], "1,3000,2000,240,320,0.5,0.5,0.5,0.5,1");
}

TEST(PointLists, GroundControlPointsUseTheGisColumnsAndSigns) {
    document::PointList points;
    points.x = {std::vector<double>{0.25}, std::vector<double>{0.5}};
    points.y = {std::vector<double>{0.5}, std::vector<double>{0.75}};
    // Worked numbers: blue 0.25 × 6000 = 1500 and 0.5 × 4000 = 2000 written as −2000, red 0.5 ×
    // 480 = 240 and 0.75 × 640 = 480 written as −480.
    const QByteArray text = document::WriteGcpPoints(points, BothImages);
    // Blue is the map, red the source raster; rows are negative, as those tools keep them.
    EXPECT_EQ(text, "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n1500,-2000,240,-480,1,0,0,0\n");
    // A pair the transform gives no place (beyond a projective horizon): no residual figure, and
    // the file still reads back.
    points.mappedX = {NAN}, points.mappedY = {NAN};
    // With mappedX and mappedY NaN, the dX, dY and residual fields are written empty instead of as
    // numbers.
    const QByteArray unmapped = document::WriteGcpPoints(points, BothImages);
    EXPECT_TRUE(unmapped.endsWith("\n1500,-2000,240,-480,1,,,\n")) << unmapped.toStdString();
    // The reader must accept the empty residual fields it is given, not only the writer's usual
    // zeros.
    EXPECT_TRUE(document::ReadPointList(unmapped, BothImages).points);

    // Unlike the CSV test, this round trip goes through pixels and sign flips, so it is held only
    // to 1e-15 rather than to the exact bits.
    const document::PointList many = Random(200);
    const document::ImportedPoints back = document::ReadPointList(document::WriteGcpPoints(many, BothImages), BothImages);
    ASSERT_TRUE(back.points) << back.error.toStdString();
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 200; ++k) {
            EXPECT_NEAR(back.points->x[side][k], many.x[side][k], 1e-15);
            EXPECT_NEAR(back.points->y[side][k], many.y[side][k], 1e-15);
        }
}

TEST(PointLists, ReadsWhatSpreadsheetsAndGisToolsWrite) {
    struct Case {
        const char* name;
        QByteArray text;
        // Expected values are in each image's pixels, so the reader's fraction is converted back
        // with pixelX or pixelY before comparing. For example, the GCP rows' −320 must come back
        // as a red y of 320.
        double blueX, redY;  // image pixels of the first pair
        int pairs;
    };
    const Case cases[] = {
        {"semicolons, decimal commas, CRLF, BOM, quotes",
         "\xEF\xBB\xBF\"pair\";\"blue x\";\"blue y\";\"red x\";\"red y\"\r\n1;\"3000,5\";2000;240;320\r\n2;1;2;3;4\r\n",
         3000.5, 320, 2},
        {"no header, four columns", "3000,2000,240,320\n1,2,3,4\n\n", 3000, 320, 2},
        {"no header, numbered", "1,3000,2000,240,320\n", 3000, 320, 1},
        {"GCP file with its CRS line and a disabled point",
         "#CRS: \nmapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n3000,-2000,240,-320,1,0,0,0\n5,-5,5,-5,0,0,0,0\n",
         3000, 320, 2},
        {"older GCP columns", "mapX,mapY,pixelX,pixelY,enable\n3000,-2000,240,-320,1\n", 3000, 320, 1},
        {"UTF-16 with its byte-order mark, as spreadsheets save it",
         QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(u"blue_x,blue_y,red_x,red_y\r\n3000,2000,240,320\r\n"), 2 * 46),
         3000, 320, 1},
        {"UTF-16 without a byte-order mark",
         QByteArray(reinterpret_cast<const char*>(u"blue_x,blue_y,red_x,red_y\n3000,2000,240,320\n"), 2 * 44), 3000, 320, 1},
        {"old Mac line ends (CR alone)", "blue_x,blue_y,red_x,red_y\r3000,2000,240,320\r1,2,3,4\r", 3000, 320, 2},
        {"a point on the image's edge, rounded", "blue_x,blue_y,red_x,red_y\n3000,2000,480.4,320\n", 3000, 320, 1},
        {"a point beside a narrow image, on its canvas", "blue_x,blue_y,red_x,red_y\n3000,2000,-75,320\n", 3000, 320, 1},
        {"quoted separator and doubled quote in an ignored column",
         "blue_x,blue_y,red_x,red_y,note\n3000,2000,240,320,\"a, \"\"b\"\"\"\n", 3000, 320, 1},
    };
    for (const Case& c : cases) {
        const document::ImportedPoints read = document::ReadPointList(c.text, BothImages);
        ASSERT_TRUE(read.points) << c.name << ": " << read.error.toStdString();
        EXPECT_EQ(read.points->size(), c.pairs) << c.name;
        // ReadPointList stores canvas fractions, and BothImages[0].pixelX turns the first pair's
        // blue x back into blue pixels for the comparison.
        EXPECT_DOUBLE_EQ(BothImages[0].pixelX(read.points->x[0][0]), c.blueX) << c.name;
        EXPECT_DOUBLE_EQ(BothImages[1].pixelY(read.points->y[1][0]), c.redY) << c.name;
    }
    // A point a GCP file marks as not enabled comes as a pair left out of the fit.
    const document::ImportedPoints gcp = document::ReadPointList(cases[3].text, BothImages);
    // The second GCP row has enable 0, so its pair is read but marked unused, and disabled counts
    // that one row.
    EXPECT_EQ(gcp.points->used, (std::vector<bool>{true, false}));
    EXPECT_EQ(gcp.disabled, 1);
}

TEST(PointLists, RefusesABadRowNamingItsLine) {
    struct Case {
        const char* name;
        QByteArray text;
        document::Frames frames;
        const char* says;
    };
    // The red frame is a default ImageFrame, which stands for no red image being open, so a red
    // position given in pixels cannot be converted.
    const document::Frames noRed{BothImages[0], geometry::ImageFrame{}};
    const Case cases[] = {
        {"a word for a number", "blue_x,blue_y,red_x,red_y\n1,2,3,4\n1,two,3,4\n", BothImages,
         "line 3: “two” in the blue y column is not a number"},
        {"too few fields", "blue_x,blue_y,red_x,red_y\n1,2,3,4\n1,2,3\n", BothImages, "line 3: 3 fields where the first row has 4"},
        {"an empty position", "blue_x,blue_y,red_x,red_y\n1,2,,4\n", BothImages, "line 2: the red position is missing"},
        {"infinity", "blue_x,blue_y,red_x,red_y\n1,2,inf,4\n", BothImages, "line 2: “inf” in the red x column"},
        {"NaN", "blue_x,blue_y,red_x,red_y\n1,2,nan,4\n", BothImages, "line 2: “nan”"},
        {"pixels without the image", "blue_x,blue_y,red_x,red_y\n1,2,3,4\n", noRed,
         "line 2: its red position is in image pixels, and no red image is open"},
        {"unknown columns", "a,b,c\n1,2,3\n", BothImages, "line 1: the header names no blue and red positions"},
        {"odd width without header", "1,2,3\n", BothImages, "line 1: 3 columns without a header row"},
        {"header only", "blue_x,blue_y,red_x,red_y\r\n", BothImages, "it holds no pairs"},
        {"nothing", "", BothImages, "it holds no pairs"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), BothImages, "it is not text"},
        {"a zero byte in UTF-8", QByteArray("blue_x,blue_y,red_x,red_y\n1,2,3,4\0\n", 34), BothImages, "it holds a zero byte"},
        {"a quote inside a number", "blue_x,blue_y,red_x,red_y\n1,6\"0\",3,4\n", BothImages, "line 2: a quotation mark"},
        {"text after a closing quote", "blue_x,blue_y,red_x,red_y\n1,\"6\"0,3,4\n", BothImages, "line 2: a quotation mark"},
        {"an unclosed quote", "blue_x,blue_y,red_x,red_y\n1,\"6,3,4\n", BothImages, "line 2: a quotation mark"},
        {"pixels beyond the image and its canvas", "blue_x,blue_y,red_x,red_y\n6100,2,3,4\n", BothImages,
         "line 2: its blue point lies outside the blue image"},
        {"map coordinates in a GCP file", "mapX,mapY,sourceX,sourceY,enable\n1,-2,512000.5,-4100000,1\n", BothImages,
         "line 2: its red point lies outside the red image"},
        {"canvas fractions off the canvas", "blue_canvas_x,blue_canvas_y,red_canvas_x,red_canvas_y\n0.5,0.5,1.5,0.5\n",
         BothImages, "line 2: its red point lies outside"},
        {"fractions off the canvas, no image", "blue_canvas_x,blue_canvas_y,red_canvas_x,red_canvas_y\n0.5,-3,0.5,0.5\n",
         document::Frames{}, "line 2: its blue point lies outside"},
    };
    // A huge cell is quoted by its first few dozen characters, not whole.
    const QByteArray huge = "blue_x,blue_y,red_x,red_y\n1,2," + QByteArray(8 << 20, 'x') + ",4\n";
    // The middle cell is 8 << 20 = 8,388,608 bytes of 'x'. The error must quote only its start,
    // keeping the whole message under 120 characters.
    const document::ImportedPoints hugeRead = document::ReadPointList(huge, BothImages);
    EXPECT_FALSE(hugeRead.points);
    EXPECT_LT(hugeRead.error.size(), 120);
    for (const Case& c : cases) {
        const document::ImportedPoints read = document::ReadPointList(c.text, c.frames);
        EXPECT_FALSE(read.points) << c.name;
        // Only a prefix is checked, so text the reader appends after it, such as a quoted cell or
        // a column name, is free to vary.
        EXPECT_TRUE(read.error.startsWith(QString::fromUtf8(c.says))) << c.name << ": " << read.error.toStdString();
    }
}

// GIS tools open the raster file itself: ground control points are in each file's stored pixel
// grid whatever the turns, mirror and camera orientation that show it, and read back the same.
TEST(PointLists, GroundControlPointsAreInTheFilesStoredGrid) {
    // The red file is stored 640 wide by 480 high. All four quarter turns, each with and without a
    // mirror, are tried: eight orientations in total.
    const double storedW = 640, storedH = 480;
    for (int turns = 0; turns < 4; ++turns)
        for (bool mirrored : {false, true}) {
            const geometry::Orientation o{turns, mirrored};
            SCOPED_TRACE(testing::Message() << turns << " turns, mirrored " << mirrored);
            // When an orientation swaps edges, the image is shown 480 wide by 640 high, so the
            // shown frame's fractions are taken over the swapped sizes.
            const geometry::ImageFrame shown = o.swapsEdges() ? geometry::ImageFrame{storedH, storedW}
                                                              : geometry::ImageFrame{storedW, storedH};
            double x = 100, y = 50;  // a stored pixel of the red file, and where it is shown
            // map rewrites x and y in place, turning the stored pixel (100, 50) into where that
            // pixel appears in the shown image.
            o.map(x, y, storedW, storedH);
            ASSERT_GE(x, 0);
            ASSERT_LE(x, shown.width);
            const document::Frames frames{BothImages[0], shown};
            document::PointList points;
            // The red point is given as a fraction of the shown frame, so the writer has to undo
            // the orientation to reach stored pixels.
            points.x = {std::vector<double>{0.25}, std::vector<double>{shown.fractionX(x)}};
            points.y = {std::vector<double>{0.5}, std::vector<double>{shown.fractionY(y)}};
            // Blue keeps the identity orientation; only the red side is turned or mirrored.
            const QByteArray text = document::WriteGcpPoints(points, frames, {geometry::Orientation{}, o});
            const QList<QByteArray> row = text.split('\n')[1].split(',');
            // Column 2 is sourceX and column 3 is sourceY. They must be the stored pixel (100, 50)
            // with the row negated, whatever the orientation.
            EXPECT_NEAR(row[2].toDouble(), 100, 1e-9);
            EXPECT_NEAR(row[3].toDouble(), -50, 1e-9);
            // Reading back with the same orientations must land on the shown fractions that were
            // written, to 1e-12.
            const document::ImportedPoints back = document::ReadPointList(text, frames, {geometry::Orientation{}, o});
            ASSERT_TRUE(back.points) << back.error.toStdString();
            EXPECT_NEAR(back.points->x[1][0], points.x[1][0], 1e-12);
            EXPECT_NEAR(back.points->y[1][0], points.y[1][0], 1e-12);
        }
}
