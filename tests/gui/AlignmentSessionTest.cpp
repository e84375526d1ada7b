/*
 * Drives a document::AlignmentSession against a scripted Host that stands in for the window. The
 * Host hands out queued answers to each question, records what was asked and told, and exposes the
 * workspace and its revision counters. Each test changes the host's work, then calls noteChange or
 * noteChangesSince, and checks how save, open, mayDiscardChanges and the recovery calls behave.
 * Results are read from the session, the host's logs and the files left in a temporary folder. The
 * recovery calls come after startRecovery has been given a RecoveryStore; the full-disk case keeps
 * its fixture alive only around one save.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "document/AlignmentFile.h"
#include "document/AlignmentSession.h"
#include "fixtures/DiskFull.h"

// The document being worked on, without a window: its name and unsaved state, the questions it
// asks before work is saved, opened over or lost (answered here by a host that records them), and
// the recovery file it keeps (paced, named after the file, cleared by a save, gone at a clean end,
// offered back when a session did not end cleanly).

namespace {

using document::SessionHost;

// Keeps one answer queue per question, so a test scripts the exact sequence of replies it expects.
// Each question also appends a line to `asked`. askToRestore falls back to Later on an empty
// queue, while the other questions go through Take.
class Host : public SessionHost {
public:
    document::Alignment work_;  // what the workspace holds
    // The session reads this through work(). changeWork bumps pointsRevision and sets
    // hasPairsOrLines, and tests also clear hasPairsOrLines directly to make the work count as
    // images only.
    Work revisions;
    std::deque<QString> names;                 // answers to "save as", in turn ("" cancels)
    std::deque<bool> replace;                  // answers to "replace it?"
    std::deque<SaveAnswer> saveAnswers;        // answers to "save the changes?"
    std::deque<RestoreAnswer> restoreAnswers;  // answers to "restore it?"
    bool cancelShowing = false;                // the user cancels while its images are looked for
    // `asked` gets one line per question, made of its kind ("name", "replace", "save", "restore")
    // and its argument, in call order. `told` gets each message given to tell. Tests compare exact
    // sequences and counts against these.
    QStringList asked, told;
    // `shown` counts alignments the host accepted in showAlignment, and `changes` counts
    // sessionChanged calls.
    int shown = 0, changes = 0;

    document::Alignment currentAlignment() const override { return work_; }
    // Returning nullopt stands for the user cancelling. work_ and `shown` then stay as they were,
    // so a test can check that an open or a restore left the workspace untouched.
    std::optional<document::Alignment> showAlignment(const document::Alignment& a, const QString&) override {
        if (cancelShowing) return std::nullopt;
        work_ = a;
        ++shown;
        return a;
    }
    Work work() const override { return revisions; }
    void sessionChanged() override { ++changes; }
    QString chooseSaveName(const QString& suggested) override {
        asked << "name " + suggested;
        return Take(names);
    }
    bool confirmReplace(const QString& path) override {
        // Only the file name is recorded, so expectations do not depend on where the temporary
        // folder is.
        asked << "replace " + QFileInfo(path).fileName();
        return Take(replace);
    }
    SaveAnswer askToSaveChanges(const QString& name) override {
        asked << "save " + name;
        return Take(saveAnswers);
    }
    RestoreAnswer askToRestore(const QDateTime&, const QString& contents) override {
        asked << "restore " + contents;
        // An empty queue answers Later instead of failing in Take. Sessions that never script a
        // restore answer therefore leave any recovery file in place.
        return restoreAnswers.empty() ? RestoreAnswer::Later : Take(restoreAnswers);
    }
    void tell(const QString& message) override { told << message; }

    // Work with pairs in it, changed since it was last seen.
    void changeWork() {
        // One value on each of the two sides makes one pair, which is why the recovery checks
        // expect pairCount 1. pointY is set to the same values.
        work_.pointX = {std::vector<double>{0.25}, std::vector<double>{0.5}};
        work_.pointY = work_.pointX;
        ++revisions.pointsRevision;
        revisions.hasPairsOrLines = true;
    }

private:
    template <typename T>
    static T Take(std::deque<T>& answers) {
        // An empty queue means the session asked more often than the test scripted. The failure is
        // recorded, but a value-initialised T is returned so the test goes on. For names this is
        // an empty string, which counts as a cancelled dialog.
        EXPECT_FALSE(answers.empty()) << "asked once more than answered";
        if (answers.empty()) return T{};
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Members are built in declaration order, so `session` is made after the `host` it refers to and
// destroyed before it. file() puts every path inside the temporary folder.
class AlignmentSession : public ::testing::Test {
protected:
    QString file(const QString& name) const { return folder.filePath(name); }
    QTemporaryDir folder;
    Host host;
    document::AlignmentSession session{host};
};

}  // namespace

// noteChangesSince reports whether the work's revisions moved since the previous call and takes in
// the new state. This is why the second call after a single change returns false.
TEST_F(AlignmentSession, KnowsItsFileAndWhetherWorkWouldBeLost) {
    EXPECT_EQ(session.name(), "Untitled");
    EXPECT_FALSE(session.noteChangesSince()) << "nothing changed since the start";
    host.changeWork();
    EXPECT_TRUE(session.noteChangesSince());
    EXPECT_TRUE(session.unsaved());
    EXPECT_TRUE(session.workToLose());
    EXPECT_FALSE(session.noteChangesSince());
    // The work stays unsaved here, yet there is nothing to lose: workToLose looks at pairs or
    // lines, not at the unsaved mark alone.
    host.revisions.hasPairsOrLines = false;
    EXPECT_FALSE(session.workToLose()) << "images alone are files of their own";
    // markSaved sets the path, and name() becomes its file name.
    session.markSaved("/data/scans/work.tessaro");
    EXPECT_FALSE(session.unsaved());
    EXPECT_EQ(session.name(), "work.tessaro");
    EXPECT_GE(host.changes, 2) << "the title follows";
}

TEST_F(AlignmentSession, SavingAsksForANameCompletesItAndAsksBeforeReplacing) {
    host.changeWork();
    session.noteChange();
    // Cancelled: nothing written, the work still unsaved.
    host.names = {""};
    EXPECT_FALSE(session.save(false));
    EXPECT_TRUE(session.unsaved());
    // A name without a suffix gets one; the file did not exist, so nothing more is asked.
    host.names = {file("work")};
    ASSERT_TRUE(session.save(false));
    EXPECT_EQ(session.path(), file("work.tessaro"));
    EXPECT_FALSE(session.unsaved());
    ASSERT_TRUE(document::ReadAlignmentFile(file("work.tessaro")).alignment);
    // Save again: to the same file, no question.
    host.asked.clear();
    EXPECT_TRUE(session.save(false));
    EXPECT_TRUE(host.asked.isEmpty());
    // Save As the same name without its suffix: replacing is asked; refused, nothing is saved.
    host.names = {file("work"), file("work")};
    host.replace = {false, true};
    EXPECT_FALSE(session.save(true));
    EXPECT_TRUE(session.save(true));
    EXPECT_EQ(host.asked, (QStringList{"name work.tessaro", "replace work.tessaro", "name work.tessaro",
                                       "replace work.tessaro"}));
    // A file that cannot be written is told of, and the work stays unsaved.
    host.changeWork();
    session.noteChange();
    // The folder does not exist, so the write fails. The session tells the host the reason, and
    // the unsaved mark set by the change just before stays on.
    host.names = {file("missing/folder/work.tessaro")};
    EXPECT_FALSE(session.save(true));
    ASSERT_EQ(host.told.size(), 1);
    EXPECT_TRUE(host.told[0].startsWith("The alignment could not be saved as")) << host.told[0].toStdString();
    EXPECT_TRUE(session.unsaved());
}

TEST_F(AlignmentSession, UnsavedWorkIsAskedAboutBeforeItIsLost) {
    EXPECT_TRUE(session.mayDiscardChanges()) << "nothing to lose: nothing asked";
    EXPECT_TRUE(host.asked.isEmpty());
    host.changeWork();
    session.noteChange();
    struct Case {
        SessionHost::SaveAnswer answer;
        QString name;  // answered to the save dialog
        bool goesOn, saved;
    };
    // The cases run in order on the same unsaved work. Only the last one saves, so each earlier
    // case still starts with work to lose. Save also needs a scripted name because the work is
    // still Untitled.
    const Case cases[] = {{SessionHost::SaveAnswer::Cancel, {}, false, false},
                          {SessionHost::SaveAnswer::Discard, {}, true, false},
                          {SessionHost::SaveAnswer::Save, "", false, false},  // the save dialog cancelled
                          {SessionHost::SaveAnswer::Save, "kept.tessaro", true, true}};
    for (const Case& c : cases) {
        host.saveAnswers = {c.answer};
        // An empty name is passed on as is, so the save dialog counts as cancelled. Other names
        // are placed in the temporary folder.
        if (c.answer == SessionHost::SaveAnswer::Save) host.names = {c.name.isEmpty() ? c.name : file(c.name)};
        EXPECT_EQ(session.mayDiscardChanges(), c.goesOn) << static_cast<int>(c.answer);
        EXPECT_EQ(!session.unsaved(), c.saved) << static_cast<int>(c.answer);
    }
    EXPECT_EQ(host.asked.first(), "save Untitled");
}

TEST_F(AlignmentSession, OpeningAFileThatCannotBeReadOrIsCancelledLeavesTheWorkAsItWas) {
    host.changeWork();
    session.noteChange();
    QFile broken(file("broken.tessaro"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an alignment");
    broken.close();
    // The unreadable file is reported through tell. Nothing reaches showAlignment, and the earlier
    // unsaved work is kept.
    EXPECT_FALSE(session.open(file("broken.tessaro")));
    ASSERT_EQ(host.told.size(), 1);
    EXPECT_TRUE(host.told[0].contains("cannot be opened")) << host.told[0].toStdString();
    EXPECT_TRUE(session.unsaved());
    EXPECT_EQ(host.shown, 0);

    document::Alignment saved;
    saved.pointX = {std::vector<double>{0.1, 0.2}, std::vector<double>{0.3, 0.4}};
    saved.pointY = saved.pointX;
    // WriteAlignmentFile returns an empty string on success.
    ASSERT_EQ(document::WriteAlignmentFile(file("saved.tessaro"), saved), QString());
    // The file reads fine but the host refuses to show it. The session then does not adopt the
    // path, so the session takes on a file only once the host has shown it.
    host.cancelShowing = true;
    EXPECT_FALSE(session.open(file("saved.tessaro")));
    EXPECT_EQ(session.path(), QString());
    host.cancelShowing = false;
    ASSERT_TRUE(session.open(file("saved.tessaro")));
    EXPECT_EQ(host.shown, 1);
    // Two values per side give two pairs.
    EXPECT_EQ(host.work_.pairCount(), 2);
    EXPECT_EQ(session.name(), "saved.tessaro");
    EXPECT_FALSE(session.unsaved());
}

TEST_F(AlignmentSession, KeepsARecoveryFilePacedAndNamedAfterItsAlignment) {
    // startRecovery returns an empty string on success and the reason otherwise. keepsRecovery
    // then says whether a store is in use.
    ASSERT_EQ(session.startRecovery(std::make_unique<document::RecoveryStore>(file("state"))), QString());
    ASSERT_TRUE(session.keepsRecovery());
    const QString recovery = session.recoveryStore()->path();
    // Marked saved before the change, so the recovery copy records this path in savedAs.
    session.markSaved("/data/work.tessaro");
    host.changeWork();
    session.noteChange();
    EXPECT_TRUE(session.recoveryPending()) << "written within a second of a change, not at once";
    session.writeRecoveryNow();
    EXPECT_FALSE(session.recoveryPending());
    // The recovery copy is written in the alignment file format, so ReadAlignmentFile reads it
    // back.
    const document::DecodedAlignment written = document::ReadAlignmentFile(recovery);
    ASSERT_TRUE(written.alignment) << written.error.toStdString();
    EXPECT_EQ(written.alignment->savedAs, "/data/work.tessaro");
    EXPECT_EQ(written.alignment->pairCount(), 1);

    // clearRecovery deletes the copy. A later change followed by writeRecoveryNow brings it back.
    session.clearRecovery();
    EXPECT_FALSE(QFile::exists(recovery)) << "saved work needs no recovery";
    session.noteChange();
    session.writeRecoveryNow();
    EXPECT_TRUE(QFile::exists(recovery));
    session.endRecovery();
    EXPECT_TRUE(QDir(file("state")).entryList(QDir::Files).isEmpty()) << "nothing left at a clean end";

    // A folder that cannot be made: the reason, and no recovery (changes are still noted).
    QFile blocker(file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A separate host and session, so the fixture's session and its recovery are left alone.
    Host other;
    document::AlignmentSession without{other};
    EXPECT_FALSE(without.startRecovery(std::make_unique<document::RecoveryStore>(file("blocked/state"))).isEmpty());
    EXPECT_FALSE(without.keepsRecovery());
    other.changeWork();
    without.noteChange();
    // Without a store nothing becomes pending, but the change is still noted as unsaved.
    EXPECT_FALSE(without.recoveryPending());
    EXPECT_TRUE(without.unsaved());
}

TEST_F(AlignmentSession, WorkAnEndedSessionLeftIsOfferedBackAsTheHostAnswers) {
    // A session that ended without a clean end: its file stays, its lock goes.
    const auto endWithoutCleanEnd = [&] {
        Host ended;
        ended.changeWork();
        document::AlignmentSession first{ended};
        ASSERT_EQ(first.startRecovery(std::make_unique<document::RecoveryStore>(file("state"))), QString());
        first.markSaved("/data/earlier.tessaro");
        first.noteChange();
        first.writeRecoveryNow();
    };
    endWithoutCleanEnd();
    // Counts only files matching recovery-*.tessaro, which is how a file set aside under another
    // name drops out of the count.
    const auto leftFiles = [&] { return QDir(file("state")).entryList({"recovery-*.tessaro"}, QDir::Files).size(); };
    ASSERT_EQ(leftFiles(), 1);

    struct Case {
        const char* name;
        SessionHost::RestoreAnswer answer;
        bool cancelShowing;
        qsizetype filesAfter;  // the ended session's and, once restored and changed, none
        bool restored;
    };
    // Each case starts a new session on the same folder. The first two must therefore leave the
    // file in place for the third to restore.
    const Case cases[] = {{"later: kept for the next start", SessionHost::RestoreAnswer::Later, false, 1, false},
                          {"restore, cancelled while its images are found", SessionHost::RestoreAnswer::Restore, true, 1, false},
                          {"restored", SessionHost::RestoreAnswer::Restore, false, 0, true}};
    for (const Case& c : cases) {
        Host next;
        next.restoreAnswers = {c.answer};
        next.cancelShowing = c.cancelShowing;
        document::AlignmentSession session{next};
        // The restore question is asked from inside startRecovery, before it returns.
        ASSERT_EQ(session.startRecovery(std::make_unique<document::RecoveryStore>(file("state"))), QString()) << c.name;
        ASSERT_EQ(next.asked.size(), 1) << c.name;
        // The question describes the recovered contents: the one pair made by changeWork.
        EXPECT_EQ(next.asked[0], "restore 1 pair, 0 line segments and 0 images") << c.name;
        EXPECT_EQ(next.shown, c.restored ? 1 : 0) << c.name;
        EXPECT_EQ(session.name(), c.restored ? "earlier.tessaro" : "Untitled") << c.name;
        EXPECT_EQ(session.unsaved(), c.restored) << c.name << ": restored work is unsaved work";
        EXPECT_EQ(leftFiles(), c.filesAfter) << c.name;
        // A clean end before the next case, so the next session finds only the ended session's
        // file.
        session.endRecovery();
    }

    // Discarded: the file goes. Unreadable: set aside, never deleted, and told of.
    endWithoutCleanEnd();
    QFile damaged(file("state/recovery-damaged.tessaro"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("cut short");
    damaged.close();
    Host last;
    last.restoreAnswers = {SessionHost::RestoreAnswer::Discard};
    // Discard removes the readable copy after the one question. The damaged file is never asked
    // about; it is reported once through tell instead.
    document::AlignmentSession final{last};
    ASSERT_EQ(final.startRecovery(std::make_unique<document::RecoveryStore>(file("state"))), QString());
    ASSERT_EQ(last.told.size(), 1);
    EXPECT_TRUE(last.told[0].contains("cannot be read")) << last.told[0].toStdString();
    EXPECT_EQ(last.asked.size(), 1);
    EXPECT_EQ(leftFiles(), 0);
    // The damaged file is still in the folder. Since leftFiles now counts 0, it no longer matches
    // recovery-*.tessaro.
    EXPECT_FALSE(QDir(file("state")).entryList(QDir::Files).filter("damaged").isEmpty()) << "kept aside";
    final.endRecovery();
}

TEST_F(AlignmentSession, ASaveOnAFullDiskKeepsTheFileTheMarkAndTheRecoveryAndSaysSo) {
    ASSERT_EQ(session.startRecovery(std::make_unique<document::RecoveryStore>(file("state"))), QString());
    host.changeWork();
    session.noteChange();
    session.writeRecoveryNow();
    const QString recovery = session.recoveryStore()->path();
    ASSERT_TRUE(QFile::exists(recovery));
    {
        QFile before(file("work.tessaro"));
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("saved before");
    }
    // With a path set, save(false) writes to this file without asking for a name.
    session.markSaved(file("work.tessaro"));
    host.changeWork();
    session.noteChange();
    {
        // The disk-full fixture is in effect on the folder only while `full` lives, which covers
        // just this one save.
        const fixtures::DiskFull full(folder.path(), 100);
        EXPECT_FALSE(session.save(false));
    }
    EXPECT_TRUE(session.unsaved()) << "the title keeps its mark, and quitting asks";
    EXPECT_TRUE(QFile::exists(recovery)) << "the recovery file is what is left of the work";
    QFile after(file("work.tessaro"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // A failed save leaves the earlier file's bytes intact rather than a partly written one.
    EXPECT_EQ(after.readAll(), "saved before");
    ASSERT_EQ(host.told.size(), 1);
    EXPECT_TRUE(host.told[0].startsWith("The alignment could not be saved")) << host.told[0].toStdString();
}
