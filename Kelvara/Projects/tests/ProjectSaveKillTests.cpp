// A save killed at any moment leaves the project's file whole: either the
// old document or the new one, never a part of one. A child process saves
// the same project over and over and is killed with SIGKILL at spread-out
// moments; after each kill the file must read back as one of the two.
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Projects/tests/ProjectTestSupport.hpp"

#include <QDir>
#include <QSet>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace ProjectTests;

namespace {

// Large notes make each write take long enough to be cut in the middle.
Project withNotes(const Project& p, char fill)
{
    Project copy = p;
    copy.notes = QString(2 * 1024 * 1024, QLatin1Char(fill));
    return copy;
}

TEST(ProjectSaveKill, AKilledSaveLeavesTheOldOrTheNewFileWhole)
{
    ProjectsFolder projects;
    const Project project = sampleProject(QStringLiteral("Kill test"));
    const QString path = projects.file(project.fileName());
    {
        ProjectStore store(projects.path());
        ASSERT_TRUE(store.save(withNotes(project, 'A')));
    }

    QSet<QChar> seen;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ProjectStore store(projects.path());
            for (int i = 0;; ++i) store.save(withNotes(project, i % 2 == 0 ? 'B' : 'A'));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 11 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::optional<Project> read = ProjectStore::readProject(readAll(path));
        ASSERT_TRUE(read) << "round " << round << ": the file does not read back";
        ASSERT_EQ(read->notes.size(), 2 * 1024 * 1024);
        const QChar fill = read->notes.front();
        EXPECT_TRUE(fill == u'A' || fill == u'B');
        seen.insert(fill);
        EXPECT_EQ(read->notes, QString(read->notes.size(), fill));
        EXPECT_EQ(read->id, project.id);
        // A temporary file a killed write may leave never carries the
        // project file's extension, so it is never read as a project.
        for (const QString& name : projects.files()) {
            if (name != project.fileName()) {
                EXPECT_FALSE(name.endsWith(QStringLiteral(".kelvara"))) << name.toStdString();
            }
        }
    }
    // Reading the folder again finds the one project.
    ProjectStore store(projects.path());
    EXPECT_EQ(store.projects().size(), 1);
    // The child really was saving when it was killed: both documents turned up.
    EXPECT_EQ(seen.size(), 2);
}

} // namespace
