#include <gtest/gtest.h>

#include <QList>
#include <cstring>
#include <random>

#include "document/PointLists.h"

namespace {

const document::Frames BothImages{geometry::ImageFrame{6000, 4000}, geometry::ImageFrame{480, 640}};

document::PointList Random(int n) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> fraction(-0.1, 1.1);
    document::PointList points;
    for (int k = 0; k < n; ++k)
        for (int side = 0; side < 2; ++side) {
            points.x[side].push_back(fraction(random));
            points.y[side].push_back(fraction(random));
        }
    return points;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

TEST(PointLists, CsvReadsBackBitForBitWithOrWithoutImages) {
    document::PointList points = Random(500);
    points.used.assign(500, true);
    points.used[7] = false;
    for (const document::Frames& frames : {BothImages, document::Frames{}}) {
        const QByteArray csv = document::WritePointsCsv(points, frames);
        EXPECT_TRUE(csv.startsWith("pair,blue_x,blue_y,red_x,red_y,blue_canvas_x"));
        const document::ImportedPoints back = document::ReadPointList(csv, frames);
        ASSERT_TRUE(back.points) << back.error.toStdString();
        for (int side = 0; side < 2; ++side) {
            EXPECT_TRUE(SameBits(back.points->x[side], points.x[side]));
            EXPECT_TRUE(SameBits(back.points->y[side], points.y[side]));
        }
        EXPECT_EQ(back.points->used, points.used);
    }
}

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
    const QByteArray text = document::WriteGcpPoints(points, BothImages);
    // Blue is the map, red the source raster; rows are negative, as those tools keep them.
    EXPECT_EQ(text, "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n1500,-2000,240,-480,1,0,0,0\n");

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
        {"quoted separator and doubled quote in an ignored column",
         "blue_x,blue_y,red_x,red_y,note\n3000,2000,240,320,\"a, \"\"b\"\"\"\n", 3000, 320, 1},
    };
    for (const Case& c : cases) {
        const document::ImportedPoints read = document::ReadPointList(c.text, BothImages);
        ASSERT_TRUE(read.points) << c.name << ": " << read.error.toStdString();
        EXPECT_EQ(read.points->size(), c.pairs) << c.name;
        EXPECT_DOUBLE_EQ(BothImages[0].pixelX(read.points->x[0][0]), c.blueX) << c.name;
        EXPECT_DOUBLE_EQ(BothImages[1].pixelY(read.points->y[1][0]), c.redY) << c.name;
    }
    // A point a GCP file marks as not enabled comes as a pair left out of the fit.
    const document::ImportedPoints gcp = document::ReadPointList(cases[3].text, BothImages);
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
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), BothImages, "line 1"},
    };
    for (const Case& c : cases) {
        const document::ImportedPoints read = document::ReadPointList(c.text, c.frames);
        EXPECT_FALSE(read.points) << c.name;
        EXPECT_TRUE(read.error.startsWith(QString::fromUtf8(c.says))) << c.name << ": " << read.error.toStdString();
    }
}
