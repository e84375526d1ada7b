#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/AlignmentFile.h"
#include "document/AlignmentSession.h"

// The document being worked on, without a window: its name and unsaved state, the revisions it
// has seen, and the recovery file it keeps (named after the file, cleared by a save, gone at a
// clean end).

TEST(AlignmentSession, KnowsItsFileAndWhetherSomethingChanged) {
    document::AlignmentSession session;
    EXPECT_EQ(session.name(), "Untitled");
    EXPECT_FALSE(session.unsaved());
    EXPECT_TRUE(session.changedSince(1, 0));
    session.noteChange(1, 0);
    EXPECT_TRUE(session.unsaved());
    EXPECT_FALSE(session.changedSince(1, 0));
    EXPECT_TRUE(session.changedSince(1, 3));
    session.markSaved("/data/scans/work.tessaro", 2, 3);
    EXPECT_FALSE(session.unsaved());
    EXPECT_EQ(session.name(), "work.tessaro");
    EXPECT_FALSE(session.changedSince(2, 3));
}

TEST(AlignmentSession, KeepsARecoveryFileNamedAfterItsAlignment) {
    QTemporaryDir state;
    document::AlignmentSession session;
    ASSERT_EQ(session.startRecovery(std::make_unique<document::RecoveryStore>(state.filePath("tessaro"))), QString());
    ASSERT_TRUE(session.keepsRecovery());
    const QString file = session.recoveryStore()->path();
    session.markSaved("/data/work.tessaro", 0, 0);
    document::Alignment work;
    work.pointX = {std::vector<double>{0.25}, std::vector<double>{0.5}};
    work.pointY = work.pointX;
    session.postRecovery(work);
    session.flushRecovery();
    const document::DecodedAlignment written = document::ReadAlignmentFile(file);
    ASSERT_TRUE(written.alignment) << written.error.toStdString();
    EXPECT_EQ(written.alignment->savedAs, "/data/work.tessaro");
    EXPECT_EQ(written.alignment->pairCount(), 1);

    session.clearRecovery();
    EXPECT_FALSE(QFile::exists(file)) << "saved work needs no recovery";
    session.postRecovery(work);
    session.flushRecovery();
    EXPECT_TRUE(QFile::exists(file));
    session.endRecovery();
    EXPECT_TRUE(QDir(state.filePath("tessaro")).entryList(QDir::Files).isEmpty()) << "nothing left at a clean end";

    // A folder that cannot be made: the reason, and no recovery.
    QFile blocker(state.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    document::AlignmentSession without;
    EXPECT_FALSE(without.startRecovery(std::make_unique<document::RecoveryStore>(state.filePath("blocked/tessaro"))).isEmpty());
    EXPECT_FALSE(without.keepsRecovery());
    without.postRecovery(work);  // does nothing
}
