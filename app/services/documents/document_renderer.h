#pragma once

#include "document_model.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// Lays a document (document_model.h) out on a paint device: a PDF writer, a printer or an image.
// Every document is drawn with the bundled Liberation Sans (app/assets/fonts), so a page looks the same on
// every machine. Needs a QGuiApplication (fonts).
namespace doc {

// The family of the bundled document font; registers the font files with the font database on first use.
QString documentFontFamily();

// Draws the first page of the document. `pageRect` is the whole sheet (A4 in the document's orientation) in
// the painter's current coordinates; the page margins are measured inside it and text is scaled with it, so
// the same call serves a PDF writer, a printer's paper rectangle and a thumbnail image.
// With a QPrinter: set the printer's page layout from document.page in full-page mode (a layout set later
// replaces an earlier setFullPage(true)), then render(document, painter,
// printer.paperRect(QPrinter::DevicePixel)) on a painter begun on the printer. Returns false and draws
// nothing when the document carries an error or the painter is not active; `error` then receives the reason.
bool render(const Document& document, QPainter& painter, const QRectF& pageRect, QString* error = nullptr);
// The same for the page at `pageIndex` (from 0); a page that the document does not have is an error.
bool renderPage(const Document& document, QPainter& painter, const QRectF& pageRect, int pageIndex,
                QString* error = nullptr);
// Draws every page, calling `newPage` between two pages (QPdfWriter::newPage, QPrinter::newPage); a false
// from it stops the drawing with an error. A document over several pages is laid out once for all of them.
bool renderAll(const Document& document, QPainter& painter, const QRectF& pageRect,
               const std::function<bool()>& newPage, QString* error = nullptr);

// How many pages the document fills: 1 for a one-page document, 0 when it carries an error. Measured on the
// same kind of device as the PDF.
int pageCount(const Document& document);

struct PdfResult {
    QByteArray bytes;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Serialises the document as an A4 PDF of all its pages in its orientation, with its margins and its title in
// the metadata. On failure `bytes` is empty and `error` says why.
PdfResult toPdf(const Document& document);

// What of a one-page document's body does not fit its page. The renderer then keeps the footer (the signature
// block) at the bottom and cuts the body above it; this tells a caller so before anything is saved or printed.
// A document over several pages is never cut.
struct Overflow {
    bool cut = false;
    qreal height = 0;      // points of body content that find no room
    QStringList snippets;  // the start of each top-level body element that is cut or left out, top to bottom
};
// Measured on the same kind of device as the PDF, so it agrees with what toPdf and a printer draw.
Overflow measureOverflow(const Document& document);

// The characters of the document's texts that come out of a PDF or a printer as empty space or a box: neither
// the document font nor a font the system puts in for it has an outline for them (colour emoji are pictures,
// which a PDF font cannot carry). Each once, in order of appearance; only as much of a text as a page can
// show is looked at.
QStringList unprintableCharacters(const Document& document);

// The page at `pageIndex` (from 0) on a white image at the given resolution (dots per inch); a page the
// document does not have stays white.
QImage toImage(const Document& document, qreal dpi, int pageIndex = 0);

} // namespace doc
