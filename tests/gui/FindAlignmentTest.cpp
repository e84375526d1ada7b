/*
 * Tests of the window's alignment fit, run on a WindowFixture. Each test opens the window, adds
 * pairs of point coordinates to Points, and runs FindAlignment, either directly or through
 * PBcalc_Action. It then checks the field texts, the full-precision EFvalue array and the count
 * shown in ST[12]. AddPair is the only way the tests build input, so the two point lists always
 * grow together.
 */
#include <QLabel>
#include <QLineEdit>

#include "gui/WindowFixture.h"

namespace {
// Appends the first point to list 0 and the second to list 1 of Points, so the n-th pair sits at
// index n in both lists and the lists keep equal lengths.
void AddPair(WindowOverlay& w, double bx, double by, double rx, double ry) {
    w.Points.PointBRx[0].push_back(bx);
    w.Points.PointBRy[0].push_back(by);
    w.Points.PointBRx[1].push_back(rx);
    w.Points.PointBRy[1].push_back(ry);
}
}  // namespace

using FindAlignment = WindowFixture;

// With no pairs, the fit overwrites every field with the defaults, including the typed 55 in
// EF[4], yet leaves the 7 set in ST[12] untouched.
TEST_F(FindAlignment, WithoutPairsWritesTheDefaultsAndKeepsTheReadOut) {
    open();
    window->ST[12]->setText("7");
    window->EF[4]->setText("55");
    window->FindAlignment();
    EXPECT_EQ(FieldTexts(*window), DefaultTexts);
    EXPECT_EQ(window->ST[12]->text(), "7");
}

// The second point lies 0.1 right of the first and field 0 reads 10.0. Moving it to 0.1 left gives
// -10.0, so the sign follows the direction of the shift.
TEST_F(FindAlignment, OnePairFitsTheOffsetAndShowsTheSweeps) {
    open();
    AddPair(*window, 0.3, 0.6, 0.4, 0.6);
    window->FindAlignment();
    QStringList expected = DefaultTexts;
    expected[0] = "10.0";
    EXPECT_EQ(FieldTexts(*window), expected);
    EXPECT_EQ(window->ST[12]->text(), "5");
    EXPECT_NEAR(window->EFvalue[0], 10, 1e-9);  // full precision kept

    window->Points.PointBRx[1][0] = 0.2;
    window->FindAlignment();
    EXPECT_EQ(window->EF[0]->text(), "-10.0");
}

// With two pairs, fields 3 and 4 must read the same and fields 5 to 11 keep their defaults.
TEST_F(FindAlignment, TwoPairsKeepBothBlueScalesEqual) {
    open();
    AddPair(*window, 0.2, 0.3, 0.25, 0.35);
    AddPair(*window, 0.7, 0.6, 0.9, 0.7);
    window->FindAlignment();
    const QStringList texts = FieldTexts(*window);
    EXPECT_EQ(texts[3], texts[4]);
    for (int i = 5; i < 12; ++i) EXPECT_EQ(texts[i], DefaultTexts[i]) << i;
}

// A value typed into EF[2] reaches EFvalue through its timer action, yet a second fit gives the
// same values and the same sweep count as the first, and no field timer is left counting.
TEST_F(FindAlignment, TypedValuesDoNotChangeTheFitAndTimersDoNotStart) {
    open();
    AddPair(*window, 0.2, 0.3, 0.25, 0.35);
    AddPair(*window, 0.7, 0.6, 0.9, 0.7);
    AddPair(*window, 0.4, 0.8, 0.5, 0.95);
    window->FindAlignment();
    const auto fitted = window->EFvalue;
    const QString sweeps = window->ST[12]->text();

    window->EF[2]->setText("33");
    window->EFtimer_Action(2);
    ASSERT_EQ(window->EFvalue[2], 33);
    window->FindAlignment();
    EXPECT_EQ(window->EFvalue, fitted);
    EXPECT_EQ(window->ST[12]->text(), sweeps);
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(window->EFtimer[i].isCounting()) << i;
}

// The pair differs by 0.1 in y only, so field 1, not field 0, reads 10.0.
TEST_F(FindAlignment, FindBestFitButtonRunsTheFit) {
    open();
    AddPair(*window, 0.5, 0.5, 0.5, 0.6);
    window->PBcalc_Action();
    EXPECT_EQ(window->EF[1]->text(), "10.0");
    EXPECT_EQ(window->ST[12]->text(), "5");
}
