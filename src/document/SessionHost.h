#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

#include "document/Alignment.h"

namespace document {

// What the alignment session needs from the program around it: the work it keeps, and answers
// from the person at it. The window implements it; tests answer in its place.
class SessionHost {
public:
    virtual ~SessionHost() = default;

    // ---- The work ----
    // The workspace as an alignment file records it.
    virtual Alignment currentAlignment() const = 0;
    // Shows an alignment read from `file`: its images loaded (asking about any that are missing
    // or changed), then the workspace made to show it. What was shown, with the images left
    // out; none when the user cancelled (the workspace as it was).
    virtual std::optional<Alignment> showAlignment(const Alignment& alignment, const QString& file) = 0;
    // The revisions of the pairs and of the lines now, and whether there are any.
    struct Work {
        unsigned pointsRevision = 0, linesRevision = 0;
        bool hasPairsOrLines = false;
    };
    virtual Work work() const = 0;
    // The file, or whether there are unsaved changes, changed: the title and its mark follow.
    virtual void sessionChanged() = 0;

    // ---- Questions ----
    // The name to save the alignment as, `suggested` offered; empty: cancelled.
    virtual QString chooseSaveName(const QString& suggested) = 0;
    // Whether to replace the existing file `path` (the save dialog asked about another name).
    virtual bool confirmReplace(const QString& path) = 0;
    enum class SaveAnswer { Save, Discard, Cancel };
    // Whether to save the unsaved changes of the alignment named `name` before they go.
    virtual SaveAnswer askToSaveChanges(const QString& name) = 0;
    // Work a session that did not end cleanly left behind, described in a sentence.
    enum class RestoreAnswer { Restore, Discard, Later };
    virtual RestoreAnswer askToRestore(const QDateTime& written, const QString& contents) = 0;
    // Says something went wrong, in a sentence.
    virtual void tell(const QString& message) = 0;
};

}  // namespace document
