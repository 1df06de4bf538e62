// The reports tab with the large data set: a keystroke in an editor field (model + repaint of the sheet), a
// switch of document type, a switch between editor and preview, "Unduh Dokumen PDF" from click to file
// written, and the page-overflow check that runs after a pause in typing.
// Release build (make bench); runs on the offscreen platform.
#include "bench_util.h"
#include "large_dataset.h"
#include "services/sync/api_service.h"
#include "services/documents/letter_templates.h"
#include "tarvo_counselor_app.h"
#include "platform/file_opener.h"
#include "platform/token_protector.h"
#include "views/reports/reports_sheet.h"
#include "views/reports/ribbon_reports_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using bench::median;
using bench::ms;
using bench::report;

namespace {

// The empty check matters because max_element on an empty range returns end(), which must not be
// dereferenced.
double worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Sends the press and release straight to the field with sendEvent, which returns only after the
// event has been handled. The cost of the edit therefore falls inside the caller's timed span. The
// key code stays Key_A for every character, and only the event text carries the character that was
// asked for.
void typeKey(QWidget* field, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, because Qt picks its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
    qunsetenv("USERPROFILE");
    // HOME and the config directory both point into the temporary directory, so the exported PDFs
    // land where the PDF step below looks for them and are removed together with tmp.
    qputenv("HOME", QFile::encodeName(tmp.path() + "/profile"));
    QDir().mkpath(tmp.path() + "/profile/Documents");
    TokenProtector::setKeyringEnabled(false);
    FileOpener::setHandlerForTests([](FileOpener::Action, const QString&) {}); // no viewer is started
    // The database has to be on disk before OfflineStore opens the same directory.
    const QString dir = tmp.path() + "/TarvoCounselor";
    if (!LargeDataset::writeDatabase(dir, false))
        return 1;
    TarvoCounselorApp::applyTheme();
    OfflineStore store(dir);
    ApiService api(store);
    // Runs the event loop until the stored data is restored, so the view is built on the full data
    // set and the build figure does not measure an empty one.
    QCoro::waitFor(api.whenRestored());

    QWidget window;
    window.resize(1280, 560); // the work area under the ribbon
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Covers the constructor, the layout, show() and the first grab(), which forces the painting
    // to happen before the timer is read.
    QElapsedTimer build;
    build.start();
    auto* view = new RibbonReportsView(api, &window);
    layout->addWidget(view);
    window.show();
    (void)window.grab();
    std::printf("%-58s %8.2f ms\n", "build and paint the reports view (2,000 students)", ms(build));

    // Keystrokes into the opening paragraph of the summons in the editor.
    view->state().setEditorMode(true);
    QApplication::processEvents();
    TemplateFieldEdit* field = view->sheet()->field(RibbonReportsViewState::Pembuka);
    field->setFocus();
    std::vector<double> keys;
    // The letters cycle through the alphabet: i = 0 types 'a', i = 25 types 'z' and i = 26 types
    // 'a' again. The text is not cleared between keys, so the 300 samples are taken on a field
    // that keeps its earlier input.
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer t;
        t.start();
        typeKey(field, QChar(u'a' + i % 26));
        // repaint() paints at once, where update() would only queue the painting and leave it out
        // of the sample.
        view->sheet()->repaint();
        keys.push_back(ms(t));
    }
    report("keystroke in an editor field (model + sheet repaint), median", median(keys), 16);
    report("keystroke in an editor field, worst", worst(keys), 33);

    // Both lists are read from one timer per turn: rebuilds before the repaint, types after it. A
    // types sample therefore contains its rebuilds sample.
    std::vector<double> types, rebuilds;
    const auto& catalogue = LetterTemplates::templateTitles();
    for (int i = 0; i < 35; ++i) {
        QElapsedTimer t;
        t.start();
        // The modulo wraps around the catalogue, so 35 turns work whatever its length, as long as
        // it is not empty.
        view->setTemplate(catalogue[size_t(i) % catalogue.size()].first);
        rebuilds.push_back(ms(t));
        view->repaint();
        types.push_back(ms(t));
    }
    std::printf("%-58s %8.2f ms\n", "  of which load + rebuild of the sheet, median", median(rebuilds));
    report("switch document type (load + repaint), median", median(types), 50);
    report("switch document type, worst", worst(types), 50);

    auto* preview = view->findChild<QPushButton*>("modePreview");
    auto* editor = view->findChild<QPushButton*>("modeEditor");
    std::vector<double> modes;
    // Even turns click the preview button and odd turns the editor button, so two turns in a row
    // never ask for the same mode. The last turn, i = 29, ends on the editor.
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        (i % 2 ? editor : preview)->click();
        view->repaint();
        modes.push_back(ms(t));
    }
    report("switch editor / preview (incl. repaint), median", median(modes), 50);

    // The document type switches above end on whichever type the loop reached, so the summons is
    // chosen again to match the file name expected below.
    view->setTemplate("surat_panggilan");
    auto* pdfButton = view->findChild<QPushButton*>("exportPdfButton");
    // Must equal the path the export writes, including the student name taken from the view state.
    // If the two differ, the existence check fails and the bench exits with 1.
    const QString pdfFile = tmp.path() + "/profile/Documents/TarvoCounselor/Surat Panggilan Orang Tua _ Wali (SP)_" +
                            view->state()._getParsedStudentData().name + ".pdf";
    std::vector<double> pdfs;
    for (int i = 0; i < 20; ++i) {
        // Removes the file of the previous turn. Without this, the existence check would succeed
        // from the second turn on even if nothing was written.
        QFile::remove(pdfFile);
        QElapsedTimer t;
        t.start();
        pdfButton->click();
        // Checked directly after click() with no event loop in between, so the export has to
        // finish inside the click handler to count as written.
        const bool written = QFile::exists(pdfFile);
        pdfs.push_back(ms(t));
        if (!written) {
            std::fprintf(stderr, "the PDF was not written: %s\n", qPrintable(pdfFile));
            return 1;
        }
    }
    report("\"Unduh Dokumen PDF\" click to file written, median", median(pdfs), 150);
    report("\"Unduh Dokumen PDF\" click to file written, worst", worst(pdfs), 150);

    std::vector<double> checks;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        // Calls the check directly, so the pause in typing that normally precedes it is not part
        // of the sample.
        view->checkOverflowNow();
        checks.push_back(ms(t));
    }
    std::printf("%-58s %8.2f ms   (after 200 ms without typing)\n", "page-overflow check, median", median(checks));
    return 0;
}
