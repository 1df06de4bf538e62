/*
 * Builds the middle part of the sheet for a letter, either as a form to type in or as a page to
 * look at. The template key picks one branch, and both methods must know the same keys. The editor
 * branches place the shared template fields in the given layout. The preview branches make fresh
 * labels from the tag-filled texts and add them to the page. The fields are a fixed set reused
 * across documents, so a field's meaning comes from the branch and not from its name, and the two
 * methods have to agree on it.
 */
#include "reports_sheet.h"

#include "sheet_parts.h"

#include <QLabel>
#include <QVBoxLayout>

// The sheet's pages for the three letters: the parent summons, the counseling record and the behaviour
// contract.

using Field = RibbonReportsViewState::Field;
using State = RibbonReportsViewState;

using namespace sheet;

// There is no final else, so a key that matches none of the three letters leaves the layout as it
// was. A field is one widget with one parent, so a branch can place it only once.
void ReportsSheet::addLetterEditor(QWidget* canvas, QVBoxLayout* v, const QString& key)
{
    using F = Field;
    if (key == QLatin1String("surat_panggilan")) {
        // The summons paragraphs start at two lines and grow with their text, and they follow the
        // paragraph toggles. The other letters pass false for both, which keeps their boxes at the
        // given number of lines.
        v->addWidget(
            labelledField(F::Pembuka, QStringLiteral("Paragraf Pembuka Panggilan:"), 2, true, true, true));
        v->addWidget(pairBox(canvas,
                             {{QStringLiteral("Hari / Tanggal:"), F::HariTanggal, true},
                              {QStringLiteral("Waktu:"), F::Waktu, false},
                              {QStringLiteral("Tempat:"), F::Tempat, false},
                              {QStringLiteral("Keperluan:"), F::Keperluan, true}},
                             false));
        v->addWidget(
            labelledField(F::Penutup, QStringLiteral("Paragraf Penutup Surat:"), 2, true, true, true));
    } else if (key == QLatin1String("berita_acara")) {
        v->addWidget(pairBox(canvas,
                             {{QStringLiteral("Hari / Tanggal:"), F::HariTanggal, true},
                              {QStringLiteral("Tempat:"), F::Tempat, false}},
                             true));
        v->addWidget(labelledField(F::Pembuka, QStringLiteral("A. Pokok Masalah / Topik Konseling:"), 3,
                                   false, true, false));
        // F::Waktu carries the interview notes here, while in the summons it is the time of the
        // meeting. The preview's section B reads the same field, so a change of mapping must be
        // made in both places.
        v->addWidget(labelledField(F::Waktu, QStringLiteral("B. Proses Wawancara & Dinamika Konseling:"), 3,
                                   false, true, false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("C. Kesepakatan & Rencana Tindak Lanjut:"), 3,
                                   false, true, false));
    } else if (key == QLatin1String("kontrak_perilaku")) {
        // The contract has no input for F::HariTanggal, so its period appears only in this note.
        // The text is joined once when the canvas is built, and a later change of the field shows
        // only after the canvas is built again.
        QLabel* note = makeLabel(QStringLiteral("Periode Berlaku: ") + _state.text(F::HariTanggal) +
                                     QStringLiteral(" • Berlaku untuk pembinaan siswa secara terpadu."),
                                 templateFont(9.5), QColor(0x1E, 0x40, 0xAF), canvas);
        note->setObjectName(QStringLiteral("contractPeriodNote"));
        v->addWidget(noteBox(note, QStringLiteral("#EFF6FF"), QStringLiteral("#BFDBFE"), canvas));
        // The label asks for one commitment per line. The line breaks typed here are the only
        // separators, as the preview shows the whole text in one label without splitting or
        // numbering it.
        v->addWidget(labelledField(F::Pembuka,
                                   QStringLiteral("Butir-Butir Komitmen Perilaku Siswa (Per Baris):"), 5,
                                   false, true, false));
        v->addWidget(labelledField(F::Penutup, QStringLiteral("Konsekuensi Sanksi Jika Terjadi Pelanggaran:"),
                                   3, false, true, false));
    }
}

