/*
 * Tests the transform model choice in the window. Pairs are placed exactly on `Seen`, a projective
 * map, so an affine map cannot fit them but a projective one can. `offPlane` measures the window's
 * transform against `Seen` in both directions. The tests choose models from the menu and check the
 * fit line ST[12], the parameter fields' enabling, fallback and refusal, undo, and each place that
 * maps a point: clicks, ghost pointer, report, painting, saved files and exports. The last test
 * checks WarpedImage on its own.
 */
#include "gui/WindowFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "document/AlignmentFile.h"
#include "document/PointLists.h"
#include "document/RecoveryStore.h"
#include "fixtures/TestImages.h"
#include "geometry/BestFit.h"
#include "geometry/ChosenModel.h"
#include "interaction/PairEditing.h"
#include "render/WarpedImage.h"
#include "tools/PairsWindow.h"

// The transform model in the window: chosen from the menu, fitted, shown in the fields and the
// fit line, falling back and refusing as the pairs allow, and followed by everything that maps a
// point.

namespace {

// A plane seen at an angle: blue canvas fractions to red ones.
void Seen(double& x, double& y) {
    // All outputs share the denominator w, which makes the map projective. For example, (0.5, 0.5)
    // gives w = 1.05 and maps to (0.55/1.05, 0.48/1.05) ≈ (0.524, 0.457).
    const double w = 1 + 0.3 * x - 0.2 * y;
    const double u = (0.9 * x + 0.1 * y + 0.05) / w, v = (-0.1 * x + 1.1 * y - 0.02) / w;
    x = u, y = v;
}

class TransformModel : public WindowFixture {
protected:
    void SetUp() override { open(); }
    // Pairs exactly on the seen plane, at the given blue places (canvas fractions).
    void place(std::initializer_list<std::pair<double, double>> blue) {
        // Index 0 holds the blue ends and index 1 the red ones.
        std::array<std::vector<double>, 2> x, y;
        for (auto [bx, by] : blue) {
            double rx = bx, ry = by;
            Seen(rx, ry);
            x[0].push_back(bx), y[0].push_back(by), x[1].push_back(rx), y[1].push_back(ry);
        }
        // Each pair gets a default-constructed state, and FindAlignment then fits the current
        // model to the pairs.
        window->Points.assign(x, y, std::vector<interaction::PairState>(x[0].size()));
        window->FindAlignment();
    }
    void placeEight() {
        // Eight pairs spread over the canvas, more than the four a projective model needs.
        place({{0.15, 0.2}, {0.8, 0.15}, {0.85, 0.8}, {0.2, 0.85}, {0.5, 0.5}, {0.3, 0.6}, {0.65, 0.35}, {0.45, 0.75}});
    }
    // How far the window's transform puts (x, y) of the blue canvas from the seen plane, in canvas
    // fractions; and a red point mapped back, from where it came.
    double offPlane(double x, double y) const {
        // u, v go blue to red (direction 0) against the plane's p, q; bx, by take p, q back
        // (direction 1) toward x, y. The result is the larger of the forward error and the
        // round-trip error.
        double u = x, v = y, p = x, q = y;
        Seen(p, q);
        // A failed mapping returns infinity, so every bound fails.
        if (!window->transform()->map(u, v, 0)) return INFINITY;
        double bx = p, by = q;
        if (!window->transform()->map(bx, by, 1)) return INFINITY;
        return std::max(std::hypot(u - p, v - q), std::hypot(bx - x, by - y));
    }
    QImage painted(int side) {
        // The surface is a CanvasSize square, so its pixels are canvas pixels.
        QImage surface(window->CanvasSize, window->CanvasSize, QImage::Format_RGB32);
        framework::Graphics g(&surface);
        window->CVbr_Paint(side, g);
        return surface;
    }
};

}  // namespace

