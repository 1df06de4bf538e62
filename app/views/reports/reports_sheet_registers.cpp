/*
 * Builds the middle part of the sheet for a register or book, again as an editor or as a preview
 * chosen by the template key. The editor side places the shared template fields, and the preview
 * side mixes their tag-filled texts with a table. Where the rows come from depends on the
 * document: the journal and the master book read records through the state's api while the preview
 * is being built, and the other two use rows written in the code. The last branch of both methods
 * takes any key not matched before it, so their key checks must stay in step.
 */
#include "reports_sheet.h"

#include "sheet_parts.h"

#include <QLabel>
#include <QVBoxLayout>

// The sheet's pages for the registers and books: the ABKIN journal, the student master book, the semester
// recap and the pocket book of points.

using Field = RibbonReportsViewState::Field;
using State = RibbonReportsViewState;

using namespace sheet;

// Unlike addLetterEditor(), this ends in a plain else: a key that matches none of the three names
// gets the pocket book's fields. A new register therefore needs its own branch here and in
// addRegisterPreview(). The paragraph boxes keep a fixed height of 3 or 4 lines and ignore the
// paragraph toggles.
void ReportsSheet::addRegisterEditor(QWidget* canvas, QVBoxLayout* v, const QString& key)
{
    using F = Field;
    if (key == QLatin1String("jurnal_abkin")) {
        // F::Keperluan holds the service field and function here, while in the summons it is the
        // purpose of the meeting. The preview puts both values of this box in the heading line and
        // again in the first table row.
        v->addWidget(pairBox(canvas,
                             {{QStringLiteral("Bidang & Fungsi:"), F::Keperluan, true},
                              {QStringLiteral("Tanggal:"), F::HariTanggal, false}},
                             true));
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("Bentuk & Uraian Kegiatan Pelayanan:"), 4,
                                   false, true, false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("Hasil Evaluasi & Rencana Tindak Lanjut:"), 3,
                                   false, true, false));
    } else if (key == QLatin1String("buku_induk")) {
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("Catatan Kasus & Diagnosa Masalah Siswa:"), 4,
                                   false, true, false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("Catatan & Kesimpulan Konselor Sekolah:"), 4,
                                   false, true, false));
    } else if (key == QLatin1String("rekap_semester")) {
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("Pengantar Laporan Evaluasi Semesteran:"), 3,
                                   false, true, false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("Rekomendasi & Program Semester Depan:"), 4,
                                   false, true, false));
    } else {
        v->addWidget(labelledField(F::Pembuka,
                                   QStringLiteral("Pengantar Tata Tertib & Ketentuan Poin Siswa:"), 3, false,
                                   true, false));
        v->addWidget(labelledField(F::Penutup,
                                   QStringLiteral("Ketentuan Sanksi & Apresiasi Reward Prestasi:"), 3, false,
                                   true, false));
    }
}

