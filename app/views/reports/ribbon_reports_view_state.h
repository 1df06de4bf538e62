#pragma once

#include "services/documents/counselor_print_service.h"
#include "services/documents/document_renderer.h"
#include "services/documents/letter_templates.h"
#include "services/content/student_matching.h"
#include "utils/json_util.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ApiService;

// What the "Laporan & Cetak" tab holds: the document type shown, the target student, editor or preview, the
// template record being edited (eight texts and the two font settings) and the paragraph style toggles.
// The widget renders it and forwards the counselor's actions; every rule that needs no widget lives here.
class RibbonReportsViewState : public QObject {
    Q_OBJECT
public:
    enum class TextAlign { Left, Center, Justify };
    // The eight editor fields, in the record's key order (LetterTemplates::kTextKeys).
    enum Field {
        NomorSurat,
        JudulSurat,
        Pembuka,
        HariTanggal,
        Waktu,
        Tempat,
        Keperluan,
        Penutup,
        FieldCount
    };

    struct StudentData {
        QString name;
        QString className;
        QString nis;
        QString nisn;
        bool operator==(const StudentData&) const = default;
    };

    // The identity shown on the on-screen letterhead and signature block.
    struct Letterhead {
        QString line1;
        QString line2;
        QString schoolName;
        QString address;
        QString headmasterName;
        QString headmasterNip;
        QString signingPlaceAndDate; // "Sorenda, 7 Mei 2025"
    };

    static constexpr const char* kSampleStudentLabel = "Dara Ayu Kirana (8A)";
    static constexpr const char* kSampleStudentClass = "8A";
    // The on-screen address line when the letterhead has none: the same text the printed documents use.
    static constexpr const char* kPlaceholderAddress = "Jl. Kampus Sekolah Resmi";
    static const QList<double>& fontSizes();
    static const QStringList& fontFamilies();

    explicit RibbonReportsViewState(ApiService& api, QObject* parent = nullptr);

    ApiService& api() const { return _api; }

    // --- state ---
    const QString& selectedTemplate() const { return _selectedTemplate; }
    const std::optional<QString>& selectedStudentLabel() const { return _selectedStudentLabel; }
    bool isEditorMode() const { return _isEditorMode; }
    const QString& fontFamily() const { return _record.fontFamily; }
    double fontSize() const { return _record.fontSize; }
    bool isBold() const { return _isBold; }
    bool isItalic() const { return _isItalic; }
    bool isUnderline() const { return _isUnderline; }
    TextAlign textAlign() const { return _textAlign; }
    Field activeField() const { return _activeField; }
    const LetterTemplates::Record& record() const { return _record; }
    const QString& text(Field field) const { return _record.texts[size_t(field)]; }
    // The student labels as of the last refreshStudents().
    const QStringList& studentLabels() const { return _labels; }

    void setEditorMode(bool editor);
    void setFontFamily(const QString& family);
    void setFontSize(double size);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setTextAlign(TextAlign align);
    void setActiveField(Field field) { _activeField = field; }
    // A label from the picker; one that is not among the labels is ignored.
    void setSelectedStudentLabel(const QString& label);
    // What the counselor typed; no signal, so a keystroke costs nothing beyond the text.
    void setText(Field field, const QString& text) { _record.texts[size_t(field)] = text; }

    // --- operations ---
    // Ignored unless the key is one of the seven; otherwise selects the type and loads its record (also
    // for the type already shown: unsaved edits are dropped).
    void setTemplate(const QString& key);
    // Defaults of the selected type with its saved template laid over them.
    void _loadSavedTemplateForCurrent();
    // After a change in the store: when the saved template of the selected type is no longer the one loaded
    // (a pull brought another, or it was saved or reset elsewhere), loads it. True when the texts changed.
    bool followSavedTemplate();
    QCoro::Task<LetterTemplates::StoreOutcome> _saveCurrentTemplate();
    // Deletes the saved template and reloads the defaults.
    QCoro::Task<LetterTemplates::StoreOutcome> _resetCurrentTemplate();
    // Rebuilds the student labels from the store and keeps the selection on one of them; nothing is read
    // while the students and the at-risk list are as they were at the last call. True when the labels
    // changed.
    bool refreshStudents();
    // The rows of studentLabels() offered for a text typed into the student box: the students the record
    // dialogs' picker offers for it (StudentIndex: name, NIS or class), each label once, in the order
    // offered. The search texts are made at the first call after refreshStudents().
    std::vector<int> matchingStudentRows(const QString& text);

    StudentData _getParsedStudentData() const;
    // The eight texts keyed by field, as the generators take them.
    CounselorPrintService::Fields generatorFields() const { return _record.toFields(); }
    // The eight texts as a page shows them: every tag filled (LetterTemplates::fillTags) for the student.
    CounselorPrintService::Fields pageFields(const StudentData& student) const;
    // The tags on the page of the selected type that find no value, as written.
    QStringList unfilledTags(const StudentData& student) const;
    // The document of the selected type for the student, its tags filled.
    doc::Document _generatePdfForCurrentTemplate(const StudentData& student) const;
    Letterhead letterhead() const;
    // "Kepala Sekolah: …", "NIP: …", "Konselor: …", "NIP: …", "Kop: …".
    QStringList identityLines() const;

    // --- rules ---
    // Labels "name (class)" from the stored students, else from the at-risk list; no label twice.
    static QStringList studentLabels(const Json& students, const Json& atRisk);
    // The label kept selected: the current one when it is among the labels, else the first; nothing
    // without labels.
    static std::optional<QString> resolveSelectedLabel(const QStringList& labels,
                                                       const std::optional<QString>& current);
    // Name and class from a label (the sample student without one), NIS and NISN from the first stored
    // student of that name ("-" when unknown or null). The class is the last bracketed part, so a name may
    // hold brackets of its own: "Ani (Ana) Putri (7B)".
    static StudentData parseStudentData(const std::optional<QString>& label, const Json& students);
    static QString pdfBaseName(const QString& key, const QString& studentName);
    static QString printJobName(const QString& key, const QString& studentName);
    // The fields the editor of a type shows, in record order; the page of the type prints no others.
    static QList<Field> shownFields(const QString& key);
    // A logo for the screen: the Base64 image when it decodes to one, else the resource image; nothing when
    // neither can be shown.
    static std::optional<QImage> onScreenLogo(const std::optional<QString>& base64,
                                              const QString& resourcePath);

signals:
    // Anything shown changed: type, mode, fonts, toggles, student.
    void changed();
    // The eight texts were replaced as a whole (a type was loaded or reset).
    void recordLoaded();

private:
    ApiService& _api;
    QString _selectedTemplate = QStringLiteral("surat_panggilan");
    std::optional<QString> _selectedStudentLabel;
    bool _isEditorMode = false;
    bool _isBold = false;
    bool _isItalic = false;
    bool _isUnderline = false;
    TextAlign _textAlign = TextAlign::Justify;
    Field _activeField = Pembuka;
    LetterTemplates::Record _record;
    std::optional<QString> _loadedSavedText; // the saved template text the record was loaded with
    QStringList _labels;
    bool _labelsFromAtRisk = false;
    // The revisions of the students and the at-risk list the labels were made from.
    std::optional<std::pair<quint64, quint64>> _labelsReadAt;
    // The records the labels were made from, and the label row of each record's position.
    struct StudentSearch {
        StudentIndex index;
        std::vector<int> rowOfPosition;
    };
    std::unique_ptr<StudentSearch> _search;
};