TEST_F(TransformModel, ChoosingAModelFitsItGreysTheFieldsAndTheDefaultGivesThemBack) {
    // The twelve-parameter model is the one checked by default.
    EXPECT_TRUE(window->menus().checked("ToolsModelParameters"));
    placeEight();
    const QStringList fields = FieldTexts(*window);
    const geometry::ParameterVector parameters = window->EFvalue;
    // Under the default model the error at (0.5, 0.3) exceeds 1e-3.
    EXPECT_GT(offPlane(0.5, 0.3), 1e-3) << "no affine map fits a plane seen at an angle";

    window->menus().choose("ToolsModelProjective");
    EXPECT_TRUE(window->menus().checked("ToolsModelProjective"));
    EXPECT_FALSE(window->menus().checked("ToolsModelParameters"));
    EXPECT_EQ(window->ST[12]->text(), "Projective");
    // Points along the anti-diagonal (x, 1 − x) must lie on the plane to within 1e-9.
    for (double x : {0.1, 0.5, 0.9}) EXPECT_LT(offPlane(x, 1 - x), 1e-9);
    // Under the projective model the fields are disabled but keep their texts.
    for (const QLineEdit* field : window->EF) EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(FieldTexts(*window), fields);
    EXPECT_TRUE(window->isWindowModified());

    window->menus().choose("ToolsModelParameters");
    for (const QLineEdit* field : window->EF) EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(FieldTexts(*window), fields);
    // Going back restores the earlier parameters exactly, not a refit of them.
    EXPECT_EQ(window->EFvalue, parameters);
    EXPECT_TRUE(window->transform()->sameAs(*geometry::MappingOf(parameters)));  // today's transform, bit for bit

    // The choice is a step of its own: undone, the projective map is back.
    window->components().editing.undoStep();
    // After undo, the projective model is checked again and its exact map is back.
    EXPECT_TRUE(window->menus().checked("ToolsModelProjective"));
    EXPECT_LT(offPlane(0.4, 0.4), 1e-9);
}

TEST_F(TransformModel, FewPairsFallBackAndPairsThatDetermineNothingKeepThePreviousMap) {
    window->menus().choose("ToolsModelProjective");
    // With no pairs, the fit line says there is nothing to fit.
    EXPECT_EQ(window->ST[12]->text(), "Projective: no pairs to fit");
    // Three pairs are fewer than the four projective needs, so the fit falls back to affine; that
    // map is kept for comparison.
    place({{0.2, 0.2}, {0.8, 0.3}, {0.4, 0.9}});
    EXPECT_EQ(window->ST[12]->text(), "Affine (Projective needs 4 pairs)");
    const geometry::SharedMapping affine = window->transform();
    struct Case {
        const char* name;
        std::initializer_list<std::pair<double, double>> blue;
        const char* says;
    } cases[] = {
        {"three of four on a line", {{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.9}, {0.2, 0.7}}, "three of the four pairs lie on a line"},
        {"all on a line", {{0.1, 0.1}, {0.3, 0.3}, {0.5, 0.5}, {0.9, 0.9}, {0.7, 0.7}}, "all the pairs lie on a line"},
        {"shared points", {{0.1, 0.1}, {0.1, 0.1}, {0.5, 0.6}, {0.5, 0.6}}, "distinct points"},
    };
    // Each degenerate set leaves the earlier affine map in force, and the fit line names the
    // reason. The sets are three of four on y = x, all five on y = x, and two doubled points.
    for (const Case& c : cases) {
        place(c.blue);
        EXPECT_TRUE(window->ST[12]->text().startsWith("Projective not fitted: ")) << c.name;
        EXPECT_TRUE(window->ST[12]->text().contains(c.says)) << c.name << ": " << window->ST[12]->text().toStdString();
        EXPECT_TRUE(window->transform()->sameAs(*affine)) << c.name;
    }
}

TEST_F(TransformModel, ARefusedModelKeepsTheMapInForceAndSaysWhy) {
    // Pairs on a line: a similarity maps them; an affine map they cannot determine.
    window->menus().choose("ToolsModelSimilarity");
    // Four points on y = x are enough for a similarity but leave an affine map undetermined.
    place({{0.1, 0.1}, {0.3, 0.3}, {0.5, 0.5}, {0.7, 0.7}});
    const geometry::SharedMapping similarity = window->transform();
    ASSERT_TRUE(window->components().model.mapping());
    // The refused choice keeps the map and the checked item as they were, and gives one message
    // that says why.
    window->menus().choose("ToolsModelAffine");
    EXPECT_TRUE(window->transform()->sameAs(*similarity));
    EXPECT_TRUE(window->menus().checked("ToolsModelSimilarity"));
    EXPECT_FALSE(window->menus().checked("ToolsModelAffine"));
    ASSERT_EQ(platform->messages.size(), 1);
    EXPECT_EQ(platform->messages[0],
              "Affine was not chosen: all the pairs lie on a line. The transform stays as it was.");
}

