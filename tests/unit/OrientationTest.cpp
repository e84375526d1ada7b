/*
 * Checks geometry::Orientation, which holds any chain of menu operations as one mirror flag plus a
 * number of quarter turns. The operations are turns coded 90, 270 and 180 and the mirrors coded 1
 * and 2. Grid moves its numbered cells directly for each code, and the tests compare Orientation
 * with it for random chains, for mapped points, for inverse and for after.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "geometry/Orientation.h"

namespace {

// A small grid of numbered cells turned and mirrored directly, cell by cell.
struct Grid {
    // Three wide by two high, so a width other than 3 shows that edges were swapped.
    int w = 3, h = 2;
    std::vector<int> cells{0, 1, 2, 3, 4, 5};

    // Code 90 sends the top-left cell to the top-right corner, 270 to the bottom-left and 180 to
    // the bottom-right. Code 1 mirrors left to right, code 2 top to bottom, and any other code
    // leaves the cells as they were.
    Grid apply(int code) const {
        Grid out;
        const bool swap = code == 90 || code == 270;
        out.w = swap ? h : w;
        out.h = swap ? w : h;
        out.cells.assign(cells.size(), -1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int nx = x, ny = y;
                if (code == 90) nx = h - 1 - y, ny = x;
                if (code == 270) nx = y, ny = w - 1 - x;
                if (code == 180) nx = w - 1 - x, ny = h - 1 - y;
                if (code == 1) nx = w - 1 - x;
                if (code == 2) ny = h - 1 - y;
                out.cells[ny * out.w + nx] = cells[y * w + x];
            }
        return out;
    }
    bool operator==(const Grid&) const = default;
};

}  // namespace

TEST(Orientation, AnySequenceOfMenuOperationsIsOneMirrorAndSomeTurns) {
    std::mt19937 random(5);
    const std::array<int, 5> codes{90, 270, 180, 1, 2};
    for (int trial = 0; trial < 300; ++trial) {
        Grid direct;
        geometry::Orientation orientation;
        // Chains of 1 to 9 operations, cycling with the trial number.
        const int steps = 1 + trial % 9;
        for (int s = 0; s < steps; ++s) {
            const int code = codes[random() % codes.size()];
            direct = direct.apply(code);
            orientation = orientation.then(code);
        }
        Grid canonical;
        // The canonical order: mirror first, then the quarter turns.
        if (orientation.mirrored) canonical = canonical.apply(1);
        for (int t = 0; t < orientation.quarterTurns; ++t) canonical = canonical.apply(90);
        ASSERT_EQ(canonical, direct) << "trial " << trial;
        EXPECT_EQ(orientation.swapsEdges(), direct.w != 3);
    }
    // An unknown code changes nothing, just as Grid leaves its cells in place.
    EXPECT_EQ(geometry::Orientation{}.then(45), geometry::Orientation{});
}

// A point follows its cell through every orientation, and the inverse and composition undo and
// chain them as the cells do.
TEST(Orientation, PointsFollowTheirCellsAndInversesUndoThem) {
    for (int turns = 0; turns < 4; ++turns)
        for (bool mirrored : {false, true}) {
            const geometry::Orientation o{turns, mirrored};
            Grid turned;
            if (mirrored) turned = turned.apply(1);
            for (int t = 0; t < turns; ++t) turned = turned.apply(90);
            for (int cell = 0; cell < 6; ++cell) {
                // For example, cell 4 has its centre at (1.5, 1.5).
                double x = cell % 3 + 0.5, y = cell / 3 + 0.5;  // the cell's centre
                o.map(x, y, 3, 2);
                // Truncating the mapped centre must land in the cell now holding the same number.
                const int at = int(y) * turned.w + int(x);
                EXPECT_EQ(turned.cells[at], cell) << turns << mirrored;
                // The inverse is given the turned grid's size, because the point now lives in that
                // grid.
                o.inverse().map(x, y, turned.w, turned.h);
                EXPECT_DOUBLE_EQ(x, cell % 3 + 0.5);
                EXPECT_DOUBLE_EQ(y, cell / 3 + 0.5);
            }
            // Applying code after o must equal o.then(code), so a.after(o) means o first and a
            // second.
            for (int code : {90, 270, 180, 1, 2})
                EXPECT_EQ(geometry::Orientation{}.then(code).after(o), o.then(code));
        }
}
