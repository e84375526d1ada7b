/*
 * Builds the suggested-pairs tool window and moves it between two states. While candidates are
 * being found, showWorking shows a progress bar and Cancel and disables the action buttons.
 * showRows then hides both, fills the six-column table and enables the buttons again only when
 * there are rows. Every button, the table's selection and the keep spin box report through the
 * window's std::function callbacks, each called only if it is set, so the window changes no
 * candidates itself.
 */
#include "tools/SuggestionsWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tools {

namespace {
// Formats a figure with fixed decimals, so 3.5 with 2 decimals gives "3.50". A NaN, such as a
// coordinate without an image, shows as a dash.
QString Figure(double value, int decimals = 2) {
    return std::isnan(value) ? QStringLiteral("—") : QString::number(value, 'f', decimals);
}
}  // namespace

SuggestionsWindow::SuggestionsWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Suggested Pairs"));
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    // A 0 to 100 range lets showWorking pass its percent straight to the bar.
    progress_->setRange(0, 100);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (onCancel) onCancel();
    });
    auto* working = new QHBoxLayout;
    working->addWidget(progress_, 1);
    working->addWidget(cancel_);

    // Starts with no rows and six columns, the six cells showRows fills for each row.
    table_ = new QTableWidget(0, 6, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("blue x"), QStringLiteral("blue y"), QStringLiteral("red x"),
                                       QStringLiteral("red y"), QStringLiteral("score"),
                                       QStringLiteral("predicted error (px)")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // Sized to the contents once a list is shown, from its first rows: a header that sizes its
    // columns to every cell as each is set re-measures the whole table for each one (minutes for
    // a thousand rows).
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Sizing a column to its contents looks at 200 rows at most, so the single
    // resizeColumnsToContents in showRows stays quick for a long list.
    table_->horizontalHeader()->setResizeContentsPrecision(200);
    // Reports the first selected row in list order, since selectedRows sorts, or -1 once nothing
    // is selected.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const std::vector<int> rows = selectedRows();
        if (onSelected) onSelected(rows.empty() ? -1 : rows.front());
    });

    keep_ = new QSpinBox(this);
    // Stays 0..0 until showRows sets it to 0..row count.
    keep_->setRange(0, 0);
    keep_->setPrefix(QStringLiteral("Keep the best "));
    // Taken when the number is confirmed (Return, leaving the field, a step of its arrows), not
    // at each keystroke: typing 50 passes through 5.
    keep_->setKeyboardTracking(false);
    // Called only for values the user confirms. The value showRows sets is made with this box's
    // signals blocked, so it never reaches onKeep.
    connect(keep_, &QSpinBox::valueChanged, this, [this](int count) {
        if (onKeep) onKeep(count);
    });
    // Every button made here is kept in actions_, so showWorking and showRows can enable or
    // disable them all together.
    auto button = [this](const QString& caption, std::function<void()> act) {
        auto* b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, std::move(act));
        actions_.push_back(b);
        return b;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(keep_);
    buttons->addStretch(1);
    buttons->addWidget(button(QStringLiteral("&Accept"), [this] {
        if (onAccept) onAccept(selectedRows());
    }));
    buttons->addWidget(button(QStringLiteral("&Reject"), [this] {
        if (onReject) onReject(selectedRows());
    }));
    buttons->addWidget(button(QStringLiteral("Accept A&ll"), [this] {
        if (onAcceptAll) onAcceptAll();
    }));
    buttons->addWidget(button(QStringLiteral("Re&ject All"), [this] {
        if (onRejectAll) onRejectAll();
    }));
    // Kept out of actions_, so only setCanUndoReject enables it, whatever state the list is in.
    undoReject_ = new QPushButton(QStringLiteral("&Undo Reject"), this);
    undoReject_->setEnabled(false);
    connect(undoReject_, &QPushButton::clicked, this, [this] {
        if (onUndoReject) onUndoReject();
    });
    buttons->addWidget(undoReject_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addLayout(working);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    resize(640, 380);
}

void SuggestionsWindow::setCanUndoReject(bool can) { undoReject_->setEnabled(can); }

void SuggestionsWindow::showWorking(int percent) {
    status_->setText(QStringLiteral("Looking for corresponding points…"));
    progress_->setValue(percent);
    progress_->show();
    cancel_->show();
    // Disabled while working; only showRows enables them again.
    for (QPushButton* b : actions_) b->setEnabled(false);
}

void SuggestionsWindow::showRows(const std::vector<SuggestionRow>& rows, const QString& status) {
    progress_->hide();
    cancel_->hide();
    status_->setText(status);
    // Blocks itemSelectionChanged until the function returns, so clearing and refilling the table
    // never calls onSelected.
    const QSignalBlocker quiet(table_);
    table_->setUpdatesEnabled(false);
    table_->clearContents();
    // clearContents keeps the old row count, so the count is set afresh: 1000 old rows and 40 new
    // leave 40.
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const SuggestionRow& row = rows[r];
        const QString cells[6] = {Figure(row.blueX), Figure(row.blueY), Figure(row.redX),
                                  Figure(row.redY),  Figure(row.score), Figure(row.error, 3)};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, c, item);
        }
    }
    // Done once, after every item is set, and limited by the 200-row precision.
    table_->resizeColumnsToContents();
    table_->setUpdatesEnabled(true);
    // An empty list leaves Accept, Reject and both All buttons disabled.
    for (QPushButton* b : actions_) b->setEnabled(!rows.empty());
    const QSignalBlocker still(keep_);
    // With 40 rows the range becomes 0..40 and the value 40, which means all of them are kept.
    keep_->setRange(0, static_cast<int>(rows.size()));
    keep_->setValue(static_cast<int>(rows.size()));
}

QString SuggestionsWindow::status() const { return status_->text(); }

std::vector<int> SuggestionsWindow::selectedRows() const {
    std::vector<int> rows;
    // The selection model gives rows in the order they were selected, and sorting puts them in
    // list order: selecting 7 and then 2 gives {2, 7}.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Not blocked, so clearing or moving the selection reaches onSelected just as a click would.
void SuggestionsWindow::selectRow(int row) {
    if (row < 0) table_->clearSelection();
    else table_->selectRow(row);
}

}  // namespace tools
