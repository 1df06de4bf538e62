/*
 * Tests the export and print services against a real file system in a temporary folder. Test
 * documents and case records are built in memory, handed to the PDF, CSV or print entry points,
 * and the resulting files are read back byte by byte or through external PDF tools. Requests to
 * open a file or folder are caught by a handler and kept in a list, so a test can compare both
 * their content and their order. Environment variables, working folder, clock and handlers are
 * process-wide state: init() sets them before each data row and cleanup() puts back the folder,
 * handlers and clock, so a test may change them freely.
 */
#include "services/sync/api_service.h"
#include "services/documents/export_service.h"
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "utils/clock.h"
#include "platform/file_opener.h"
#include "platform/token_protector.h"
#include "widgets/print_dialog_runner.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <unistd.h>

using namespace ExportService;

namespace {

// One request caught from FileOpener. The defaulted equality lets QCOMPARE match whole lists, so a
// missing, extra or reordered request fails the test.
struct Opened {
    FileOpener::Action action;
    QString path;
    bool operator==(const Opened&) const = default;
};

// Accepts `room` bytes, then refuses every write, as a full disk does.
class FailingDevice : public QIODevice {
public:
    // The device opens itself because QIODevice refuses writes on a device that is not open, and
    // then writeData() would not be reached.
    explicit FailingDevice(qint64 room) : _room(room) { open(QIODevice::WriteOnly); }
    QByteArray accepted;

protected:
    // Reading is not supported; QIODevice requires the override, and -1 is its error value.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        // The part that still fits. With room 40 and a first write of 100 bytes, n is 40 and a
        // short write is reported; on the next write n is 0 and the device refuses.
        const qint64 n = std::min(len, _room - qint64(accepted.size()));
        if (n <= 0) {
            // This text is what csvDeviceFailures() expects to find unchanged in the result's
            // error.
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        accepted.append(data, n);
        return n;
    }

private:
    qint64 _room;
};

// Smallest printable document: one 14-point paragraph with margins of 40 on each side. The text
// doubles as the title, and the orientation can be varied to check that printing follows it.
doc::Document sampleDocument(const QString& text,
                             QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    doc::Document d;
    d.title = text;
    d.page.orientation = orientation;
    d.page.margins = QMarginsF(40, 40, 40, 40);
    doc::TextStyle style;
    style.size = 14;
    d.body.push_back(doc::text(text, style));
    return d;
}

// Builds the models through fromJson(), the same conversion that supplies default values, so a
// test row can leave out fields and see what the export makes of them. The input must be a JSON
// array of records.
std::vector<CounselingCaseModel> casesFrom(const QString& jsonList)
{
    std::vector<CounselingCaseModel> out;
    for (const Json& record : json::parse(jsonList.toStdString()))
        out.push_back(CounselingCaseModel::fromJson(record));
    return out;
}

// The three leading bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
// the encoding. The nine column titles are written without quotes, unlike the text fields in the
// lines below them.
const QByteArray kCsvHead =
    "\xEF\xBB\xBF"
    "ID Kasus,Tanggal,Nama Siswa,Kelas,Kategori,Judul Permasalahan,Status,Guru BK,Jumlah Sesi\n";

// Runs an external program and returns its standard output. The arguments go to the process
// directly, without a shell, so paths need no quoting.
QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A program that cannot be started, runs longer than 20 seconds or exits with an error gives
    // an empty string, so callers must treat empty output as failure.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT

public slots:
    // Receives what the desktop would have been asked to open.
    void recordUrl(const QUrl& url) { desktopUrls.append(url); }

private:
    // Filled by recordUrl() while desktopGetsFileUrls() has it registered as URL handler; other
    // tests do not touch it.
    QList<QUrl> desktopUrls;

    // Replaced in init() and deleted in cleanup(), so no row sees files left by another. t() must
    // not be called outside that span.
    std::unique_ptr<QTemporaryDir> tmp;
    // Requests caught by the handler that init() installs, oldest first. A test with two exports
    // has to clear it in between if it compares the list again.
    QList<Opened> opened;
    // exportDirectory() moves the working folder into the temporary one; this is the way back.
    QString originalCwd;

