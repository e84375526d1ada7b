/*
 * Builds the Pairs tool window: a fit summary, the blue-to-red matrix with copy buttons, and a
 * sortable table of PairsTableModel rows behind a proxy. showReport takes each new report and
 * rows, keeping the selection when the rows are replaced. Selection, use and delete are passed on
 * through callbacks by pair number, never by table row. An event filter keeps Delete and Copy for
 * the table. The window's geometry is restored on first show and saved on each hide.
 */
#include "tools/PairsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tools {

namespace {
// The QSettings key that holds the window's saved geometry.
const QString GeometryKey = QStringLiteral("tools/pairsWindowGeometry");

QString Figure(double value, int decimals = 2) {
    return std::isnan(value) ? QStringLiteral("—") : QString::number(value, 'f', decimals);
}
}  // namespace

QString SummaryText(const analysis::FitReport& r) {
    // Only the shift in the affine line uses this unit.
    const QString unit = r.transform.inImagePixels ? QStringLiteral("px") : QStringLiteral("canvas px");
    QStringList lines;
    // The counts are shown as "used of all pairs".
    lines << QStringLiteral("Pairs used: %1 of %2").arg(r.usedCount).arg(r.pairs.size());
    lines << QStringLiteral("RMS residual: %1 canvas px (%2 red image px)")
                 .arg(Figure(r.rmsCanvas), Figure(r.rmsImage));
    lines << QStringLiteral("Mean error: %1 canvas px (%2 red image px), %3 parameters fitted")
                 .arg(Figure(r.meanErrorCanvas), Figure(r.meanErrorImage))
                 .arg(r.fittedParameters);
    if (!r.modelName.empty()) {
        lines << QStringLiteral("Model: %1 — %2")
                     .arg(QString::fromStdString(r.modelName), QString::fromStdString(r.description));
        if (r.interpolates)
            lines << QStringLiteral("The spline passes through every pair, so its residuals are zero: its "
                                    "leave-one-out errors are the figure of merit.");
    }
    if (!r.models.empty()) {
        QStringList scores;
        // Lists each model's leave-one-out RMS and marks the one at supportedModel.
        for (std::size_t i = 0; i < r.models.size(); ++i)
            scores << QStringLiteral("%1 %2%3")
                          .arg(QString::fromUtf8(geometry::ModelName(r.models[i].kind)), Figure(r.models[i].leaveOneOutRms))
                          .arg(int(i) == r.supportedModel ? QStringLiteral(" (supported)") : QString());
        lines << QStringLiteral("Leave-one-out RMS by model (canvas px): %1").arg(scores.join(QStringLiteral(", ")));
        if (r.splineSampled > 0)
            lines << QStringLiteral("The spline's figure is that of every k-th pair, %1 of them.").arg(r.splineSampled);
        if (!r.tooFewToTell.empty()) {
            QStringList names;
            for (geometry::ModelKind kind : r.tooFewToTell) names << QString::fromUtf8(geometry::ModelName(kind));
            lines << QStringLiteral("Too few pairs to tell whether these fit better: %1.").arg(names.join(QStringLiteral(", ")));
        }
    }
    const analysis::TransformSummary& t = r.transform;
    // A non-affine model has no rotation, scale or shear to list, so the summary ends here.
    if (!t.affine) return lines.join('\n');  // the model's words say what it is
    // Rotations under 0.005° read as none. For example, -1.234 reads as "rotation 1.23°
    // counter-clockwise".
    const QString turn = std::abs(t.rotationDegrees) < 0.005 ? QStringLiteral("no rotation")
                         : QStringLiteral("rotation %1° %2")
                               .arg(Figure(std::abs(t.rotationDegrees)),
                                    t.rotationDegrees > 0 ? QStringLiteral("clockwise") : QStringLiteral("counter-clockwise"));
    lines << QStringLiteral("Blue to red: %1, scale %2 % across and %3 % down, shear %4, shift %5, %6 %7")
                 .arg(turn, Figure(t.scaleX), Figure(t.scaleY), Figure(t.shear, 4), Figure(t.shiftX), Figure(t.shiftY), unit);
    return lines.join('\n');
}