void ReportsSheet::addRegisterPreview(PreviewPage& page, const QString& key, const State::StudentData& s)
{
    using F = Field;
    auto t = [this](F f) { return pageText(f); };
    // A structured binding has to name each member, so small is listed although no register uses
    // it. The binding goes by position, not by name.
    const auto& [body, bodyBold, small] = page.fonts;
    const QString& nameClass = page.nameClass;
    if (key == QLatin1String("jurnal_abkin")) {
        page.add(page.text(
            QStringLiteral("Periode: ") + t(F::HariTanggal) + QStringLiteral(" • Bidang: ") + t(F::Keperluan),
            templateFont(9.5, true), QColor(0x6B, 0x21, 0xA8), Qt::AlignHCenter | Qt::AlignTop));
        // The entry being edited is always row 1, so the table has a row even when no stored
        // journals come back. Its cells must follow the six headings below: number, date, target,
        // field, description, result.
        std::vector<QStringList> rows{{QStringLiteral("1"), t(F::HariTanggal), nameClass, t(F::Keperluan),
                                       t(F::Pembuka), t(F::Penutup)}};
        // Stored journals go below the edited entry and get a bullet instead of a number, so they
        // are not taken for part of it. The record keys are listed in heading order; swapping two
        // of them would put values under the wrong heading without any error. The records are
        // fetched anew each time this preview is built.
        for (const Json& j : firstRecords(_state.api(), "daily_journals", 3))
            rows.push_back({QStringLiteral("•"), textOrDash(j, "activity_date"),
                            textOrDash(j, "student_name"), textOrDash(j, "service_type"),
                            textOrDash(j, "title"), textOrDash(j, "result_summary")});
        // Headings, row cells and the list of column numbers each have six entries. A column added
        // or removed has to change in all three, and in both places that build rows.
        QWidget* table =
            framedTable({QStringLiteral("No"), QStringLiteral("Tanggal"), QStringLiteral("Sasaran"),
                         QStringLiteral("Bidang"), QStringLiteral("Uraian Layanan & Topik"),
                         QStringLiteral("Hasil Evaluasi")},
                        rows, templateFont(8.5), page.canvas, {0, 2, 2, 2, 4, 4});
        // The four branches give their table the same object name, so it can be looked up without
        // knowing the document type. Only one branch runs per call, so a single call names just
        // one table.
        table->setObjectName(QStringLiteral("previewTable"));
        page.add(table);
    } else if (key == QLatin1String("buku_induk")) {
        page.add(page.text(QStringLiteral("PORTOFOLIO AKREDITASI & REKAM JEJAK BIMBINGAN SISWA"),
                           templateFont(10, true), QColor(0x0D, 0x94, 0x88),
                           Qt::AlignHCenter | Qt::AlignTop));
        page.add(page.boxWith(
            QStringLiteral("#F8FAFC"), QStringLiteral("#E2E8F0"),
            {page.text(QStringLiteral("Nama: ") + nameClass, bodyBold),
             page.text(QStringLiteral("NIS/NISN: ") + s.nis + QStringLiteral(" / ") + s.nisn, body)}));
        page.add(page.text(QStringLiteral("Catatan Rekam Kasus: ") + t(F::Pembuka), body, kInk,
                           Qt::AlignJustify | Qt::AlignTop));
        // The rows start empty, unlike the journal's: with no stored cases the table gets its
        // headings and no rows. The edited texts stand outside the table, as the case note above
        // it and the conclusion below it.
        std::vector<QStringList> rows;
        // Name and class in each row come from the case record and not from the student passed in.
        // The status is put in capitals for display only, for example "selesai" becomes "SELESAI";
        // the record itself is not changed.
        for (const Json& c : firstRecords(_state.api(), "cases", 4))
            rows.push_back({QStringLiteral("•"), textOrDash(c, "case_date"), textOrDash(c, "student_name"),
                            textOrDash(c, "student_class"), textOrDash(c, "case_title"),
                            textOrDash(c, "status").toUpper()});
        QWidget* table =
            framedTable({QStringLiteral("No"), QStringLiteral("Tanggal"), QStringLiteral("Nama Siswa"),
                         QStringLiteral("Kelas"), QStringLiteral("Pokok Masalah"), QStringLiteral("Status")},
                        rows, templateFont(8.5), page.canvas, {0, 2, 3, 1, 4, 2}, {5});
        table->setObjectName(QStringLiteral("previewTable"));
        page.add(table);
        page.add(page.boxWith(QStringLiteral("#FAFAFA"), QStringLiteral("#BDBDBD"),
                              {page.text(QStringLiteral("Kesimpulan Konselor: ") + t(F::Penutup), body)}));
    } else if (key == QLatin1String("rekap_semester")) {
        // This is the only register that shows the number line, while the three letters all do.
        addNumberLine(page);
        page.add(page.text(t(F::Pembuka), body, kInk, Qt::AlignJustify | Qt::AlignTop));
        // The figures are literals and nothing adds them up, so a changed row means changing the
        // total by hand. Down the columns, 14 + 8 + 6 + 22 = 50, 2 + 1 + 1 + 3 = 7 and 12 + 7 + 5
        // + 19 = 43. Across each row the first figure is the sum of the other two, as in 14 = 2 +
        // 12 and 50 = 7 + 43. The total row has an empty number cell because each row still needs
        // five cells.
        QWidget* table =
            framedTable({QStringLiteral("No"), QStringLiteral("Bidang Layanan"), QStringLiteral("Masuk"),
                         QStringLiteral("Proses"), QStringLiteral("Selesai")},
                        {{QStringLiteral("1"), QStringLiteral("Bimbingan Belajar & Akademik"),
                          QStringLiteral("14"), QStringLiteral("2"), QStringLiteral("12")},
                         {QStringLiteral("2"), QStringLiteral("Bimbingan Pribadi & Emosional"),
                          QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("7")},
                         // The further rows are those of the printed recap, so screen and paper agree.
                         {QStringLiteral("3"), QStringLiteral("Bimbingan Sosial (Teman Sebaya)"),
                          QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("5")},
                         {QStringLiteral("4"), QStringLiteral("Bimbingan Karir & Orientasi Lulusan"),
                          QStringLiteral("22"), QStringLiteral("3"), QStringLiteral("19")},
                         {QString(), QStringLiteral("TOTAL KESELURUHAN"), QStringLiteral("50"),
                          QStringLiteral("7"), QStringLiteral("43")}},
                        templateFont(9), page.canvas, {0, 5, 1, 1, 1});
        table->setObjectName(QStringLiteral("previewTable"));
        page.add(table);
        page.add(page.boxWith(
            QStringLiteral("#FAF5FF"), QStringLiteral("#D8B4FE"),
            {page.text(QStringLiteral("Rekomendasi Semester Depan:"), bodyBold, QColor(0x6B, 0x21, 0xA8)),
             page.text(t(F::Penutup), body)}));
    } else {
        QLabel* status =
            page.text(QStringLiteral("Status: Terpantau Baik"), bodyBold, QColor(0x2E, 0x7D, 0x32));
        // Name and class stand on separate lines here, so this branch takes them from the student
        // data instead of using the joined nameClass of the other branches.
        page.add(page.boxWith(
            QStringLiteral("#F8FAFC"), QStringLiteral("#E2E8F0"),
            {page.text(QStringLiteral("Nama: ") + s.name, bodyBold),
             page.text(QStringLiteral("Kelas: ") + s.className, body),
             page.text(QStringLiteral("NIS: ") + s.nis + QStringLiteral(" / NISN: ") + s.nisn, body),
             status}));
        page.add(page.text(t(F::Pembuka), body, kInk, Qt::AlignJustify | Qt::AlignTop));
        // The points are plain text with their sign written out, "-5" for a deduction and "+20"
        // for an award, and no sum is made from them. Each row needs five cells to match the five
        // headings and the five column numbers.
        QWidget* table =
            framedTable({QStringLiteral("No"), QStringLiteral("Tanggal"), QStringLiteral("Uraian Peristiwa"),
                         QStringLiteral("Kategori"), QStringLiteral("Poin")},
                        {{QStringLiteral("1"), QStringLiteral("01/10/2026"),
                          QStringLiteral("Konsultasi Pemilihan Peminatan Belajar"),
                          QStringLiteral("Bimbingan"), QStringLiteral("0")},
                         {QStringLiteral("2"), QStringLiteral("05/10/2026"),
                          QStringLiteral("Terlambat Masuk Sekolah Pukul 07.20"), QStringLiteral("Disiplin"),
                          QStringLiteral("-5")},
                         // The third entry of the printed pocket book.
                         {QStringLiteral("3"), QStringLiteral("08/10/2026"),
                          QStringLiteral("Juara 2 Lomba Tahfidz Tingkat Gugus"), QStringLiteral("Prestasi"),
                          QStringLiteral("+20")}},
                        templateFont(9), page.canvas, {0, 2, 5, 2, 1});
        table->setObjectName(QStringLiteral("previewTable"));
        page.add(table);
        // The closing rules are set in grey to stand back from the opening text, which uses the
        // same font and justified alignment in the normal ink colour.
        page.add(page.text(t(F::Penutup), body, kGreyText, Qt::AlignJustify | Qt::AlignTop));
    }
}
