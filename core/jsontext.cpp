/*
 * Builds JSON string content in a single pass over the text. jsonEscaped and jsonQuoted only
 * prepare a buffer for appendJsonEscaped, which shares appendControl with jsonEscapedControls.
 */
#include "core/jsontext.h"

namespace {

void appendControl(QString &out, QChar c)
{
    switch (c.unicode()) {
    case '\b': out += QLatin1String("\\b"); break;
    case '\f': out += QLatin1String("\\f"); break;
    case '\n': out += QLatin1String("\\n"); break;
    case '\r': out += QLatin1String("\\r"); break;
    case '\t': out += QLatin1String("\\t"); break;
    default: out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')); break;
    }
}

} // namespace

void appendJsonEscaped(QString &out, const QString &text)
{
    // Runs without anything to escape are appended whole.
    const QChar *run = text.constData();
    const QChar *const end = run + text.size();
    for (const QChar *c = run; c != end; ++c) {
        const ushort u = c->unicode();
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        // In a"b the quote ends the run "a", which is copied before the escaped quote; the next
        // run starts at b and is copied after the loop.
        out.append(run, int(c - run));
        run = c + 1;
        if (u < 0x20) {
            appendControl(out, *c);
        } else {
            out += QLatin1Char('\\');
            out += *c;
        }
    }
    out.append(run, int(end - run));
}

QString jsonEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    appendJsonEscaped(out, text);
    return out;
}

QString jsonQuoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 10);
    out += QLatin1Char('"');
    appendJsonEscaped(out, text);
    out += QLatin1Char('"');
    return out;
}

QString jsonEscapedControls(const QString &alreadyEscaped)
{
    QString out;
    out.reserve(alreadyEscaped.size());
    for (const QChar c : alreadyEscaped) {
        // Quotes and backslashes pass unchanged, since they already belong to escapes and would be
        // escaped twice.
        if (c.unicode() < 0x20)
            appendControl(out, c);
        else
            out += c;
    }
    return out;
}
