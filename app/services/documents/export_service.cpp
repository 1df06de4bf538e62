#include "export_service.h"

#include "services/sync/api_service.h"
#include "counselor_print_service.h"
#include "utils/atomic_file.h"
#include "utils/clock.h"
#include "platform/file_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace ExportService {

namespace {

// A spreadsheet reads a cell that starts with one of these as a formula (or as the start of one).
bool startsLikeFormula(const QString& text)
{
    // A lone "-" is the program's own placeholder for a missing value and cannot be a formula.
    if (text.isEmpty() || text == QLatin1String("-"))
        return false;
    const QChar c = text.front();
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
           c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

Result failure(const QString& error)
{
    Result r;
    r.error = error;
    return r;
}

Result success(const QString& path, const QString& folder, int count = 0)
{
    Result r;
    r.path = path;
    r.folder = folder;
    r.count = count;
    return r;
}

} // namespace

// A quoted CSV field: inner quotes doubled, a formula-like start neutralised by an apostrophe.
QString csvTextField(const QString& value)
{
    QString text = value;
    if (startsLikeFormula(text))
        text.prepend(QLatin1Char('\''));
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The date is written as stored and unquoted; a stored value that would break the line into other fields
// or be read as a formula is written as a quoted field instead.
QString csvDateField(const QString& text)
{
    const bool plain = !startsLikeFormula(text) && !text.contains(QLatin1Char(',')) &&
                       !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
                       !text.contains(QLatin1Char('\r'));
    return plain ? text : csvTextField(text);
}

QByteArray csvDocument(const QString& header, const QStringList& lines)
{
    QString text = header + QLatin1Char('\n');
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

namespace {

QString caseLine(const CounselingCaseModel& c)
{
    const QString sep = QStringLiteral(",");
    return QString::number(c.id) + sep + csvDateField(c.caseDate) + sep + csvTextField(c.studentName) + sep +
           csvTextField(c.studentClass) + sep + csvTextField(c.category) + sep + csvTextField(c.caseTitle) +
           sep + csvTextField(c.status) + sep + csvTextField(c.counselorName) + sep +
           QString::number(c.sessionsCount);
}

} // namespace

Result getExportDirectory()
{
    QString base = QStringLiteral(".");
    if (qEnvironmentVariableIsSet("USERPROFILE"))
        base = qEnvironmentVariable("USERPROFILE");
    else if (qEnvironmentVariableIsSet("HOME"))
        base = qEnvironmentVariable("HOME");
    const QString documents = base + QStringLiteral("/Documents");
    const QString folder = documents + QStringLiteral("/TarvoCounselor");

    const QFileInfo existing(folder);
    if (existing.isDir())
        return success(folder, folder);
    if (existing.exists())
        return failure(QStringLiteral("%1 ada, tetapi bukan folder").arg(folder));
    if (!QFileInfo(documents).isDir())
        return failure(QStringLiteral("folder %1 tidak ditemukan").arg(documents));
    // Only the last level: the user's Documents folder is never made up.
    if (!QDir(documents).mkdir(QStringLiteral("TarvoCounselor")) && !QFileInfo(folder).isDir())
        return failure(QStringLiteral("folder %1 tidak dapat dibuat").arg(folder));
    return success(folder, folder);
}

QString sanitizeFileBaseName(const QString& baseName)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString out = baseName;
    for (QChar& c : out)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    return out;
}

Result saveDocumentPdfNative(const doc::Document& document, const QString& baseName)
{
    const Result folder = getExportDirectory();
    if (!folder.ok())
        return folder;
    const QString path =
        folder.path + QLatin1Char('/') + sanitizeFileBaseName(baseName) + QStringLiteral(".pdf");
    const doc::PdfResult pdf = CounselorPrintService::serializePdf(document);
    if (!pdf.ok())
        return failure(pdf.error);
    const AtomicFile::Result written = AtomicFile::write(path, pdf.bytes);
    if (!written.ok)
        return failure(written.error.isEmpty() ? QStringLiteral("file %1 tidak dapat ditulis").arg(path)
                                               : written.error);
    FileOpener::openFile(path);
    FileOpener::showInFolder(path);
    return success(path, folder.path);
}

QString casesCsvFileName()
{
    return QStringLiteral("Rekap_Kasus_BK_") + Clock::now().date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".csv");
}

QByteArray casesCsv(const std::vector<CounselingCaseModel>& cases)
{
    QStringList lines;
    lines.reserve(qsizetype(cases.size()));
    for (const CounselingCaseModel& c : cases)
        lines << caseLine(c);
    return csvDocument(QStringLiteral("ID Kasus,Tanggal,Nama Siswa,Kelas,Kategori,Judul Permasalahan,Status,"
                                      "Guru BK,Jumlah Sesi"),
                       lines);
}

Result writeCsv(QIODevice& device, const QByteArray& bytes, int count)
{
    // The device's own reason when it has one ("No space left on device"), else ours.
    auto reason = [&device](const char* fallback) {
        const QString e = device.errorString();
        return e.isEmpty() || e == QLatin1String("Unknown error") ? QString::fromUtf8(fallback) : e;
    };
    if (!device.isWritable())
        return failure(reason("berkas tidak terbuka untuk ditulis"));
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return failure(reason("berkas tidak dapat ditulis"));
        written += n;
    }
    return success({}, {}, count);
}

Result writeCasesCsv(QIODevice& device, const std::vector<CounselingCaseModel>& cases)
{
    return writeCsv(device, casesCsv(cases), int(cases.size()));
}

Result exportCsvFile(const QString& fileName, const QByteArray& bytes, int count)
{
    const Result folder = getExportDirectory();
    if (!folder.ok())
        return folder;
    const QString path = folder.path + QLatin1Char('/') + fileName;

    // The whole file or nothing: written beside the target, then renamed over it.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a short write (a full disk) is seen at the write and not hidden by the buffer.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(file.errorString());
    Result result = writeCsv(file, bytes, count);
    if (!result.ok()) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit())
        return failure(file.errorString());
    result.path = path;
    result.folder = folder.path;
    FileOpener::openFolder(folder.path);
    return result;
}

Result exportCasesCsv(const std::vector<CounselingCaseModel>& cases)
{
    return exportCsvFile(casesCsvFileName(), casesCsv(cases), int(cases.size()));
}

Result exportCasesCsv(const ApiService& service)
{
    return exportCasesCsv(service.getCases());
}

QString pdfSavedNotice(const QString& filePath)
{
    return QStringLiteral("Dokumen PDF berhasil disimpan: ") + filePath;
}
QString pdfFailedNotice(const QString& error)
{
    return QStringLiteral("Gagal menyimpan file PDF: ") + error;
}
QString csvExportedNotice(int count, const QString& filePath)
{
    return QStringLiteral("Ekspor Excel/CSV berhasil: ") + QString::number(count) +
           QStringLiteral(" data kasus disimpan ke ") + filePath;
}
QString csvFailedNotice(const QString& error)
{
    return QStringLiteral("Gagal mengekspor berkas Excel/CSV: ") + error;
}
QString openFolderActionLabel()
{
    return QStringLiteral("Buka Folder");
}

} // namespace ExportService
