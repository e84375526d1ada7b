#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "analysis/FitAnalysis.h"
#include "tools/PairsTable.h"

class QLabel;
class QSortFilterProxyModel;
class QTableView;

namespace tools {

// The pairs table as a tool window beside the main one: a summary of the fit above a table with
// one row per pair. It shows what it is given and reports what the user does; the main window
// owns the pairs and runs the commands.
class PairsWindow : public QWidget {
    Q_OBJECT
public:
    explicit PairsWindow(QWidget* parent);
    ~PairsWindow() override;

    void showReport(const analysis::FitReport& report, std::vector<PairRow> rows);
    // The selected pair's number in the store, or -1.
    int selectedPair() const;
    void selectPair(int pair);

    // The table as tab-separated text, in the order shown, with its header: for spreadsheets.
    QString tableText() const;
    QString summaryText() const;
    QString matrixText() const;

    std::function<void(int pair, bool used)> onUseChanged;
    std::function<void(int pair)> onSelected;  // -1: none
    std::function<void(int pair)> onDelete;

    QTableView* table() const { return table_; }
    PairsTableModel* model() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PairsTableModel* model_;
    QSortFilterProxyModel* sorted_;
    QTableView* table_;
    QLabel* summary_;
    QLabel* matrix_;
    bool placed_ = false;
    // Widens the window, when first shown, to show every column whole.
    void fitColumns();
};

// The summary's lines: pairs used, RMS and mean error, and the transform in plain words.
QString SummaryText(const analysis::FitReport& report);
// The 2 x 3 matrix from blue image pixels to red image pixels, one row a line, tab-separated.
QString MatrixText(const analysis::TransformSummary& transform);

}  // namespace tools
