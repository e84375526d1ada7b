#pragma once
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tools {

// One suggested pair as the list shows it: both points in their images' pixels (NaN without an
// image), how clear the match is (0..1) and how far the pair lies from the fit of them all.
struct SuggestionRow {
    double blueX, blueY, redX, redY;
    double score;
    double error;  // red image pixels
};

// The suggested pairs as a tool window: progress and Cancel while they are worked out, then the
// list, best first, with Accept, Reject, Accept All, Reject All, how many of the best to keep, and
// Undo Reject.
// It shows what it is given and reports what the user does; the main window owns the candidates.
class SuggestionsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionsWindow(QWidget* parent);

    void showWorking(int percent);  // progress, with Cancel
    void showRows(const std::vector<SuggestionRow>& rows, const QString& status);
    QString status() const;
    std::vector<int> selectedRows() const;  // in the order of the list
    void selectRow(int row);
    void setCanUndoReject(bool can);

    std::function<void()> onCancel;
    std::function<void(std::vector<int> rows)> onAccept, onReject;  // rows of the list
    std::function<void()> onAcceptAll, onRejectAll;
    std::function<void(int count)> onKeep;  // keep only the best `count`
    std::function<void()> onUndoReject;     // put the last rejection back
    std::function<void(int row)> onSelected;  // -1: none

    QTableWidget* table() const { return table_; }
    QSpinBox* keep() const { return keep_; }

private:
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QTableWidget* table_;
    QSpinBox* keep_;
    QPushButton* undoReject_;
    std::vector<QPushButton*> actions_;
};

}  // namespace tools
