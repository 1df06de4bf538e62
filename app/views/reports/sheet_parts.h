#pragma once

// The building blocks of the on-screen document sheet, shared by the letter and the register pages.

#include "utils/json_util.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

class ApiService;
class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace sheet {

inline const QColor kInk(0x1E, 0x29, 0x3B);
inline const QColor kGreyText(0x64, 0x74, 0x8B);

// A plain-text label; wraps unless told not to.
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, bool wrap = true);
// A painted, rounded box with a column inside (`inner`).
QFrame* makeBox(QWidget* parent, const QString& background, const QString& border, QVBoxLayout*& inner,
                int padding = 8, int spacing = 4);
// A label on a coloured note.
QWidget* noteBox(QLabel* label, const QString& background, const QString& border, QWidget* parent);
// A grid of text cells framed by thin lines.
QWidget* framedTable(const QStringList& header, const std::vector<QStringList>& rows, const QFont& font,
                     QWidget* parent, const std::vector<int>& stretch = {},
                     const std::vector<int>& boldColumns = {});
// Label ":" value rows without lines, as in the printed letters.
QWidget* colonTable(const std::vector<std::pair<QString, QString>>& rows, const QFont& font,
                    const std::vector<bool>& boldValues, int labelWidth, QWidget* parent);
// `content` moved right by `left` pixels.
QWidget* indent(QWidget* content, int left, QWidget* parent);
// The first records of a stored collection, without copying the collection.
std::vector<Json> firstRecords(const ApiService& api, const char* key, size_t count);
// The record's text under `key`, or "-".
QString textOrDash(const Json& record, const char* key);

// The preview canvas being filled: a column of labels and boxes.
struct PreviewPage {
    struct Fonts {
        QFont body, bodyBold, small;
    };
    QWidget* canvas;
    QVBoxLayout* layout;
    Fonts fonts;
    QString nameClass; // "Name (Class)"

    void add(QWidget* w);
    QLabel* text(const QString& s, const QFont& f, const QColor& c = kInk,
                 Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop);
    QFrame* boxWith(const QString& background, const QString& border, std::initializer_list<QWidget*> items);
};

} // namespace sheet
