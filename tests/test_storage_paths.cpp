/*
 * Checks how StoragePaths picks and prepares the per-user data and config folders. Two
 * table-driven tests pass a made-up environment and account home to the path functions, so the
 * order of choice is tested without touching the process environment. The others go through the
 * real environment or the disk, and look at which folder is made and which rights it ends up with.
 * All of them work under a temporary folder that is replaced before each run, so nothing left by
 * one run is seen by the next.
 */
#include "utils/storage_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Mask of the rights that nobody but the owner should have. A folder counts as private when its
// permissions ANDed with this give zero.
const auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                     | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

class TestStoragePaths : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;

private slots:
    // QtTest calls this before every test function and every data row. Assigning the new folder
    // destroys the previous QTemporaryDir, which deletes that folder from disk.
    void init() { tmp = std::make_unique<QTemporaryDir>(); }

    // Environment values are written relative to a fresh temporary folder: "@" stands for it.
    void storageFolderRule_data()
    {
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("accountHome");
        QTest::addColumn<QString>("expected");
        // All four places are filled in, so this row fixes the order: APPDATA wins over the XDG
        // folder, HOME and the account's home.
        QTest::newRow("APPDATA set") << "@/roaming" << "@/xdg" << "@/home" << "@/acct" << "@/roaming/TarvoCounselor";
        QTest::newRow("XDG data home set") << "" << "@/xdg" << "@/home" << "@/acct" << "@/xdg/TarvoCounselor";
        QTest::newRow("home") << "" << "" << "@/home" << "@/acct" << "@/home/.local/share/TarvoCounselor";
        // "data" has no "@", so it reaches the lookup as a relative path. The rule must pass over
        // it and go on to HOME, giving <tmp>/home/.local/share/TarvoCounselor.
        QTest::newRow("relative XDG data home is ignored")
            << "" << "data" << "@/home" << "@/acct" << "@/home/.local/share/TarvoCounselor";
        QTest::newRow("no HOME: the account's home")
            << "" << "" << "" << "@/acct" << "@/acct/.local/share/TarvoCounselor";
        QTest::newRow("relative HOME: the account's home")
            << "" << "" << "." << "@/acct" << "@/acct/.local/share/TarvoCounselor";
    }
    void storageFolderRule()
    {
        QFETCH(QString, appData);
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, home);
        QFETCH(QString, accountHome);
        QFETCH(QString, expected);
        // Takes its argument by value because QString::replace changes the string in place; the
        // fetched column stays as it was.
        auto at = [this](QString v) { return v.replace(QLatin1Char('@'), tmp->path()); };
        const QHash<QString, QString> env = {
            {"APPDATA", at(appData)}, {"XDG_DATA_HOME", at(xdgDataHome)}, {"HOME", at(home)}};
        // Stands in for the process environment. A name missing from the table yields a null
        // QString.
        const StoragePaths::EnvLookup lookup = [&](const char* name) { return env.value(QLatin1String(name)); };
        const QString dir = StoragePaths::storageDirPath(lookup, at(accountHome));
        QCOMPARE(dir, at(expected));
        QVERIFY(QDir::isAbsolutePath(dir)); // never under the working folder
    }

    void noHomeAtAllStaysOutOfTheWorkingFolder()
    {
        // Neither the environment nor the account offers a home here. Only absoluteness is
        // required, not a particular folder.
        const StoragePaths::EnvLookup none = [](const char*) { return QString(); };
        QVERIFY(QDir::isAbsolutePath(StoragePaths::storageDirPath(none, QString())));
    }

    // The whole path through the process environment, with the data home missing and present.
    void storageDirCreatesTheDataHomeWithItsParents_data()
    {
        QTest::addColumn<bool>("dataHomeExists");
        QTest::newRow("fresh account: no ~/.local/share") << false;
        QTest::newRow("existing ~/.local/share") << true;
    }
    void storageDirCreatesTheDataHomeWithItsParents()
    {
        QFETCH(bool, dataHomeExists);
        const QString home = tmp->path() + "/home";
        QDir().mkpath(home);
        if (dataHomeExists) {
            QDir().mkpath(home + "/.local/share");
            // Rights are set explicitly because those from mkpath depend on the umask. 0x7755
            // leaves group and others read and execute, which the last check expects to find
            // untouched in this row; in the other row .local must have none of them.
            QFile::setPermissions(home + "/.local", QFileDevice::Permissions(0x7755));
        }
        const QByteArray oldAppData = qgetenv("APPDATA");
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        const QByteArray oldHome = qgetenv("HOME");
        // Both variables would take precedence over HOME, so they are removed to let HOME decide.
        qunsetenv("APPDATA");
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(home));
        const QString dir = StoragePaths::storageDir();
        qputenv("HOME", oldHome);
        // qgetenv returns a null array for a variable that was not set. This one is already unset
        // by now, so null needs no action.
        if (!oldXdg.isNull())
            qputenv("XDG_DATA_HOME", oldXdg);
        if (!oldAppData.isNull())
            qputenv("APPDATA", oldAppData);

        // The checks come after the environment is put back: a failing QCOMPARE or QVERIFY returns
        // at once and would skip those lines.
        QCOMPARE(dir, home + "/.local/share/TarvoCounselor");
        QVERIFY(QFileInfo(dir).isDir());
        QVERIFY(!(QFile::permissions(dir) & kOthers));
        // Folders made here are the owner's alone; one that existed keeps its rights.
        QCOMPARE(bool(QFile::permissions(home + "/.local") & kOthers), dataHomeExists);
    }

    // The token key's folder follows the data folder's rules; "@" stands for a fresh temporary folder.
    void configFolderRule_data()
    {
        QTest::addColumn<QString>("xdgConfigHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("accountHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("XDG config home set") << "@/xdg" << "@/home" << "@/acct" << "@/xdg/TarvoCounselor";
        QTest::newRow("home") << "" << "@/home" << "@/acct" << "@/home/.config/TarvoCounselor";
        QTest::newRow("relative XDG config home is ignored") << "cfg" << "@/home" << "@/acct"
                                                             << "@/home/.config/TarvoCounselor";
        QTest::newRow("no HOME: the account's home") << "" << "" << "@/acct" << "@/acct/.config/TarvoCounselor";
        QTest::newRow("relative HOME: the account's home") << "" << "." << "@/acct" << "@/acct/.config/TarvoCounselor";
        QTest::newRow("no home at all: the temporary folder") << "" << "" << "" << "<temp>/TarvoCounselor";
    }
    void configFolderRule()
    {
        QFETCH(QString, xdgConfigHome);
        QFETCH(QString, home);
        QFETCH(QString, accountHome);
        QFETCH(QString, expected);
        // "<temp>" becomes the system's temporary folder, which differs from the test's own folder
        // behind "@".
        auto at = [this](QString v) {
            return v.replace(QLatin1Char('@'), tmp->path()).replace(QStringLiteral("<temp>"), QDir::tempPath());
        };
        const QHash<QString, QString> env = {{"XDG_CONFIG_HOME", at(xdgConfigHome)}, {"HOME", at(home)}};
        const StoragePaths::EnvLookup lookup = [&](const char* name) { return env.value(QLatin1String(name)); };
        const QString dir = StoragePaths::configDirPath(lookup, at(accountHome));
        QCOMPARE(dir, at(expected));
        QVERIFY(QDir::isAbsolutePath(dir));
    }

    // The folder of the token key, through the process environment: a relative XDG_CONFIG_HOME is ignored
    // as for the data folder, so the key never lands under the working folder.
    void configDirIgnoresARelativeConfigHome()
    {
        const QString home = tmp->path() + "/home";
        QDir().mkpath(home);
        const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldCwd = QDir::currentPath();
        // A relative "config" would resolve against the working folder. Moving that to the
        // temporary folder means a wrongly made one would appear at <tmp>/config, where the last
        // check looks.
        QDir::setCurrent(tmp->path());
        qputenv("XDG_CONFIG_HOME", "config");
        qputenv("HOME", QFile::encodeName(home));
        const QString dir = StoragePaths::configDir();
        qputenv("HOME", oldHome);
        // The test set this variable itself, so if it was absent before it has to be removed
        // again, not left alone.
        if (oldXdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldXdg);
        // Leave the temporary folder before it is deleted, so that later tests do not run in a
        // working folder that is gone.
        QDir::setCurrent(oldCwd);

        QCOMPARE(dir, home + "/.config/TarvoCounselor");
        QVERIFY(QFileInfo(dir).isDir());
        QVERIFY(!(QFile::permissions(dir) & kOthers));
        QVERIFY(!QFileInfo::exists(tmp->path() + "/config"));
    }

    void ensurePrivateDirNarrowsAWideFolder()
    {
        const QString dir = tmp->path() + "/TarvoCounselor";
        QDir().mkpath(dir);
        // Opens the folder to everybody first, so the private rights seen below must come from
        // ensurePrivateDir and not from the umask.
        QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
        QVERIFY(StoragePaths::ensurePrivateDir(dir));
        // On Unix Qt reports the current user's rights beside the owner's, so the User bits are
        // masked out. The exact comparison then fails on any group or other bit: 0x7777 has to
        // come down to 0x7000.
        QCOMPARE(QFile::permissions(dir) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A file where the folder should be: no folder, and it says so.
        writeFile(tmp->path() + "/plain");
        QVERIFY(!StoragePaths::ensurePrivateDir(tmp->path() + "/plain"));
        // Here the plain file is the parent, so the folder below it cannot be created at all.
        QVERIFY(!StoragePaths::ensurePrivateDir(tmp->path() + "/plain/TarvoCounselor"));
    }

private:
    // Placed under "private:" and not among the slots, so QtTest does not run it as a test. The
    // file is created empty and closed when f goes out of scope. A failed QVERIFY marks the test
    // as failed but returns only from this helper.
    static void writeFile(const QString& path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
};

QTEST_GUILESS_MAIN(TestStoragePaths)
#include "test_storage_paths.moc"