// Mirrors addLetterEditor() key by key and also adds nothing for an unknown key. It reads texts
// through pageText() and never touches the edit widgets.
void ReportsSheet::addLetterPreview(PreviewPage& page, const QString& key, const State::StudentData& s)
{
    using F = Field;
    auto t = [this](F f) { return pageText(f); };
    // The fonts are bound by position, so reordering the members of page.fonts would swap them
    // here without a compile error.
    const auto& [body, bodyBold, small] = page.fonts;
    const QString& nameClass = page.nameClass;
    if (key == QLatin1String("surat_panggilan")) {
        addNumberLine(page);
        page.add(page.text(QStringLiteral("Kepada Yth."), body));
        page.add(page.text(QStringLiteral("Bapak / Ibu Orang Tua / Wali dari:"), body));
        // The two student lines share a container so that they stay close together and are
        // indented as one block: 24 pixels on the left and 2 pixels between them, with the
        // layout's default margins cleared.
        auto* who = new QWidget(page.canvas);
        auto* wv = new QVBoxLayout(who);
        wv->setContentsMargins(24, 0, 0, 0);
        wv->setSpacing(2);
        wv->addWidget(makeLabel(QStringLiteral("Nama Siswa : ") + nameClass, bodyBold, kInk, who));
        wv->addWidget(makeLabel(QStringLiteral("Status : Siswa Aktif Terdaftar (NIS: ") + s.nis +
                                    QStringLiteral(" / NISN: ") + s.nisn + QLatin1Char(')'),
                                body, kInk, who));
        page.add(who);
        // Uses the same font and alignment settings as the paragraph in the editor. AlignTop is
        // added because setting a label's alignment replaces the vertical part too.
        QLabel* opening =
            page.text(t(F::Pembuka), paragraphFont(true), kInk, paragraphAlignment() | Qt::AlignTop);
        opening->setObjectName(QStringLiteral("previewPembuka"));
        page.add(opening);
        // The rows and their true/false flags follow the order of the pair box in the editor, so a
        // row added or moved there needs the same change in both lists here.
        page.add(indent(colonTable({{QStringLiteral("Hari / Tanggal"), t(F::HariTanggal)},
                                    {QStringLiteral("Waktu"), t(F::Waktu)},
                                    {QStringLiteral("Tempat"), t(F::Tempat)},
                                    {QStringLiteral("Keperluan"), t(F::Keperluan)}},
                                   body, {true, false, false, true}, 100, page.canvas),
                        30, page.canvas));
        page.add(page.text(t(F::Penutup), paragraphFont(true), kInk, paragraphAlignment() | Qt::AlignTop));
    } else if (key == QLatin1String("berita_acara")) {
        addNumberLine(page);
        // Date and place are woven into one sentence. With "Senin" and "Ruang BK" it begins "Pada
        // hari ini, Senin, bertempat di Ruang BK, telah dilaksanakan", so the fields should hold
        // bare values without their own lead-in or full stop.
        page.add(page.text(
            QStringLiteral("Pada hari ini, ") + t(F::HariTanggal) + QStringLiteral(", bertempat di ") +
                t(F::Tempat) +
                QStringLiteral(", telah dilaksanakan wawancara konseling individual terhadap peserta didik:"),
            body, kInk, Qt::AlignJustify | Qt::AlignTop));
        page.add(page.boxWith(
            QStringLiteral("#F8FAFC"), QStringLiteral("#E2E8F0"),
            {page.text(QStringLiteral("Nama Siswa : ") + nameClass, bodyBold),
             page.text(QStringLiteral("NIS / NISN  : ") + s.nis + QStringLiteral(" / ") + s.nisn, body)}));
        // Captions repeat the editor's labels word for word as separate literals, so rewording one
        // means rewording the other. The array order is the order of the sections on the page.
        const std::pair<QString, F> sections[] = {
            {QStringLiteral("A. Pokok Masalah / Topik Konseling:"), F::Pembuka},
            {QStringLiteral("B. Proses Wawancara & Dinamika Konseling:"), F::Waktu},
            {QStringLiteral("C. Kesepakatan & Rencana Tindak Lanjut:"), F::Penutup}};
        for (const auto& [caption, field] : sections) {
            page.add(page.text(caption, bodyBold));
            page.add(page.boxWith(QStringLiteral("#FAFAFA"), QStringLiteral("#BDBDBD"),
                                  {page.text(t(field), small)}));
        }
    } else if (key == QLatin1String("kontrak_perilaku")) {
        addNumberLine(page);
        page.add(page.text(QStringLiteral("Yang bertanda tangan di bawah ini, saya peserta didik terdaftar:"),
                           body));
        auto* who = new QWidget(page.canvas);
        auto* wv = new QVBoxLayout(who);
        wv->setContentsMargins(24, 0, 0, 0);
        wv->setSpacing(2);
        wv->addWidget(makeLabel(QStringLiteral("Nama Lengkap : ") + nameClass, bodyBold, kInk, who));
        wv->addWidget(makeLabel(QStringLiteral("NIS / NISN   : ") + s.nis + QStringLiteral(" / ") + s.nisn,
                                body, kInk, who));
        page.add(who);
        page.add(page.text(
            QStringLiteral("Menyatakan berjanji serta berkomitmen dengan sungguh-sungguh untuk:"), bodyBold));
        page.add(page.boxWith(QStringLiteral("#EFF6FF"), QStringLiteral("#BFDBFE"),
                              {page.text(t(F::Pembuka), body)}));
        page.add(page.text(
            QStringLiteral("Apabila melanggar kesepakatan ini, bersedia menerima sanksi tegas:"), bodyBold));
        page.add(page.boxWith(QStringLiteral("#FFF8E1"), QStringLiteral("#FFB74D"),
                              {page.text(t(F::Penutup), bodyBold, QColor(0xE6, 0x5C, 0x00))}));
    }
}