TEST_F(TransformModel, TheTwelveParametersChosenAgainAreFittedToThePairsAndLookDisabledBefore) {
    window->menus().choose("ToolsModelProjective");
    placeEight();  // fitted as projective: the parameters were not fitted to these pairs
    // Fitting as projective leaves the twelve parameters at their defaults.
    EXPECT_EQ(window->EFvalue, geometry::DefaultParameters);
    // The fields, disabled, do not look editable (black on white).
    QLineEdit* field = window->EF[0];
    ASSERT_FALSE(field->isEnabled());
    const QImage look = field->grab().toImage();
    // The pixel 4 from the right edge at mid-height must not be pure white.
    EXPECT_NE(look.pixel(look.width() - 4, look.height() / 2), qRgb(255, 255, 255));
    window->menus().choose("ToolsModelParameters");  // Auto Fit is on
    // Switching back refits the twelve parameters to the used pairs, matching FitAlignment's
    // result.
    EXPECT_EQ(window->EFvalue, geometry::FitAlignment(window->Points.usedPairs().view()).parameters);
}

TEST_F(TransformModel, EverythingThatMapsAPointFollowsTheChosenModel) {
    placeEight();
    window->menus().choose("ToolsModelProjective");
    // S turns canvas fractions into canvas pixels; each consumer's gap must stay below 1e-6 pixel.
    const double S = window->CanvasSize;
    struct Consumer {
        const char* name;
        std::function<double()> offPlane;  // canvas pixels between what it shows and the seen plane
    };
    const Consumer consumers[] = {
        {"a new click's partner",
         [&] {
             // Moving, pressing and releasing at (100, 120) with no drag places a new pair. Its
             // red end is compared with the plane's image of the pixel centre (100.5, 120.5).
             window->CVbr_MouseMove(0, 100, 120);
             window->CVbr_MouseDown(0, 100, 120);
             window->CVbr_MouseUp(0, 100, 120);
             const int k = window->Points.upperBound();
             double x = 100.5 / S, y = 120.5 / S;
             Seen(x, y);
             return std::hypot(window->Points.PointBRx[1][k] - x, window->Points.PointBRy[1][k] - y) * S;
         }},
        {"the ghost pointer",
         [&] {
             // Tab 2 is selected before the move; the ghost's stored position plus one is compared
             // in canvas pixels with the plane's image of (90, 140).
             window->TP->setCurrentIndex(2);
             window->CVbr_MouseMove(0, 90, 140);
             double x = 90 / S, y = 140 / S;
             Seen(x, y);
             const interaction::GhostPointer& ghost = window->Tools.ghost;
             return std::hypot(ghost.GhostCursorPreviousX + 1 - x * S, ghost.GhostCursorPreviousY + 1 - y * S);
         }},
        {"the pairs table's residuals",
         [&] {
             const analysis::FitReport report = window->fitReport();
             double worst = 0;
             for (const analysis::PairFigures& p : report.pairs) worst = std::max(worst, p.residualCanvas);
             // The residuals count only if the report says eight fitted parameters under
             // Projective; otherwise infinity fails the check.
             return report.fittedParameters == 8 && report.modelName == "Projective" ? worst : INFINITY;
         }},
        {"the mirrored lines",
         [&] {
             // Tab 1 is selected, and a one-pixel drag from (60, 200) on the blue canvas leaves a
             // short stroke. The red canvas is then searched for it in pure blue near where the
             // plane puts the stroke.
             window->TP->setCurrentIndex(1);
             window->CVbr_MouseDown(0, 60, 200);
             window->CVbr_MouseDrag(0, 61, 200);
             window->CVbr_MouseUp(0, 61, 200);
             double x = 60.5 / S, y = 200.5 / S;
             Seen(x, y);
             const QImage red = painted(1);
             // The nearest blue pixel on the red canvas to where the plane puts the stroke.
             double nearest = INFINITY;
             for (int py = 0; py < red.height(); ++py)
                 for (int px = 0; px < red.width(); ++px)
                     if (red.pixel(px, py) == qRgb(0, 0, 255))
                         nearest = std::min(nearest, std::hypot(px + 0.5 - x * S, py + 0.5 - y * S));
             return nearest - 1.5;  // the pen's reach
         }},
        {"the outline of the blue square",
         [&] {
             // Tab 0 is selected and events are pumped before the red canvas is painted.
             window->TP->setCurrentIndex(0);
             QApplication::processEvents();
             const QImage red = painted(1);
             double worst = 0;
             for (double t : {0.25, 0.5, 0.75}) {  // along the blue canvas's top edge
                 // Points one pixel above the blue canvas's top edge are mapped through the plane.
                 // Within a 5 × 5 window around each, the nearest pixel darker than grey 250 is
                 // taken. The worst such distance, less one pixel, must be under 1e-6; if none is
                 // found it stays infinite.
                 double x = t, y = -1 / S;
                 Seen(x, y);
                 const int px = static_cast<int>(x * S), py = static_cast<int>(y * S);
                 double nearest = INFINITY;
                 for (int dy = -2; dy <= 2; ++dy)
                     for (int dx = -2; dx <= 2; ++dx)
                         if (qGray(red.pixel(px + dx, py + dy)) < 250) nearest = std::min(nearest, std::hypot(dx, dy));
                 worst = std::max(worst, nearest);
             }
             return worst - 1;
         }},
        {"the alignment it saves",
         [&] {
             // The saved alignment must carry the window's model and map (0.3, 0.6) onto the
             // plane.
             const document::Alignment a = window->currentAlignment();
             double u = 0.3, v = 0.6, x = 0.3, y = 0.6;
             Seen(x, y);
             document::TransformOf(a)->map(u, v, 0);
             return a.model == window->components().model ? std::hypot(u - x, v - y) * S : INFINITY;
         }},
    };
    for (const Consumer& c : consumers) EXPECT_LT(c.offPlane(), 1e-6) << c.name;
}

