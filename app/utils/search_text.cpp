#include "search_text.h"

namespace SearchText {

namespace {
// Appends the text with ASCII capitals lowered; false when it holds any character outside ASCII.
bool appendAsciiLowered(QString& out, const QString& text)
{
    bool ascii = true;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        ascii = ascii && u < 0x80;
        out.append(u >= u'A' && u <= u'Z' ? QChar(u + (u'a' - u'A')) : ch);
    }
    return ascii;
}
} // namespace

QString lowered(const QString& text)
{
    bool plain = true; // ASCII without capitals: the text is its own lower case
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0x80)
            return text.toLower();
        plain = plain && !(u >= u'A' && u <= u'Z');
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size());
    return appendAsciiLowered(out, text) ? out : text.toLower();
}

QString joinedLowered(std::initializer_list<const QString*> fields, QChar separator)
{
    qsizetype size = 0;
    for (const QString* field : fields)
        size += field->size() + 1;
    QString out;
    out.reserve(size);
    bool ascii = true;
    bool first = true;
    for (const QString* field : fields) {
        if (!first)
            out.append(separator);
        first = false;
        ascii = appendAsciiLowered(out, *field) && ascii;
    }
    // Lowering is per character, so lowering the whole (ASCII capitals already lowered) is lowering each.
    return ascii ? out : std::move(out).toLower();
}

QString LowerCache::lowered(const QString& text)
{
    if (const auto it = _lowered.constFind(text); it != _lowered.constEnd())
        return *it;
    const QString low = SearchText::lowered(text);
    _lowered.insert(text, low);
    return low;
}

} // namespace SearchText