    QString t(const QString& relative) const { return tmp->path() + "/" + relative; }
    // A profile folder with a Documents folder in it, set as USERPROFILE.
    QString profileWithDocuments()
    {
        // Makes Documents but not the export folder inside it. The returned path is where the
        // export folder is expected, so a test that needs it beforehand has to create it.
        QDir().mkpath(t("profile/Documents"));
        qputenv("USERPROFILE", QFile::encodeName(t("profile")));
        return t("profile/Documents/TarvoCounselor");
    }

private slots:
    void initTestCase()
    {
        // The keyring and the user's standard folders belong to the machine the tests run on; both
        // are switched away once, before the first test.
        TokenProtector::setKeyringEnabled(false);
        QStandardPaths::setTestModeEnabled(true);
        originalCwd = QDir::currentPath();
    }
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        qunsetenv("USERPROFILE");
        // HOME names a folder that is not created and USERPROFILE is unset, so a test that forgets
        // to set up a profile gets an export error instead of writing into the real Documents
        // folder.
        qputenv("HOME", QFile::encodeName(t("home-without-documents")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(t("config")));
        opened.clear();
        // With this handler in place no viewer or file manager starts during a test; the request
        // is noted instead.
        FileOpener::setHandlerForTests([this](FileOpener::Action a, const QString& p) {
            opened.append({a, p});
        });
        // File names of the case export carry the date, so the clock has to stand still: this day
        // gives Rekap_Kasus_BK_2025-05-07.csv.
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(9, 0)));
    }
    void cleanup()
    {
        // Leave the temporary folder before tmp.reset() deletes it; otherwise the process would be
        // left in a working folder that no longer exists.
        QDir::setCurrent(originalCwd);
        // An empty handler takes the recording one out again. That one captures this, so it must
        // not outlive the test object.
        FileOpener::setHandlerForTests({});
        PrintDialogRunner::setDialogStepForTests({});
        Clock::reset();
        tmp.reset();
    }

    // --- export folder ---

    void exportDirectory_data()
    {
        QTest::addColumn<QString>("userProfile"); // "-" leaves it unset
        QTest::addColumn<QString>("home");        // "-" leaves it unset
        QTest::addColumn<QStringList>("dirs");    // made beforehand, relative to the temporary folder
        QTest::addColumn<QStringList>("files");   // made beforehand
        QTest::addColumn<QString>("expected");    // "" for a failure; $T stands for the temporary folder
        // Both Documents folders exist here, so the result shows which variable takes precedence
        // and not merely which folder was found.
        QTest::newRow("USERPROFILE wins") << "u"
                                          << "h" << QStringList{"u/Documents", "h/Documents"} << QStringList{}
                                          << "$T/u/Documents/TarvoCounselor";
        QTest::newRow("HOME without USERPROFILE")
            << "-"
            << "h" << QStringList{"h/Documents"} << QStringList{} << "$T/h/Documents/TarvoCounselor";
        // With neither variable set the path is relative to the working folder, which the test
        // moves into the temporary folder first.
        QTest::newRow("neither: current folder")
            << "-"
            << "-" << QStringList{"Documents"} << QStringList{} << "./Documents/TarvoCounselor";
        QTest::newRow("already there") << "u"
                                       << "-" << QStringList{"u/Documents/TarvoCounselor"} << QStringList{}
                                       << "$T/u/Documents/TarvoCounselor";
        // A missing Documents folder is a failure: the export may create its own subfolder but not
        // the parent.
        QTest::newRow("no Documents folder") << "u"
                                             << "-" << QStringList{"u"} << QStringList{} << "";
        QTest::newRow("profile missing") << "u"
                                         << "-" << QStringList{} << QStringList{} << "";
        // An ordinary file named Documents must not pass for the folder, so existence alone is not
        // enough.
        QTest::newRow("Documents is a file") << "u"
                                             << "-" << QStringList{"u"} << QStringList{"u/Documents"} << "";
        QTest::newRow("TarvoCounselor is a file")
            << "u"
            << "-" << QStringList{"u/Documents"} << QStringList{"u/Documents/TarvoCounselor"} << "";
    }
    void exportDirectory()
    {
        QFETCH(QString, userProfile);
        QFETCH(QString, home);
        QFETCH(QStringList, dirs);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        // Folders come before files because the files are placed inside them, as
        // u/Documents/TarvoCounselor is in the last row.
        for (const QString& d : dirs)
            QVERIFY(QDir().mkpath(t(d)));
        for (const QString& f : files)
            QVERIFY(writeBytes(t(f), "x"));
        if (userProfile == "-")
            qunsetenv("USERPROFILE");
        else
            qputenv("USERPROFILE", QFile::encodeName(t(userProfile)));
        if (home == "-")
            qunsetenv("HOME");
        else
            qputenv("HOME", QFile::encodeName(t(home)));
        // Needed by the row without either variable, whose expected path starts with "./";
        // elsewhere the paths are absolute and the working folder makes no difference.
        QDir::setCurrent(tmp->path());

        const Result r = getExportDirectory();
        if (expected.isEmpty()) {
            QVERIFY(!r.ok());
            QVERIFY(r.path.isEmpty());
            // In two of the failing situations Documents is absent or is a file, so the first half
            // holds; where a file occupies the export folder's name, that file must still be
            // there, which is the second half.
            QVERIFY(!QFileInfo(t(userProfile + "/Documents")).isDir() ||
                    QFileInfo(t(userProfile + "/Documents/TarvoCounselor")).isFile()); // nothing made up
        } else {
            QVERIFY2(r.ok(), qPrintable(r.error));
            // The temporary folder's name differs on each run, so the table writes $T and it is
            // filled in here. The "./Documents" row has no $T and is compared as it stands.
            QCOMPARE(r.path, QString(expected).replace("$T", tmp->path()));
            QVERIFY(QFileInfo(r.path).isDir());
        }
    }

    // Without the seam, requests go to the desktop as file URLs: a name full of shell characters stays one
    // path and no command line is built from it.
    void desktopGetsFileUrls()
    {
        // Removes the recorder from init(), so the requests take the route through
        // QDesktopServices.
        FileOpener::setHandlerForTests({});
        desktopUrls.clear();
        // Qt calls the handler by slot name with the URL as argument, so recordUrl has to remain a
        // slot taking one QUrl.
        QDesktopServices::setUrlHandler("file", this, "recordUrl");
        const QString folder = t("Documents/TarvoCounselor");
        // The file is never created: the test is about how the path is passed on, not about
        // opening it.
        const QString file = folder + "/Surat & \"x\"; $(reboot) `id` 'a'|b.pdf";
        FileOpener::openFile(file);
        FileOpener::showInFolder(file);
        FileOpener::openFolder(folder);
        // Done before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave the handler registered for later tests.
        QDesktopServices::unsetUrlHandler("file");
        // Showing a file in its folder reaches the desktop as the folder's own URL, hence the same
        // URL twice after the file's.
        QCOMPARE(desktopUrls, (QList<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder),
                                           QUrl::fromLocalFile(folder)}));
        QCOMPARE(desktopUrls.first().toLocalFile(), file);
    }

    // --- PDF ---

    void sanitizeFileBaseName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("summons title") << "Surat Panggilan Orang Tua / Wali (SP)_Dara Ayu Kirana"
                                       << "Surat Panggilan Orang Tua _ Wali (SP)_Dara Ayu Kirana";
        // Nine characters are replaced, each by one underscore, so the ten letters stay apart and
        // the length does not change.
        QTest::newRow("every forbidden character") << "a\\b/c:d*e?f\"g<h>i|j"
                                                   << "a_b_c_d_e_f_g_h_i_j";
        QTest::newRow("spaces, parentheses and & stay")
            << "Surat Pernyataan & Kontrak Perilaku Siswa_Budi (9C)"
            << "Surat Pernyataan & Kontrak Perilaku Siswa_Budi (9C)";
        // Dots stay and slashes do not: without a separator the result is one file name that
        // cannot lead to another folder.
        QTest::newRow("path climbing") << "../../etc/passwd"
                                       << ".._.._etc_passwd";
    }
    void sanitizeFileBaseName()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(ExportService::sanitizeFileBaseName(base), expected);
    }

    void savePdfWritesReplacesAndOpens()
    {
        const QString folder = profileWithDocuments();
        // The slash and the colon each become an underscore in the expected path, so the test also
        // shows that the PDF export applies the file name rule.
        const QString base = "Surat Panggilan Orang Tua / Wali (SP)_Dara: Ayu";
        const QString path = folder + "/Surat Panggilan Orang Tua _ Wali (SP)_Dara_ Ayu.pdf";

        // The export folder does not exist yet at this point, only Documents does; the save has to
        // create it.
        const Result first = saveDocumentPdfNative(sampleDocument("Pertama"), base);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(first.path, path);
        QCOMPARE(first.folder, folder);
        const QByteArray firstBytes = readBytes(path);
        QVERIFY(firstBytes.startsWith("%PDF-"));
        // The order is part of the check: the PDF is opened first and then shown in its folder.
        QCOMPARE(opened, (QList<Opened>{{FileOpener::Action::OpenFile, path},
                                        {FileOpener::Action::ShowInFolder, path}}));

        opened.clear();
        // Same base name, so the same path is written again; the different text makes it possible
        // to tell the two files apart.
        const Result second = saveDocumentPdfNative(sampleDocument("Kedua yang lebih panjang"), base);
        QVERIFY2(second.ok(), qPrintable(second.error));
        QCOMPARE(second.path, path);
        const QByteArray secondBytes = readBytes(path);
        QVERIFY(secondBytes.startsWith("%PDF-"));
        QVERIFY(secondBytes != firstBytes);
        // The end marker of a PDF shows that the replacement was written to its end and not cut
        // short.
        QVERIFY(secondBytes.contains("%%EOF"));
        // Hidden files are listed too, so a temporary file left beside the PDF would show up. One
        // name in the list also means that the second save did not pick a numbered name.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
        QCOMPARE(opened, (QList<Opened>{{FileOpener::Action::OpenFile, path},
                                        {FileOpener::Action::ShowInFolder, path}}));
    }

    void savePdfFailures_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no Documents folder") << "no-documents";
        QTest::newRow("document that cannot be laid out") << "bad-document";
        QTest::newRow("a folder where the file goes") << "folder-in-the-way";
        QTest::newRow("read-only export folder") << "read-only";
    }
    void savePdfFailures()
    {
        QFETCH(QString, situation);
        QString folder;
        if (situation == "no-documents") {
            QDir().mkpath(t("profile"));
            qputenv("USERPROFILE", QFile::encodeName(t("profile")));
        } else {
            folder = profileWithDocuments();
            // The export folder is made in advance so that an obstacle can be put into it or its
            // permissions changed.
            QVERIFY(QDir().mkpath(folder));
        }
        doc::Document d = sampleDocument("Isi");
        // A document carries its own error when building it failed; the save must hand that
        // message back instead of writing a page.
        if (situation == "bad-document")
            d.error = "Logo sekolah tidak dapat dibaca.";
        // The target name is taken by a folder, and the inner "isi" keeps it from being empty, so
        // it cannot simply be replaced by a file.
        if (situation == "folder-in-the-way")
            QVERIFY(QDir().mkpath(folder + "/Laporan.pdf/isi"));
        if (situation == "read-only" && !makeReadOnly(folder, true))
            QSKIP("cannot make a folder read-only here");

        const Result r = saveDocumentPdfNative(d, "Laporan");
        // Write permission comes back before the checks: a failing check leaves the function
        // early, and the temporary folder could then not be deleted.
        if (situation == "read-only")
            makeReadOnly(folder, false);
        QVERIFY(!r.ok());
        QVERIFY(r.path.isEmpty());
        QVERIFY(opened.isEmpty());
        if (situation == "bad-document")
            QCOMPARE(r.error, d.error);
        // The message has to name the folder that was looked for, so that the user can tell what
        // is missing.
        if (situation == "no-documents")
            QVERIFY2(r.error.contains(t("profile/Documents")), qPrintable(r.error));
        // Asks for a file rather than for existence, because in the folder-in-the-way row a folder
        // of that name is still there.
        QVERIFY(!QFileInfo(folder + "/Laporan.pdf").isFile());
        QVERIFY(pdfFailedNotice(r.error).startsWith("Gagal menyimpan file PDF: "));
    }

    // --- CSV ---

    void casesCsv_data()
    {
        QTest::addColumn<QString>("cases");
        QTest::addColumn<QByteArray>("lines"); // after the header
        QTest::newRow("no cases") << "[]" << QByteArray();
        // Numbers and a plain date stay bare while texts are quoted; a quote inside a text is
        // doubled and a line break stays inside its quotes. The first id does not fit into 32
        // bits, so a narrower integer type would show here.
        QTest::newRow("quotes, commas and non-ASCII")
            << R"([{"id":1712345678901,"case_date":"2025-05-07","student_name":"Budi, S.","student_class":"8A",)"
               R"("category":"Belajar","case_title":"Bilang \u0022malas\u0022 belajar","status":"open",)"
               R"("counselor_name":"Bu Rina","sessions_count":2},)"
               R"({"id":2,"case_date":"2025-05-08","student_name":"Ñoño Ayu","student_class":"9C","category":"Sosial",)"
               R"("case_title":"baris satu\nbaris dua","status":"selesai","counselor_name":"Pak Adi","sessions_count":0}])"
            << QByteArray("1712345678901,2025-05-07,\"Budi, S.\",\"8A\",\"Belajar\",\"Bilang \"\"malas\"\" "
                          "belajar\","
                          "\"open\",\"Bu Rina\",2\n"
                          "2,2025-05-08,\"\xC3\x91o\xC3\xB1o Ayu\",\"9C\",\"Sosial\",\"baris satu\nbaris "
                          "dua\",\"selesai\","
                          "\"Pak Adi\",0\n");
        // A text starting with @, +, -, =, a tab or a carriage return gets an apostrophe in front,
        // inside the quotes, so that a spreadsheet shows it as text instead of calculating it:
        // =A1+A9 becomes "'=A1+A9".
        QTest::newRow("formula-looking texts")
            << R"([{"id":3,"case_date":"2025-05-09","student_name":"@Dara","student_class":"+9A","category":"\tTab",)"
               R"("case_title":"=A1+A9","status":"-proses","counselor_name":"\rGuru","sessions_count":1}])"
            << QByteArray(
                   "3,2025-05-09,\"'@Dara\",\"'+9A\",\"'\tTab\",\"'=A1+A9\",\"'-proses\",\"'\rGuru\",1\n");
        // An id given as text is read as a number, and a missing one becomes 0. The second record
        // takes its name from the nested student object, its date from the first ten characters of
        // created_at and its session count, 3, from the length of the list; without a list the
        // count is 1.
        QTest::newRow("missing fields take the record defaults")
            << R"([{"id":"17"},{"student":{"name":"Rani"},"created_at":"2025-04-01T08:00:00","sessions":[{},{},{}]}])"
            << QByteArray(
                   "17,,\"Siswa\",\"-\",\"Pribadi\",\"Kasus Bimbingan\",\"open\",\"Guru BK\",1\n"
                   "0,2025-04-01,\"Rani\",\"-\",\"Pribadi\",\"Kasus Bimbingan\",\"open\",\"Guru BK\",3\n");
        // A date is quoted when leaving it bare would break the line or start a formula. "7 Mei,
        // 2025" gets quotes because of its comma; "=1+1" gets quotes and the apostrophe as well.
        QTest::newRow("stored dates that would break the line")
            << R"([{"id":4,"case_date":"7 Mei, 2025","student_class":"7A"},{"id":5,"case_date":"=1+1","student_class":"7A"},)"
               R"({"id":6,"case_date":"2025\n05","student_class":"7A"}])"
            << QByteArray(
                   "4,\"7 Mei, 2025\",\"Siswa\",\"7A\",\"Pribadi\",\"Kasus Bimbingan\",\"open\",\"Guru "
                   "BK\",1\n"
                   "5,\"'=1+1\",\"Siswa\",\"7A\",\"Pribadi\",\"Kasus Bimbingan\",\"open\",\"Guru BK\",1\n"
                   "6,\"2025\n05\",\"Siswa\",\"7A\",\"Pribadi\",\"Kasus Bimbingan\",\"open\",\"Guru "
                   "BK\",1\n");
    }
    void casesCsv()
    {
        QFETCH(QString, cases);
        QFETCH(QByteArray, lines);
        const std::vector<CounselingCaseModel> models = casesFrom(cases);
        // The text built in memory and the bytes written to a device are compared with the same
        // expectation, so the two routes cannot drift apart.
        QCOMPARE(ExportService::casesCsv(models), kCsvHead + lines);

        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        const Result r = writeCasesCsv(buffer, models);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // The count is that of cases, not of text lines: the row with a line break in a title has
        // two cases on three lines.
        QCOMPARE(r.count, int(models.size()));
        QCOMPARE(buffer.data(), kCsvHead + lines);
    }

    void csvDeviceFailures_data()
    {
        QTest::addColumn<int>("room"); // bytes a failing device accepts; -1: /dev/full; -2: a closed buffer
        QTest::newRow("refuses the first write") << 0;
        // Forty bytes are less than the header alone, so the device fills up before a case line is
        // complete.
        QTest::newRow("fails part way") << 40;
        QTest::newRow("/dev/full") << -1;
        QTest::newRow("device not open") << -2;
    }
    void csvDeviceFailures()
    {
        QFETCH(int, room);
        const auto cases = casesFrom(R"([{"id":1,"case_title":"A"},{"id":2,"case_title":"B"}])");
        Result r;
        if (room == -1) {
            QFile full("/dev/full");
            // Without buffering the full device answers the write itself; with buffering the error
            // could stay hidden until the file is flushed.
            if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                QSKIP("no /dev/full here");
            r = writeCasesCsv(full, cases);
        } else if (room == -2) {
            // The buffer is left unopened on purpose. A message is still required, as the shared
            // checks below ask for a non-empty error.
            QBuffer closed;
            r = writeCasesCsv(closed, cases);
        } else {
            FailingDevice device(room);
            r = writeCasesCsv(device, cases);
            // The writer must use up what the device accepts. FailingDevice sets its message on a
            // refused write, not on a short one, so finding the message proves that a write was
            // tried after the room ran out.
            QCOMPARE(device.accepted.size(), qsizetype(room));
            QCOMPARE(r.error, QString("No space left on device"));
        }
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
        // Even when part of the output got through, a failed export reports no cases as written.
        QCOMPARE(r.count, 0);
    }

    // The export reads the stored cases through the service, writes the dated file, replaces it on a later
    // export of the same day and opens the folder.
    void exportStoredCases()
    {
        const QString folder = profileWithDocuments();
        OfflineStore store(t("storage"));
        ApiService api(store);
        // The service restores its state asynchronously; the test waits for that to finish before
        // it stores cases and exports them.
        await(api.whenRestored());
        PulledData pulled;
        pulled.cases =
            json::parse(R"([{"id":7,"case_date":"2025-05-01","student_name":"Ani","student_class":"8B",)"
                        R"("category":"Sosial","case_title":"Konflik \u0022teman\u0022","status":"open",)"
                        R"("counselor_name":"Bu Rina","sessions_count":1},{"id":8}])");
        await(store.savePulledData(pulled));

        const QString path = folder + "/Rekap_Kasus_BK_2025-05-07.csv";
        const Result first = exportCasesCsv(api);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(first.path, path);
        QCOMPARE(first.count, 2);
        QCOMPARE(first.folder, folder);
        // The second record has nothing but an id: its date stays empty, which gives two commas in
        // a row, and the other columns show the model's defaults.
        QCOMPARE(
            readBytes(path),
            kCsvHead +
                "7,2025-05-01,\"Ani\",\"8B\",\"Sosial\",\"Konflik \"\"teman\"\"\",\"open\",\"Bu Rina\",1\n"
                "8,,\"Siswa\",\"-\",\"Pribadi\",\"Kasus Bimbingan\",\"open\",\"Guru BK\",1\n");
        // Unlike the PDF export, this one asks for the folder alone and does not open the file.
        QCOMPARE(opened, (QList<Opened>{{FileOpener::Action::OpenFolder, folder}}));
        QCOMPARE(csvExportedNotice(first.count, first.path),
                 "Ekspor Excel/CSV berhasil: 2 data kasus disimpan ke " + path);

        PulledData none;
        none.cases = Json::array(); // the pull emptied the cases
        await(store.savePulledData(none));
        // Still the same day, at its last minute, so the file name is the same and the first
        // export is replaced.
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(23, 59)));
        const Result second = exportCasesCsv(api);
        QVERIFY2(second.ok(), qPrintable(second.error));
        QCOMPARE(second.count, 0);
        // The shorter content must not leave the end of the earlier file behind; with no cases the
        // header is still written.
        QCOMPARE(readBytes(path), kCsvHead);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    }

    void exportCasesFailures_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no Documents folder") << "no-documents";
        QTest::newRow("a folder where the file goes") << "folder-in-the-way";
        QTest::newRow("read-only export folder") << "read-only";
    }
    void exportCasesFailures()
    {
        QFETCH(QString, situation);
        QString folder;
        if (situation == "no-documents") {
            QDir().mkpath(t("profile"));
            qputenv("USERPROFILE", QFile::encodeName(t("profile")));
        } else {
            folder = profileWithDocuments();
            QVERIFY(QDir().mkpath(folder));
        }
        if (situation == "folder-in-the-way")
            QVERIFY(QDir().mkpath(folder + "/Rekap_Kasus_BK_2025-05-07.csv/isi"));
        if (situation == "read-only" && !makeReadOnly(folder, true))
            QSKIP("cannot make a folder read-only here");

        // Takes the cases directly, without store or service, so a failure here can come from
        // nothing but the folder or the file.
        const Result r = exportCasesCsv(casesFrom(R"([{"id":1}])"));
        if (situation == "read-only")
            makeReadOnly(folder, false);
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
        QVERIFY(opened.isEmpty());
        // In the no-documents row folder is an empty string, and QDir would take that for the
        // working folder, so the listing is skipped there. Elsewhere the filter leaves out
        // folders, so the one placed in the way does not count.
        if (!folder.isEmpty())
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                     QStringList{}); // no temporary file left
        QVERIFY(csvFailedNotice(r.error).startsWith("Gagal mengekspor berkas Excel/CSV: "));
    }

    // --- printing ---

    void printToPdfPrinter_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("dialogPicksOtherPaper");
        QTest::newRow("portrait") << int(QPageLayout::Portrait) << false;
        QTest::newRow("landscape") << int(QPageLayout::Landscape) << false;
        // The document is A4 landscape, while the dialog step switches the printer to Letter
        // portrait; the printed page must still follow the document.
        QTest::newRow("dialog proposes Letter portrait") << int(QPageLayout::Landscape) << true;
    }
    void printToPdfPrinter()
    {
        QFETCH(int, orientation);
        QFETCH(bool, dialogPicksOtherPaper);
        const auto wanted = QPageLayout::Orientation(orientation);
        const QString out = t("printed.pdf");
        const QString jobName = "Surat Panggilan Orang Tua / Wali (SP) - Dara Ayu Kirana";
        QWidget context;

        QWidget* seenParent = nullptr;
        QString seenJob;
        QPageLayout::Orientation seenOrientation = QPageLayout::Portrait;
        // Takes the place of the print dialog. It notes how the printer was prepared before
        // changing anything, and then directs the output to a PDF file, as a user choosing a
        // printer would.
        PrintDialogRunner::setDialogStepForTests([&](QPrinter& printer, QWidget* parent) {
            seenParent = parent;
            seenJob = printer.docName();
            seenOrientation = printer.pageLayout().orientation();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            if (dialogPicksOtherPaper) {
                printer.setPageSize(QPageSize(QPageSize::Letter));
                printer.setPageOrientation(QPageLayout::Portrait);
            }
            // True stands for a confirmed dialog, so printing goes ahead.
            return true;
        });

        const PrintDialogRunner::Result r =
            PrintDialogRunner::printDocumentNative(&context, sampleDocument("Halo Cetak", wanted), jobName);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(r.printed);
        QCOMPARE(seenParent, &context);
        QCOMPARE(seenJob, jobName);
        QCOMPARE(seenOrientation, wanted); // the dialog opens on the document's own format

        // The printed file is examined with the Poppler command line tools. Where they are not
        // installed, tool() returns an empty string and the test fails instead of being skipped.
        const QString info = tool("pdfinfo", {out});
        QVERIFY2(!info.isEmpty(), "pdfinfo could not read the printed file");
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        // The PDF title is the job name and not the document's title. It contains parentheses and
        // has to be escaped to be matched literally.
        QVERIFY2(
            info.contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(jobName) + "\\n")),
            qPrintable(info));
        const auto size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        const double w = size.captured(1).toDouble(), h = size.captured(2).toDouble();
        // A4 in points at 72 to the inch: 210 mm / 25.4 * 72 = 595.28 and 297 mm gives 841.89.
        // Letter is 612 by 792, far outside the tolerance of one point, so a page taken over from
        // the dialog would be noticed.
        const QSizeF a4 = wanted == QPageLayout::Landscape ? QSizeF(841.89, 595.28) : QSizeF(595.28, 841.89);
        QVERIFY2(qAbs(w - a4.width()) < 1 && qAbs(h - a4.height()) < 1, qPrintable(info));
        // The "-" makes pdftotext write to standard output, where tool() can read it.
        QVERIFY(tool("pdftotext", {out, "-"}).contains("Halo Cetak"));
    }

    void printCancelledOrFailing()
    {
        QWidget context;
        int dialogs = 0;
        const QString out = t("never.pdf");
        PrintDialogRunner::setDialogStepForTests([&](QPrinter& printer, QWidget*) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            // The output file is already set when the dialog is closed, so a file appearing
            // afterwards would mean that the cancel was ignored.
            return false; // closed without printing
        });
        PrintDialogRunner::Result r =
            PrintDialogRunner::printDocumentNative(&context, sampleDocument("x"), "Job");
        // Cancelling is a normal outcome: no error, and printed stays false. Callers need both
        // values to tell it from a failure and from a finished print.
        QVERIFY(r.ok());
        QVERIFY(!r.printed);
        QCOMPARE(dialogs, 1);
        QVERIFY(!QFile::exists(out));

        doc::Document broken = sampleDocument("x");
        broken.error = "Gambar kop tidak dapat dibaca.";
        r = PrintDialogRunner::printDocumentNative(&context, broken, "Job");
        QVERIFY(!r.printed);
        QCOMPARE(r.error, broken.error);
        QCOMPARE(dialogs, 1); // nobody is asked to pick a printer for a page that cannot be drawn
        QCOMPARE(PrintDialogRunner::printFailedNotice(r.error),
                 QString("Gagal membuka dialog printer: Gambar kop tidak dapat dibaca."));

        // A printer that cannot be started is reported, not taken as printed.
        PrintDialogRunner::setDialogStepForTests([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            // The parent folders do not exist, so the PDF printer cannot open its output although
            // the dialog was confirmed.
            printer.setOutputFileName(t("no/such/folder/out.pdf"));
            return true;
        });
        r = PrintDialogRunner::printDocumentNative(&context, sampleDocument("x"), "Job");
        QVERIFY(!r.printed);
        QVERIFY(!r.error.isEmpty());
    }
    // The system dialog's "print to file" proposes a file that can be written: the job name made safe for a
    // file name, in the program's export folder.
    void printToFileProposesAWritableFile_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("file");
        QTest::newRow("slash in the title") << "Surat Panggilan Orang Tua / Wali (SP) - Dara Ayu"
                                            << "Surat Panggilan Orang Tua _ Wali (SP) - Dara Ayu.pdf";
        // The dot in the name must not be taken for the start of a file extension; the part after
        // it has to survive in front of ".pdf".
        QTest::newRow("dot in the name") << "Buku Induk Kasus Bimbingan Konseling - M. Rizki"
                                         << "Buku Induk Kasus Bimbingan Konseling - M. Rizki.pdf";
    }
    void printToFileProposesAWritableFile()
    {
        QFETCH(QString, job);
        QFETCH(QString, file);
        // init() has unset USERPROFILE, so HOME decides where the export folder lies. The folder
        // is made beforehand, and no dialog step is installed, so the real print dialog opens.
        qputenv("HOME", QFile::encodeName(t("home")));
        QVERIFY(QDir().mkpath(t("home/Documents/TarvoCounselor")));
        QWidget context;
        QString proposed;
        bool seen = false;
        // The print call blocks in the dialog's own event loop. A timer still fires in there,
        // which is how the test gets to look at the dialog and close it.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            // Looks up the input field by the object name it has inside Qt's own dialog. If there
            // is none, proposed stays empty and the last comparison fails.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
                proposed = name->text();
            // Without this the modal dialog would stay open and the print call would not return.
            dialog->reject();
        });
        poll.start(20);
        const PrintDialogRunner::Result r =
            PrintDialogRunner::printDocumentNative(&context, sampleDocument("x"), job);
        poll.stop();
        // Checked separately, because a print call that returned without opening a dialog could
        // otherwise look like a cancelled one.
        QVERIFY(seen);
        QVERIFY(r.ok());
        QVERIFY(!r.printed);
        QCOMPARE(proposed, t("home/Documents/TarvoCounselor/") + file);
    }
};

// Creates a QApplication, which the widgets and print dialogs need. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestExport)
#include "test_export.moc"
