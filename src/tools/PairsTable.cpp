/*
 * Presents PairRow values as an eleven-column Qt table model. setRows swaps in the rows, resetting
 * only when the count changes. data answers display, check, alignment, background and sort roles
 * from each row. Text gives the strings that both the view and copies use. Ticking "use in fit" is
 * passed to onUseChanged and does not change the row.
 */
#include "tools/PairsTable.h"

#include <QBrush>
#include <QColor>
#include <cmath>

namespace tools {

namespace {
// A NaN figure shows as a dash; PairsWindow turns that dash back into an empty cell when it
// copies.
QString Figure(double value) { return std::isnan(value) ? QStringLiteral("—") : QString::number(value, 'f', 2); }

QColor GradeColor(analysis::Grade grade) {
    switch (grade) {
    case analysis::Grade::Good: return QColor(190, 235, 190);
    case analysis::Grade::Fair: return QColor(250, 215, 140);
    case analysis::Grade::Poor: return QColor(245, 165, 160);
    }
    // Any grade outside the three gives an invalid colour, which leaves the default background.
    return {};
}
}  // namespace

void PairsTableModel::setRows(std::vector<PairRow> rows) {
    // Only the count is compared: an equal count is taken as the same pairs in the same order.
    if (rows.size() == rows_.size()) {
        // The same pairs with new figures: no reset, so selection and scrolling stay.
        rows_ = std::move(rows);
        // Skipped when empty, because index(-1, 0) would be invalid.
        if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int PairsTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: no index has child rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PairsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString PairsTableModel::Text(const PairRow& row, int column) {
    const analysis::PairFigures& f = row.figures;
    switch (column) {
    // Shown from 1; the model and the callbacks use the pair's own number.
    case Number: return QString::number(row.pair + 1);
    case Use: return f.used ? QStringLiteral("yes") : QStringLiteral("no");
    case BlueX: return Figure(row.blueX);
    case BlueY: return Figure(row.blueY);
    case RedX: return Figure(row.redX);
    case RedY: return Figure(row.redY);
    case Residual: return Figure(f.residualImage);
    case ResidualCanvas: return Figure(f.residualCanvas);
    case LeaveOneOut: return Figure(f.leaveOneOutImage);
    case LeaveOneOutCanvas: return Figure(f.leaveOneOutCanvas);
    case Note: {
        QStringList notes;
        if (f.needsAttention) notes << QStringLiteral("placed by Tessaro: drag it onto its feature");
        if (f.suspect) notes << QStringLiteral("suspect");
        if (!row.snapNote.isEmpty()) notes << row.snapNote;
        return notes.join("; ");
    }
    default: return {};
    }
}

namespace {
const QColor NotSnappedColour(225, 200, 245);  // violet, as the ring on the canvas
}  // namespace

QVariant PairsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const PairRow& row = rows_[index.row()];
    const int column = index.column();
    // The Use column shows only a checkbox, so it returns no text.
    if (role == Qt::DisplayRole) return column == Use ? QVariant() : QVariant(Text(row, column));
    if (role == Qt::CheckStateRole && column == Use) return row.figures.used ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && column != Note) return int(Qt::AlignRight | Qt::AlignVCenter);
    // A partner the snap could not match sits where it was predicted: a residual of nought says
    // nothing of it, so it is not shown green.
    if (role == Qt::BackgroundRole && (column == Residual || column == ResidualCanvas))
        return QBrush(row.notSnapped ? NotSnappedColour : GradeColor(row.figures.grade));
    // This test comes before the amber one below, so violet wins when a pair is both unsnapped and
    // suspect.
    if (role == Qt::BackgroundRole && column == Note && row.notSnapped) return QBrush(NotSnappedColour);
    if (role == Qt::BackgroundRole && column == Note && (row.figures.suspect || row.figures.needsAttention))
        return QBrush(QColor(250, 215, 140));
    // Numeric columns sort by their values, so pair 10 comes after pair 9 and not after pair 1.
    if (role == SortRole) {
        switch (column) {
        case Number: return row.pair;
        case Use: return row.figures.used ? 1 : 0;
        case BlueX: return row.blueX;
        case BlueY: return row.blueY;
        case RedX: return row.redX;
        case RedY: return row.redY;
        case Residual: return row.figures.residualImage;
        case ResidualCanvas: return row.figures.residualCanvas;
        case LeaveOneOut: return row.figures.leaveOneOutImage;
        case LeaveOneOutCanvas: return row.figures.leaveOneOutCanvas;
        // The Note column sorts by its text.
        default: return Text(row, column);
        }
    }
    return {};
}

QVariant PairsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[ColumnCount] = {
        "Pair", "Use in fit", "Blue x", "Blue y", "Red x", "Red y", "Residual\n(px)", "Residual\n(canvas px)",
        "Leave-one-out\n(px)", "Leave-one-out\n(canvas px)", "Note"};  // two lines: narrower columns
    // section indexes names directly, so it must be below ColumnCount.
    return QString::fromUtf8(names[section]);
}

Qt::ItemFlags PairsTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the Use column gets a checkbox.
    if (index.column() == Use) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool PairsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != Use || index.row() >= rowCount()) return false;
    // rows_ is left unchanged: the box shows the new state only after the owner passes in new
    // rows.
    const bool used = value.toInt() == Qt::Checked;
    if (onUseChanged) onUseChanged(rows_[index.row()].pair, used);
    return true;
}

}  // namespace tools
