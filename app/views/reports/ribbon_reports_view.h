#pragma once

#include "letter_register.h"
#include "ribbon_reports_view_state.h"
#include "services/documents/document_renderer.h"
#include "views/view_handles.h"
#include "widgets/notice_bar.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class ApiService;
class DocumentTile;
class LetterRegisterPanel;
class NoticeBar;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QTimer;
class ReportStudentModel;
class ReportsSheet;
class StudentFilterCombo;
class TemplateFieldEdit;

// The "Laporan & Cetak" tab: document types and the target student on the left, the editor toolbar and the
// page-like sheet (editor or print preview) on the right; prints, saves PDFs and exports the case list.
class RibbonReportsView : public QWidget, public ReportsViewHandle {
    Q_OBJECT
public:
    explicit RibbonReportsView(ApiService& api, QWidget* parent = nullptr);
    ~RibbonReportsView() override;

    RibbonReportsViewState& state() { return _state; }
    ReportsSheet* sheet() const { return _sheet; }
    // The letter register's page, made on first call.
    LetterRegisterPanel* letterRegister();
    // The register in place of the document sheet, or the sheet again.
    void showRegister(bool shown);
    bool isRegisterShown() const;

    // --- the window's handle ---
    void setTemplate(const QString& key) override;
    void triggerPrint() override;
    void triggerExportPdf() override;
    void triggerExportExcelCsv() override;

    // --- templates ---
    QCoro::Task<void> _saveCurrentTemplate();
    QCoro::Task<void> _resetCurrentTemplate();
    void _insertTag(const QString& tag);
    // The field that takes variable tags: the one tapped last, the opening paragraph before any tap.
    TemplateFieldEdit* activeField() const;

    // What of the current document would be cut off its one page; also shown on the sheet.
    doc::Overflow checkOverflowNow();
    // Re-reads the stored students, the letterhead, the identity and the saved template of the type shown (on
    // every service notification).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The width the student picker gives a label, in pixels; longer labels are shortened.
    static constexpr int kStudentTextWidth = 250;
    QWidget* buildLeftPanel();
    QWidget* _buildWordRibbonToolbar(QWidget* parent);
    QWidget* buildChips(QWidget* parent);
    void redrawControls();
    void redrawStudents();
    // Measures the document and shows on the sheet what would be cut, tags without a value and characters
    // that cannot be printed. Returns what would be cut.
    doc::Overflow showWarnings(const doc::Document& document,
                               const RibbonReportsViewState::StudentData& student);
    // Runs `proceed` at once for a document that fits; otherwise asks the counselor first.
    void confirmIfCut(const doc::Document& document, const RibbonReportsViewState::StudentData& student,
                      const QString& confirmText, std::function<void()> proceed);
    // Points the view and its scroll areas at the template field that has the focus, or at nothing.
    void followFocus(QWidget* now);
    // What the register keeps of the document being saved or printed, taken when the counselor asks.
    struct MadeDocument {
        bool forStudent = false;
        LetterRegister::NewDocument entry;
    };
    MadeDocument describeCurrent(const RibbonReportsViewState::StudentData& student) const;
    void savePdf(const doc::Document& document, const QString& baseName, const MadeDocument& made);
    void print(const doc::Document& document, const QString& jobName, const MadeDocument& made);
    QCoro::Task<void> enterInRegister(MadeDocument made, LetterRegister::Method method, QString filePath);
    NoticeBar* notices();
    void notify(const QString& text, NoticeBar::Kind kind, int durationMs);
    void notifyWithFolder(const QString& text, const QString& folder);

    ApiService& _api;
    RibbonReportsViewState _state;
    NoticeBar* _ownNotices = nullptr;
    std::vector<DocumentTile*> _tiles;
    StudentFilterCombo* _students = nullptr;
    ReportStudentModel* _studentModel = nullptr;
    QLabel* _noStudents = nullptr;
    QLabel* _identity = nullptr;
    QPushButton* _modePreview = nullptr;
    QPushButton* _modeEditor = nullptr;
    QComboBox* _fontFamily = nullptr;
    QComboBox* _fontSize = nullptr;
    QToolButton* _bold = nullptr;
    QToolButton* _italic = nullptr;
    QToolButton* _underline = nullptr;
    QToolButton* _alignLeft = nullptr;
    QToolButton* _alignCenter = nullptr;
    QToolButton* _alignJustify = nullptr;
    QWidget* _chips = nullptr;
    ReportsSheet* _sheet = nullptr;
    QStackedWidget* _pages = nullptr;
    LetterRegisterPanel* _register = nullptr;
    QPushButton* _registerButton = nullptr;
    QScrollArea* _sheetScroll = nullptr;
    QScrollArea* _leftScroll = nullptr;
    QTimer* _overflowCheck = nullptr;
    bool _checkWhenShown = false; // a check fell due while the tab was hidden
    QMetaObject::Connection _focusWatch;
    QString _shownTemplate; // the type the sheet was last scrolled to the top for
    bool _redrawing = false;
};
