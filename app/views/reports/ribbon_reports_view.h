#pragma once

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
class NoticeBar;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTimer;
class ReportsSheet;
class TemplateFieldEdit;

// The "Laporan & Cetak" tab: document types and the target student on the left, the editor toolbar and the
// page-like sheet (editor or print preview) on the right; prints, saves PDFs and exports the case list.
class RibbonReportsView : public QWidget, public ReportsViewHandle {
    Q_OBJECT
public:
    explicit RibbonReportsView(ApiService& api, QWidget* parent = nullptr);

    RibbonReportsViewState& state() { return _state; }
    ReportsSheet* sheet() const { return _sheet; }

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
    // Re-reads the stored students, the letterhead and the identity (on every service notification).
    void refresh();

private:
    QWidget* buildLeftPanel();
    QWidget* _buildWordRibbonToolbar();
    QWidget* buildChips();
    void redrawControls();
    void redrawStudents();
    // Runs `proceed` at once for a document that fits; otherwise asks the counselor first.
    void confirmIfCut(const doc::Document& document, const QString& confirmText,
                      std::function<void()> proceed);
    void savePdf(const doc::Document& document, const QString& baseName);
    void print(const doc::Document& document, const QString& jobName);
    NoticeBar* notices();
    void notify(const QString& text, NoticeBar::Kind kind, int durationMs);
    void notifyWithFolder(const QString& text, const QString& folder);

    ApiService& _api;
    RibbonReportsViewState _state;
    NoticeBar* _ownNotices = nullptr;
    std::vector<DocumentTile*> _tiles;
    QComboBox* _students = nullptr;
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
    QTimer* _overflowCheck = nullptr;
    bool _redrawing = false;
};
