#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "analysis/FitAnalysis.h"

namespace tools {

// One row of the pairs table: a pair's positions in each image's own pixels (NaN where the side
// has no image) and its figures.
struct PairRow {
    int pair = 0;  // the pair's number in the store (shown from 1)
    double blueX = 0, blueY = 0, redX = 0, redY = 0;
    analysis::PairFigures figures;
    QString snapNote;  // what the last snap of the partner did, if anything
    bool notSnapped = false;  // the snap could not match the partner: its residual says nothing
};

// The table's columns. Numbers are shown with two decimals and sort by value.
class PairsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Use, BlueX, BlueY, RedX, RedY, Residual, ResidualCanvas, LeaveOneOut, LeaveOneOutCanvas, Note, ColumnCount };
    static constexpr int SortRole = Qt::UserRole;
    // The longest note a pair usually carries, for the column's width before any is shown.
    static inline const QString WidestNote = QStringLiteral("partner not snapped: too little detail around the point");

    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<PairRow> rows);
    const std::vector<PairRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Called when the user checks or unchecks "use in fit".
    std::function<void(int pair, bool used)> onUseChanged;

    // The text a cell shows.
    static QString Text(const PairRow& row, int column);

private:
    std::vector<PairRow> rows_;
};

}  // namespace tools