QString MatrixText(const analysis::TransformSummary& t) {
    // Twelve significant digits, so a pasted matrix keeps the fit's precision.
    auto number = [](double v) { return QString::number(v, 'g', 12); };
    // The 2 x 3 matrix is written as two tab-separated rows, in the order the six entries are
    // stored.
    return QStringLiteral("%1\t%2\t%3\n%4\t%5\t%6")
        .arg(number(t.matrix[0]), number(t.matrix[1]), number(t.matrix[2]), number(t.matrix[3]), number(t.matrix[4]),
             number(t.matrix[5]));
}

PairsWindow::PairsWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Pairs"));
    model_ = new PairsTableModel(this);
    // The model's callback is forwarded to this window's callback, which is looked up at call
    // time.
    model_->onUseChanged = [this](int pair, bool used) {
        if (onUseChanged) onUseChanged(pair, used);
    };
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    // The proxy sorts by SortRole, so numbers sort by value and not as text.
    sorted_->setSortRole(PairsTableModel::SortRole);

    summary_ = new QLabel(this);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    matrix_ = new QLabel(this);
    matrix_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    matrix_->setFont(QFont(QStringLiteral("monospace")));

    table_ = new QTableView(this);
    table_->setModel(sorted_);
    table_->setSortingEnabled(true);
    // Pairs start out sorted by number.
    table_->sortByColumn(PairsTableModel::Number, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    // Sized to the contents when rows come or go, not at each change of their figures: a header
    // that sizes its columns to their contents measures every row's text each time (over 10 ms a
    // move of a dragged point among a thousand pairs).
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setStretchLastSection(true);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // This reports the pair number under the selection, or -1 when none is selected.
        if (onSelected) onSelected(selectedPair());
    });

    // Delete and Copy act on the table while it has the focus; the main window's menus, whose
    // shortcuts reach this window too, must not take those keys from it.
    table_->installEventFilter(this);

    auto* copyTable = new QPushButton(QStringLiteral("Copy Table"), this);
    // Both buttons copy the same text that tableText and matrixText return.
    connect(copyTable, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(tableText()); });
    auto* copyMatrix = new QPushButton(QStringLiteral("Copy Matrix"), this);
    connect(copyMatrix, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(matrixText()); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(matrix_, 1);
    buttons->addWidget(copyMatrix);
    buttons->addWidget(copyTable);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addLayout(buttons);
    layout->addWidget(table_, 1);
    resize(860, 420);
}

PairsWindow::~PairsWindow() = default;

void PairsWindow::showReport(const analysis::FitReport& report, std::vector<PairRow> rows) {
    // The selection is read before setRows, since a model reset clears it.
    const int selected = selectedPair();
    const bool sameRows = rows.size() == model_->rows().size();
    model_->setRows(std::move(rows));
    if (!sameRows) table_->resizeColumnsToContents();
    // A reset dropped the selection, so it is set again. A pair number not below the new row count
    // gives -1, which clears it.
    if (!sameRows && selected >= 0) selectPair(selected < model_->rowCount() ? selected : -1);
    summary_->setText(SummaryText(report));
    // A model that no 2 x 3 matrix describes is given in its own words (the projective matrix,
    // the polynomial's coefficients, the spline's control points).
    matrix_->setText(report.transform.affine
                         ? QStringLiteral("Blue to red image pixels:\n") + MatrixText(report.transform)
                         : QStringLiteral("Blue to red canvas fractions:\n") + QString::fromStdString(report.description));
}

int PairsWindow::selectedPair() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    // The selected row is in sorted order, so it is mapped back to the model's row first.
    const QModelIndex source = sorted_->mapToSource(rows.front());
    return source.isValid() ? model_->rows()[source.row()].pair : -1;
}

