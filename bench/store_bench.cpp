// Local store figures with the large data set; run in a Release build (make bench).
#include "bench_util.h"
#include "large_dataset.h"
#include "models/counseling_case_model.h"
#include "services/documents/export_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>


using bench::median;
using bench::ms;
using bench::report;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/TarvoCounselor";
    {
        OfflineStore writer(dir);
        QCoro::waitFor(writer.clearAllLocalData(true));
        const std::string text = json::dump(LargeDataset::database());
        QFile f(dir + "/local_database.json");
        f.open(QIODevice::WriteOnly);
        f.write(text.data(), qint64(text.size()));
        std::printf("large database file: %.2f MB\n", double(text.size()) / 1e6);
        if (argc > 2 && QByteArray(argv[1]) == "--write-db") {
            // Keeps a copy of the large database for other tools (profilers, the program itself).
            QFile out(QString::fromLocal8Bit(argv[2]));
            if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()))
                return 1;
            return 0;
        }
    }
    const int runs = 15;

    std::vector<double> loads;
    for (int i = 0; i < runs; ++i) {
        OfflineStore store(dir);
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(store.init());
        loads.push_back(ms(t));
    }
    report("init (load local_database.json)", median(loads), 40);

    OfflineStore store(dir);
    QCoro::waitFor(store.init());
    std::vector<double> uiChange, wholeChange;
    for (int i = 0; i < runs; ++i) {
        Json point = {{"student_id", 5 + i}, {"type", "violation"}, {"points", 10}};
        QElapsedTimer t;
        t.start();
        auto task = store.addLocalPoint(point); // runs on this thread until the file write is handed off
        uiChange.push_back(ms(t));
        QCoro::waitFor(std::move(task));
        wholeChange.push_back(ms(t));
    }
    report("one local change: UI-thread time (change + serialise)", median(uiChange), 15);
    std::printf("%-58s %8.2f ms\n", "one local change end to end (incl. atomic replace)", median(wholeChange));

    std::vector<double> uiPull, wholePull;
    for (int i = 0; i < runs; ++i) {
        PulledData pulled = LargeDataset::pull(unsigned(i));
        QElapsedTimer t;
        t.start();
        auto task = store.savePulledData(std::move(pulled));
        uiPull.push_back(ms(t));
        QCoro::waitFor(std::move(task));
        wholePull.push_back(ms(t));
    }
    report("savePulledData of a full pull: UI-thread time", median(uiPull), 60);
    report("savePulledData of a full pull end to end", median(wholePull), 60);

    // The copy kept before a pull or a wipe: a hard link to the file on disk (or a copy), then pruning to
    // the newest 20. The worst case is a forced copy with 20 copies already there.
    std::vector<double> copies, spaced;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer t;
        t.start();
        const QString made = store.backups().snapshot(true);
        copies.push_back(ms(t));
        if (made.isEmpty())
            return 1;
    }
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        store.backups().snapshot(false); // within ten minutes: only the check
        spaced.push_back(ms(t));
    }
    report("backup copy before a pull or a wipe (UI thread)", median(copies), 5);
    report("backup copy, worst of 40", *std::max_element(copies.begin(), copies.end()), 5);
    report("backup check when the newest copy is recent", median(spaced), 5);
    {
        QElapsedTimer t;
        t.start();
        const auto info = LocalBackups::describe(store.backups().list().front().path);
        std::printf("%-58s %8.2f ms   (%d cases, %d students; read off the UI thread)\n",
                    "reading one copy's details for the settings list", ms(t), info.cases, info.students);
    }

    // The case CSV of all stored cases (1,000), written to memory.
    std::vector<double> csvs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        std::vector<CounselingCaseModel> cases;
        for (const auto& record : store.cases())
            cases.push_back(CounselingCaseModel::fromJson(record));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const auto result = ExportService::writeCasesCsv(buffer, cases);
        csvs.push_back(ms(t));
        if (!result.ok())
            return 1;
    }
    report("CSV of 1,000 cases (read + write)", median(csvs), 50);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-58s %8.1f MB   (bar   200 MB)\n", "peak resident memory", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
