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
    std::chrono::steady_clock::duration saveTime;
    {
        ProjectStore store(projects.path());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(store.save(withNotes(project, 'A')));
        saveTime = std::chrono::steady_clock::now() - start;
    }

    QSet<QChar> seen;
    for (int round = 0; round < 12; ++round) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            ProjectStore store(projects.path());
            for (int i = 0;; ++i) {
                store.save(withNotes(project, i % 2 == 0 ? 'B' : 'A'));
                if (i == 0) {
                    const char ready = 1;
                    (void)!write(started[1], &ready, 1);
                }
            }
        }
        close(started[1]);
        char ready = 0;
        ASSERT_EQ(read(started[0], &ready, 1), 1);  // the child is in its save loop
        close(started[0]);
        // Spread the kills over a little more than two saves.
        std::this_thread::sleep_for(saveTime * round / 5);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::optional<Project> back = ProjectStore::readProject(readAll(path));
        ASSERT_TRUE(back) << "round " << round << ": the file does not read back";
        ASSERT_EQ(back->notes.size(), 2 * 1024 * 1024);
        const QChar fill = back->notes.front();
        EXPECT_TRUE(fill == u'A' || fill == u'B');
        seen.insert(fill);
        EXPECT_EQ(back->notes, QString(back->notes.size(), fill));
        EXPECT_EQ(back->id, project.id);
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
    EXPECT_TRUE(seen.contains(u'B'));  // the child's saves reached the file
}

} // namespace