void PairsWindow::selectPair(int pair) {
    // The search is linear over the rows; an absent pair ends with the selection cleared.
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->rows()[row].pair != pair) continue;
        const QModelIndex at = sorted_->mapFromSource(model_->index(row, 0));
        table_->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table_->scrollTo(at);
        return;
    }
    table_->selectionModel()->clearSelection();
}

QString PairsWindow::tableText() const {
    QStringList lines;
    QStringList header;
    // Header names are written on one line each, with their line breaks turned into spaces.
    for (int c = 0; c < PairsTableModel::ColumnCount; ++c)
        header << model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().replace('\n', ' ');
    lines << header.join('\t');
    // Rows are written in the view's present sort order, one tab-separated line per pair.
    for (int row = 0; row < sorted_->rowCount(); ++row) {
        const PairRow& r = model_->rows()[sorted_->mapToSource(sorted_->index(row, 0)).row()];
        QStringList cells;
        for (int c = 0; c < PairsTableModel::ColumnCount; ++c) {
            QString text = PairsTableModel::Text(r, c);
            // Dashes become empty cells so that a spreadsheet reads them as blank.
            cells << (text == QStringLiteral("—") ? QString() : text);
        }
        lines << cells.join('\t');
    }
    return lines.join('\n') + '\n';
}

QString PairsWindow::summaryText() const { return summary_->text(); }
QString PairsWindow::matrixText() const {
    const QString text = matrix_->text();
    // Drops the caption line. Without a line break, indexOf returns -1 and the whole text is kept.
    return text.mid(text.indexOf('\n') + 1) + '\n';
}

bool PairsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != table_ || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Backspace deletes as well as the platform's Delete key.
    const bool remove = key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Backspace;
    const bool copy = key->matches(QKeySequence::Copy);
    if (!remove && !copy) return QWidget::eventFilter(watched, event);
    event->accept();
    // Accepting ShortcutOverride makes the key arrive as a KeyPress here instead of triggering a
    // menu shortcut.
    if (event->type() == QEvent::ShortcutOverride) return true;  // the key comes here, not to a menu
    if (copy) QApplication::clipboard()->setText(tableText());
    // Nothing happens when no pair is selected or no onDelete is set.
    if (remove && selectedPair() >= 0 && onDelete) onDelete(selectedPair());
    return true;
}

void PairsWindow::showEvent(QShowEvent* event) {
    // Runs only on the first show, so later shows keep the size the user chose.
    if (!placed_) {
        placed_ = true;
        const QByteArray geometry = QSettings().value(GeometryKey).toByteArray();
        // Without saved geometry, the columns are fitted to their contents.
        if (!geometry.isEmpty()) restoreGeometry(geometry);
        else fitColumns();
    }
    QWidget::showEvent(event);
}

void PairsWindow::fitColumns() {
    // Every column at its contents' width, the notes' column at least as wide as its longest
    // note, and the window as wide as they are (within the screen).
    QHeaderView* header = table_->horizontalHeader();
    int columns = 0;
    for (int c = 0; c < PairsTableModel::ColumnCount; ++c) {
        // Each column takes the larger of its hint and its current size, except Note, which takes
        // only its hint.
        int width = std::max(header->sectionSizeHint(c), c == PairsTableModel::Note ? 0 : header->sectionSize(c));
        if (c == PairsTableModel::Note)
            width = std::max(width, table_->fontMetrics().horizontalAdvance(PairsTableModel::WidestNote) + 16);
        columns += width;
    }
    // Everything in the window besides the table's viewport, plus room for a vertical scroll bar.
    const int chrome = width() - table_->viewport()->width() + table_->verticalScrollBar()->sizeHint().width();
    int wanted = columns + chrome;
    // The width is capped at the screen's available width; only the width changes.
    if (const QScreen* screen = this->screen()) wanted = std::min(wanted, screen->availableGeometry().width());
    resize(wanted, height());
}

void PairsWindow::hideEvent(QHideEvent* event) {
    // Saved on every hide, so the next start restores the window's last size and place.
    QSettings().setValue(GeometryKey, saveGeometry());
    QWidget::hideEvent(event);
}

}  // namespace tools
