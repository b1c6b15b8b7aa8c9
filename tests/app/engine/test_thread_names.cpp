// Every thread a run starts carries a name of its own (the walk's writer and
// helpers, the hashing workers, the threads reading a list or a check file),
// read back from the system while the run is held.

#include "app/engine/cfilehash.h"
#include "app/engine/cfiles.h"
#include "app/engine/chash.h"
#include "app/engine/runthreads.h"
#include "app/engine/task.h"
#include "test_engine_support.h"
#include "test_run_threads.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace enginetest;

namespace threadnames {

// True once every name of `wanted` is among the threads (at most 10 s).
bool namesShow(const std::vector<std::string> &wanted)
{
    QDeadlineTimer limit(10000);
    for (;;) {
        const std::multiset<std::string> names = threadNames();
        bool all = true;
        for (const std::string &name : wanted)
            all = all && names.count(name) > 0;
        if (all || limit.hasExpired())
            return all;
        QThread::msleep(1);
    }
}

std::string listed(const std::multiset<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += name + " ";
    return text;
}

TEST(RunThreadNames, EachThreadOfARunCarriesItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QStringLiteral("/tree/");
    // Enough files that the threads reading the lists wait for room while
    // the first file is digested.
    for (int d = 0; d < 60; ++d)
        for (int f = 0; f < 150; ++f)
            writeFile(root + QStringLiteral("d%1/f%2.txt").arg(d).arg(f), content(10 + f, quint32(d)));
    const QString checkFile = root + QStringLiteral("checksum.md5");
    // The walk has helpers on four processors or more.
    const bool walkHelpers = runthreads::processors() >= 4;

    std::vector<std::string> walking = {"sw-walk"};
    if (walkHelpers)
        walking.push_back("sw-walk-1");
    const std::vector<std::string> hashing = {"sw-hash-0", "sw-hash-1", "sw-read-0"};
    bool walkSeen = false;
    std::multiset<std::string> seen;
    std::atomic<int> walkCalls{0};
    // Held at the 20th folder the walk's threads meet (helpers have started
    // for the folders met before); on a busy machine the helpers may read
    // most folders, so whichever walk thread meets it is held.
    cFiles::setUnreadableFolderProbe([&](const QString &) {
        if (std::strncmp(runthreads::thisThreadName(), "sw-walk", 7) == 0 && ++walkCalls == 20) {
            walkSeen = namesShow(walking);
            if (!walkSeen)
                seen = threadNames();
        }
        return false;
    });
    // The threads are looked at as the first files are digested (held at
    // the first until they show, at most 10 s): two workers have room for
    // fewer files than the lists hold, and the threads reading the lists
    // wait for room then.
    bool verifying = false;
    std::atomic<int> filesSeen{0};
    std::set<std::string> whileHashing[2];
    cHash::setReadProbe([&](const QString &) {
        const int n = filesSeen++;
        if (n == 0)
            namesShow(hashing);
        if (n < 50) {
            for (const std::string &name : threadNames())
                whileHashing[verifying].insert(name);
        }
        return true;
    });
    for (const bool verify : {false, true}) {
        verifying = verify;
        filesSeen = 0;
        cFileHash hash;
        hash.setWorkerCount(2);
        hash.setFileHeader(QStringLiteral("; MD5 Prüfsummen erstellt von Sumwright\r\n; Zweite Zeile\r\n"));
        auto task = std::make_shared<cTask>();
        if (verify) {
            task->setFilename(checkFile);
            hash.setTask(task);
            hash.checkFile();
        } else {
            task->addElement(cTask::elementLocation, root, cFileType::typeFolder, QStringLiteral("*"), true, true);
            hash.setTask(task);
            ASSERT_EQ(hash.HashFile(cFileHash::modusFolder), checkFile);
        }
    }
    cFiles::setUnreadableFolderProbe(nullptr);
    cHash::setReadProbe(nullptr);
    EXPECT_TRUE(walkSeen) << "the walk's threads were not named so within 10 s: " << listed(seen);
    for (const bool verify : {false, true}) {
        for (const std::string &name : hashing)
            EXPECT_EQ(whileHashing[verify].count(name), 1u)
                << name << " was not seen while the first files of a " << (verify ? "verification" : "create run")
                << " were digested";
    }
}

} // namespace threadnames