TEST_F(TransformModel, ThePairsWindowDescribesTheModelAndMarksTheOneThePairsSupport) {
    placeEight();
    window->menus().choose("ToolsModelProjective");
    window->showPairsWindow();
    // The models are compared aside; shown once they come.
    window->components().figures.waitUntilAnswered();
    QCoreApplication::processEvents();
    const QString summary = window->components().pairsWindow->summaryText();
    // The summary names the projective model with its matrix and the count of fitted parameters.
    EXPECT_TRUE(summary.contains("Model: Projective — 3 × 3 matrix (canvas fractions): [")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("8 parameters fitted")) << summary.toStdString();
    // Exact pairs off a plane: every model richer than affine fits them, the projective map first.
    EXPECT_TRUE(summary.contains(QRegularExpression("Leave-one-out RMS by model \\(canvas px\\): Similarity [0-9.]+, "
                                                    "Affine [0-9.]+, Projective 0.00 \\(supported\\)")))
        << summary.toStdString();
    EXPECT_TRUE(window->components().pairsWindow->matrixText().startsWith("3 × 3 matrix"));
    // A spline passes through every pair, so the summary reports zero residuals.
    window->menus().choose("ToolsModelSpline");
    EXPECT_TRUE(window->components().pairsWindow->summaryText().contains("its residuals are zero"));
}

TEST_F(TransformModel, TheSplinesSmoothingIsAskedForAndLetsItPassBesideThePairs) {
    placeEight();
    window->menus().choose("ToolsModelSpline");
    auto largestResidual = [&] {
        double worst = 0;
        for (const analysis::PairFigures& p : window->fitReport().pairs) worst = std::max(worst, p.residualCanvas);
        return worst;
    };
    // Pair 4's red x moves by 3/256, three pixels of a 256-pixel canvas.
    window->Points.PointBRx[1][4] += 3.0 / 256;  // one pair placed three pixels off
    window->FindAlignment();
    // With no smoothing, the spline still passes through the moved pair.
    EXPECT_LT(largestResidual(), 1e-6) << "through every pair";
    // The queued 0.5 answers the smoothing prompt, and the menu text then shows the value.
    platform->numbers = {0.5};
    window->menus().choose("ToolsModelSmoothing");
    EXPECT_EQ(window->components().model.smoothing, 0.5);
    EXPECT_GT(largestResidual(), 0.1) << "beside the pair placed off";
    EXPECT_EQ(window->menus().item("ToolsModelSmoothing")->text(), "Spline Smoothing (0.5)…");
    // The 0.5 was taken by the first prompt, so this prompt gets no number and smoothing stays
    // 0.5.
    window->menus().choose("ToolsModelSmoothing");  // cancelled: nothing changes
    EXPECT_EQ(window->components().model.smoothing, 0.5);
}

TEST_F(TransformModel, SavedReopenedAndRecoveredWithTheSameModelAndCanvases) {
    QTemporaryDir dir, state;
    // Recovery writes into its own temporary directory, apart from the saved file.
    window->startRecovery(std::make_unique<document::RecoveryStore>(state.path()));
    placeEight();
    window->menus().choose("ToolsModelSpline");
    ASSERT_EQ(window->ST[12]->text(), "Thin-Plate Spline");
    // Writing the recovery now and reading it back with the file reader must give the same model.
    window->components().session.writeRecoveryNow();
    const document::DecodedAlignment recovered =
        document::ReadAlignmentFile(window->components().session.recoveryStore()->path());
    ASSERT_TRUE(recovered.alignment) << recovered.error.toStdString();
    EXPECT_TRUE(recovered.alignment->model == window->components().model);
    // saveNames answers the save dialog with this path.
    platform->saveNames = {dir.filePath("bent.tessaro")};
    ASSERT_TRUE(window->components().session.save(false));

    // A second window opens the saved file. It must show the spline checked, the fields disabled,
    // the same transform and an identical red canvas.
    WindowOverlay reopened;
    reopened.show();
    ASSERT_TRUE(reopened.components().session.open(dir.filePath("bent.tessaro")));
    EXPECT_TRUE(reopened.menus().checked("ToolsModelSpline"));
    EXPECT_FALSE(reopened.EF[0]->isEnabled());
    EXPECT_TRUE(reopened.transform()->sameAs(*window->transform()));
    EXPECT_EQ(painted(1), [&] {
        QImage surface(256, 256, QImage::Format_RGB32);
        framework::Graphics g(&surface);
        reopened.CVbr_Paint(1, g);
        return surface;
    }());
}

