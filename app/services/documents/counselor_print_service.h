#pragma once

#include "document_model.h"
#include "document_renderer.h"
#include "utils/json_util.h"

#include <QDate>
#include <QImage>
#include <QMap>
#include <QString>

#include <optional>

class ApiService;

// The seven official one-page A4 documents under the school's letterhead.
//
// The generators are synchronous: they read the letterhead (ApiService::schoolKop) once, resolve the two
// logos one after the other (resource reads and Base64 decoding need no waiting), and return the finished
// document description. Laying the page out happens when the document is rendered or serialised
// (serializePdf, doc::render), which is also where a failure found while building it is reported.
// The date of signing and every "today" come from Clock.
class CounselorPrintService {
public:
    // Template field key (nomor_surat, judul_surat, pembuka, hari_tanggal, waktu, tempat, keperluan, penutup)
    // to editor text; a missing key counts as an empty text. judul_surat is never printed.
    using Fields = QMap<QString, QString>;

    static constexpr const char* kRegencyLogoResource = "assets/images/logo_kabupaten.png";
    static constexpr const char* kSchoolLogoResource = "assets/images/logo_sekolah.png";
    static constexpr const char* kCounselorLogoResource = "assets/images/logo_counselor.png";

    // --- letters ---
    // NIS or NISN given empty prints as "-".
    static doc::Document generateSuratPanggilanPdf(const ApiService& service, const Fields& fields,
                                                   const QString& studentName, const QString& studentClass,
                                                   const QString& nis, const QString& nisn);
    static doc::Document generateBeritaAcaraPdf(const ApiService& service, const Fields& fields,
                                                const QString& studentName, const QString& studentClass,
                                                const QString& nis, const QString& nisn);
    static doc::Document generateKontrakPerilakuPdf(const ApiService& service, const Fields& fields,
                                                    const QString& studentName, const QString& studentClass,
                                                    const QString& nis, const QString& nisn);

    // --- registers and reports ---
    static doc::Document generateJurnalAbkinPdf(const ApiService& service, const Fields& fields,
                                                const QString& studentName, const QString& studentClass);
    static doc::Document generateBukuIndukPdf(const ApiService& service, const Fields& fields,
                                              const QString& studentName, const QString& studentClass,
                                              const QString& nis, const QString& nisn);
    static doc::Document generateRekapSemesterPdf(const ApiService& service, const Fields& fields);
    static doc::Document generateBukuSakuPdf(const ApiService& service, const QString& studentName,
                                             const QString& studentClass, const QString& nis, const QString& nisn);

    // The document as PDF bytes (one A4 page, title in the metadata), or the error that stopped it.
    static doc::PdfResult serializePdf(const doc::Document& document);

    // --- the shared frame ---
    // A logo from Base64 text (a data-URL prefix up to the last comma is dropped) or, when the text is absent
    // or empty or decodes to no bytes, from the image resource at `resourcePath` (":/" + path). Nothing when
    // the text is not valid standard Base64, the bytes are no image, or the resource is missing.
    static std::optional<QImage> _resolveLogoImage(const std::optional<QString>& base64, const QString& resourcePath);
    // The letterhead: logos and identity lines, then the double rule.
    static doc::Column _buildOfficialKopSync(const Json& kop, const std::optional<QImage>& regencyLogo,
                                             const std::optional<QImage>& schoolLogo);
    // The same with the two logos resolved from the letterhead record (its Base64 texts, else the bundled images).
    static doc::Column officialKop(const Json& kop);
    // Headmaster on the left, counselor on the right, dated today at the letterhead's village.
    static doc::Element _buildOfficialSignatures(const QString& counselorName, const Json& kop);

    // --- texts ---
    // The letterhead's village, or "Sorenda" when it is null, empty or "-".
    static QString signingPlace(const Json& kop);
    // "9/10/2025": day and month without leading zeros, four-digit year.
    static QString journalDate(const QDate& date);
    // "Tahun Ajaran: 2025/2026 • Semester: Ganjil".
    static QString academicYearLine(int year);
    // The text form of the first of `keys` that holds a non-null value, else the fallback.
    static QString kopText(const Json& kop, std::initializer_list<std::string_view> keys, const QString& fallback);
};
