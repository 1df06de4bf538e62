#pragma once

#include "ribbon_reports_view_state.h"

#include <QImage>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <array>
#include <optional>
#include <tuple>
#include <vector>

class QFrame;
class QLabel;
class QVBoxLayout;
namespace sheet {
struct PreviewPage;
}

// One of the eight template fields on the sheet. It remembers whether the counselor has put a caret in it:
// a text set by a load leaves none, and a tag then goes to the end of the text.
class TemplateFieldEdit : public QTextEdit {
    Q_OBJECT
public:
    TemplateFieldEdit(RibbonReportsViewState::Field field, QWidget* parent);

    RibbonReportsViewState::Field field() const { return _field; }
    bool hasCaret() const { return _hasCaret; }
    // Replaces the whole text without a caret and without reporting an edit.
    void loadText(const QString& text);
    // The field's height: `lines` lines of its font, or as many as its text needs when it grows. A
    // one-line field wraps a long text but takes no line breaks.
    void setLines(int lines, bool grows, bool oneLine = false);
    void applyStyle(const QFont& font, Qt::Alignment alignment,
                    const QColor& color = QColor(0x1E, 0x29, 0x3B));
    // Puts the tag over the selection or at the caret, or appends " " + tag without a caret.
    void insertTag(const QString& tag);

signals:
    void activated(RibbonReportsViewState::Field field);
    void edited(RibbonReportsViewState::Field field, const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    RibbonReportsViewState::Field _field;
    bool _hasCaret = false;
    bool _loading = false;
    int _lines = 1;
    bool _grows = false;
    bool _oneLine = false;
};

// The white page-like sheet of the reports tab: the on-screen letterhead, the editor or the preview of the
// selected type, and the signature block. It reads everything from the state on refresh().
class ReportsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 620;
    static constexpr int kMinHeight = 880;

    ReportsSheet(RibbonReportsViewState& state, QWidget* parent = nullptr);

    // Rebuilds the letterhead, the canvas of the current type and mode, and the signature block.
    void refresh();
    // Loads the eight texts of the state into the fields (after a type change or a reset).
    void loadFields();
    TemplateFieldEdit* field(RibbonReportsViewState::Field f) const { return _fields[size_t(f)]; }
    // What the counselor should know before printing: texts that do not fit the page, tags without a value
    // and characters the document font cannot print. The note is hidden when there is nothing to say.
    struct Warnings {
        doc::Overflow overflow;
        QStringList unfilledTags;
        QStringList unprintable;
    };
    void showWarnings(const Warnings& warnings);
    QLabel* overflowBanner() const { return _overflow; }
    // The longest student name the sheet shows; a longer one is cut there with an ellipsis (the printed page
    // wraps it in full).
    static constexpr int kMaxShownName = 500;

signals:
    void fieldEdited();

private:
    QWidget* buildLetterhead();
    QWidget* buildSignatures();
    // The editor and the preview of the selected type: the common head here, the fields of each document
    // family in reports_sheet_letters.cpp and reports_sheet_registers.cpp.
    QWidget* buildEditorCanvas(const RibbonReportsViewState::StudentData& student);
    QWidget* buildPreviewCanvas(const RibbonReportsViewState::StudentData& student);
    static bool isLetter(const QString& key);
    void addLetterEditor(QWidget* canvas, QVBoxLayout* v, const QString& key);
    void addRegisterEditor(QWidget* canvas, QVBoxLayout* v, const QString& key);
    void addLetterPreview(sheet::PreviewPage& page, const QString& key,
                          const RibbonReportsViewState::StudentData& s);
    void addRegisterPreview(sheet::PreviewPage& page, const QString& key,
                            const RibbonReportsViewState::StudentData& s);
    void addNumberLine(sheet::PreviewPage& page);
    // A text of the page being previewed (tags filled).
    QString pageText(RibbonReportsViewState::Field f) const;
    // The field placed on one line of its own font, growing with its text.
    TemplateFieldEdit* placeField(RibbonReportsViewState::Field f, QWidget* parent, const QFont& font,
                                  Qt::Alignment align);
    // A box of label/field pairs; `sideBySide` puts the pairs next to each other.
    QFrame* pairBox(QWidget* canvas,
                    const std::vector<std::tuple<QString, RibbonReportsViewState::Field, bool>>& pairs,
                    bool sideBySide);
    void releaseFields();
    QFont templateFont(qreal size, bool bold = false) const;
    QFont paragraphFont(bool withToggles) const;
    Qt::Alignment paragraphAlignment() const;
    // A field placed in the canvas with its label above it.
    QWidget* labelledField(RibbonReportsViewState::Field f, const QString& label, int lines, bool grows,
                           bool paragraph, bool toggles);
    QImage logoImage(const char* kopKey, const char* resource, std::optional<QString>& cacheKey,
                     QImage& cache);

    RibbonReportsViewState& _state;
    std::array<TemplateFieldEdit*, RibbonReportsViewState::FieldCount> _fields{};
    QVBoxLayout* _layout = nullptr;
    QPointer<QWidget> _letterhead;
    QLabel* _overflow = nullptr;
    QPointer<QWidget> _canvas;
    QPointer<QWidget> _signatures;
    std::optional<QString> _leftLogoKey;
    std::optional<QString> _rightLogoKey;
    QImage _leftLogo;
    QImage _rightLogo;
    QString _frameKey;
    CounselorPrintService::Fields _page; // the texts of the preview, tags filled
    bool _fieldsReloaded = false;        // loadFields() ran since the last refresh()
};