TEST_F(TransformModel, GroundControlPointsCarryTheModelsResiduals) {
    QTemporaryDir dir;
    // Both sides show the same 200 × 200 gradient.
    fixtures::WriteFile(dir.filePath("b.png"), fixtures::Encode(fixtures::Gradient(200, 200), "png"));
    window->openImageFiles(0, {dir.filePath("b.png")});
    window->openImageFiles(1, {dir.filePath("b.png")});
    placeEight();
    // Points are exported once under the twelve parameters and once under affine.
    window->exportPoints(dir.filePath("twelve.points"), true);
    window->menus().choose("ToolsModelAffine");
    window->exportPoints(dir.filePath("affine.points"), true);
    auto rows = [&](const QString& name) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    };
    EXPECT_TRUE(rows("twelve.points")[1].endsWith(",1,0,0,0"));  // as they always were
    // An affine row has eight fields. Fields 5 and 6 are the first pair's residual components and
    // field 7 is their length, equal to the report's image residual. It exceeds 0.1 because affine
    // cannot fit the plane.
    const QStringList fields = rows("affine.points")[1].split(',');
    ASSERT_EQ(fields.size(), 8);
    const double dx = fields[5].toDouble(), dy = fields[6].toDouble();
    const analysis::FitReport report = window->fitReport();
    EXPECT_NEAR(std::hypot(dx, dy), report.pairs[0].residualImage, 1e-9);
    EXPECT_NEAR(fields[7].toDouble(), report.pairs[0].residualImage, 1e-9);
    EXPECT_GT(fields[7].toDouble(), 0.1);
}

TEST(WarpedImage, PutsTheOtherImageWhereTheTransformDoes) {
    // A dot at (64, 64) of a 256-pixel canvas, seen through the plane: the warped picture's dark
    // centre lies where the plane puts it.
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // The 8 × 8 black block covers pixels 60 to 67, so its centre is (64, 64), a quarter of the
    // canvas.
    for (int y = 60; y < 68; ++y)
        for (int x = 60; x < 68; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    std::vector<double> bx, by, rx, ry;
    // A 3 × 3 grid of exact pairs lets a projective model fit `Seen`.
    for (double x : {0.1, 0.5, 0.9})
        for (double y : {0.1, 0.5, 0.9}) {
            double u = x, v = y;
            Seen(u, v);
            bx.push_back(x), by.push_back(y), rx.push_back(u), ry.push_back(v);
        }
    geometry::ChosenModel model{geometry::ModelKind::Projective, 0, std::nullopt};
    // Refit returns an empty string on success.
    ASSERT_EQ(geometry::Refit(model, {bx, by, rx, ry}), "");
    const QImage warped = render::WarpedImage(image, QRectF(0, 0, 256, 256), model.mapping(), 1, 256, 1.0);
    // Darkness-weighted centroid of the opaque pixels, taken at pixel centres.
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb p = warped.pixel(x, y);
            if (qAlpha(p) < 255) continue;
            const double w = 255 - qGray(p);
            sx += w * (x + 0.5), sy += w * (y + 0.5), sw += w;
        }
    // (0.25, 0.25) maps to (0.3/1.025, 0.23/1.025) ≈ (0.293, 0.224), about pixel (74.9, 57.4). The
    // centroid must lie within 0.35 pixel of it.
    double x = 0.25, y = 0.25;
    Seen(x, y);
    ASSERT_GT(sw, 0);
    EXPECT_LT(std::hypot(sx / sw - x * 256, sy / sw - y * 256), 0.35);
    // The corner pixel (255, 255) lies outside the warped image and must be fully transparent.
    EXPECT_EQ(qAlpha(warped.pixel(255, 255)), 0) << "beyond the image: transparent";
}
