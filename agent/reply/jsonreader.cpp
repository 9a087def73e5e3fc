/*
 * Parses the agent's JSON replies and reads their values by the conversion rules of a script
 * engine. A reply is first unescaped to UTF-8 bytes, then rapidjson's reader sends its events
 * through a handler into the document, and root() gives access to the result. The JsonValue
 * objects point into that document, so they must not outlive it or be used after it parses again.
 * Text and number conversions meet in the free functions, which also turn strings and arrays into
 * numbers by way of their text.
 */
#include "agent/reply/jsonreader.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Arrays nested deeper than this read as empty inside their parent, so a hostile reply cannot
// exhaust the stack while it is printed.
constexpr int maxJoinDepth = 256;

// Declared ahead because the two functions call each other: an array prints its elements, and an
// element may be an array.
QString valueText(const rapidjson::Value &value, bool insideArray, int depth);

// Array.prototype.join(","): null elements are empty, everything else is its own text.
QString joinedArray(const rapidjson::Value &array, int depth)
{
    QString out;
    // The outermost array has depth 0 and each array inside it adds one, so the nested calls end
    // here whatever the input holds.
    if (depth > maxJoinDepth)
        return out;
    bool first = true;
    for (auto it = array.Begin(); it != array.End(); ++it) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += valueText(*it, true, depth + 1);
    }
    return out;
}

QString valueText(const rapidjson::Value &value, bool insideArray, int depth)
{
    switch (value.GetType()) {
    case rapidjson::kNullType:
        // A null on its own prints as "null", but inside an array it leaves an empty place:
        // [1,null,2] gives "1,,2".
        return insideArray ? QString() : QStringLiteral("null");
    case rapidjson::kFalseType:
        return QStringLiteral("false");
    case rapidjson::kTrueType:
        return QStringLiteral("true");
    case rapidjson::kStringType:
        return QString::fromUtf8(value.GetString(), int(value.GetStringLength()));
    case rapidjson::kNumberType:
        return scriptNumberText(value.GetDouble());
    case rapidjson::kArrayType:
        return joinedArray(value, depth);
    case rapidjson::kObjectType:
        return QStringLiteral("[object Object]");
    }
    return QString();
}

// Builds the document from the reader's events. Numbers arrive as their text and become doubles
// through std::from_chars, correctly rounded; the library's own full-precision conversion reads
// outside its tables for some inputs (a zero with a large exponent such as 0e51).
struct ReplyHandler
{
    // The document is its own event handler, so the calls below simply forward to it and build the
    // values on its internal stack. Each returns whether parsing may go on.
    rapidjson::Document &document;

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned i) { return document.Uint(i); }
    bool Int64(int64_t i) { return document.Int64(i); }
    bool Uint64(uint64_t i) { return document.Uint64(i); }
    bool Double(double d) { return document.Double(d); }
    // The text is converted before the call returns, so the reader's copy flag has no use here.
    bool RawNumber(const char *text, rapidjson::SizeType length, bool)
    {
        return document.Double(jsonNumberFromText(text, length));
    }
    bool String(const char *text, rapidjson::SizeType length, bool copy)
    {
        return document.String(text, length, copy);
    }
    bool StartObject() { return document.StartObject(); }
    bool Key(const char *text, rapidjson::SizeType length, bool copy) { return document.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType count) { return document.EndObject(count); }
    bool StartArray() { return document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return document.EndArray(count); }

};

bool isScriptSpace(QChar c)
{
    return c.isSpace() || c == QChar(0xFEFF);
}

} // namespace

double jsonNumberFromText(const char *text, size_t length)
{
    const char *end = text + length;
    // On an out-of-range result from_chars leaves value unchanged, so the sign has to be kept
    // separately: -1e400 becomes minus infinity and -1e-400 becomes -0.
    const bool negative = length > 0 && *text == '-';
    double value = 0;
    const auto parsed = std::from_chars(text, end, value);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Too large overflows to infinity, too small underflows to zero, as in a script engine.
        const char *e = std::find_if(text, end, [](char c) { return c == 'e' || c == 'E'; });
        const bool tiny = e != end && e + 1 != end && e[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative)
            value = -value;
    }
    return value;
}

// Prints a double as a script engine would. Special values and whole numbers leave early; the rest
// is split into digits and a decimal exponent, which decide between plain and exponent notation.
QString scriptNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0)
        return QStringLiteral("0"); // -0 as well
    // Whole numbers below 2^53 are exact and print as plain integers; the common case of the
    // table pulls (ids, dates, flags).
    if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value))
        return QString::number(qint64(value));
    // The layout code below counts digits, so it must not meet a minus sign.
    if (value < 0)
        return QLatin1Char('-') + scriptNumberText(-value);

    // The shortest digits that read back as the same double, and their decimal exponent.
    char buffer[64];
    // Without a precision, to_chars picks the shortest form that reads back the same: 1234.5 gives
    // "1.2345e+03", from which digits becomes "12345" and exponent 3.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const char *end = result.ptr;
    const char *e = buffer;
    while (e < end && *e != 'e')
        ++e;
    QByteArray digits;
    for (const char *p = buffer; p < e; ++p) {
        if (*p != '.')
            digits += *p;
    }
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over first.
    if (e < end)
        std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);

    const int k = digits.size();
    // For 1234.5, k is 5 and n is 4, so the point goes after the fourth digit. 1e20 has n 21 and
    // prints in full, while 1e21 has n 22 and prints as "1e+21". At the small end 0.000001 has n
    // -5 and stays plain, but 0.00000015 has n -6 and prints as "1.5e-7".
    const int n = exponent + 1; // value = 0.digits * 10^n
    QByteArray out;
    if (k <= n && n <= 21) {
        out = digits + QByteArray(n - k, '0');
    } else if (0 < n && n <= 21) {
        out = digits.left(n) + '.' + digits.mid(n);
    } else if (-6 < n && n <= 0) {
        out = "0." + QByteArray(-n, '0') + digits;
    } else {
        const int shown = n - 1;
        out = digits.left(1);
        if (k > 1)
            out += '.' + digits.mid(1);
        out += 'e';
        out += shown < 0 ? '-' : '+';
        out += QByteArray::number(std::abs(shown));
    }
    return QString::fromLatin1(out);
}

// Converts the whole text or nothing: blank text is 0, and leftover characters, as in "12px", give
// NaN.
double scriptStringToNumber(const QString &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && isScriptSpace(text.at(begin)))
        ++begin;
    while (end > begin && isScriptSpace(text.at(end - 1)))
        --end;
    if (begin == end)
        return 0;
    const QString s = text.mid(begin, end - begin);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Tested before the sign is taken off, so "-0x10" is NaN. A bare "0x" is too short for this
    // branch and fails as a decimal at its "x".
    if (s.size() > 2 && s.at(0) == QLatin1Char('0') && (s.at(1) == QLatin1Char('x') || s.at(1) == QLatin1Char('X'))) {
        double v = 0;
        for (int i = 2; i < s.size(); ++i) {
            const int digit = QStringLiteral("0123456789abcdef").indexOf(s.at(i).toLower());
            if (digit < 0)
                return nan;
            // Adding up in a double means long literals lose precision instead of overflowing an
            // integer. "0x1F" gives 1 * 16 + 15 = 31.
            v = v * 16 + digit;
        }
        return v;
    }

    int i = 0;
    bool negative = false;
    if (s.at(0) == QLatin1Char('+') || s.at(0) == QLatin1Char('-')) {
        negative = s.at(0) == QLatin1Char('-');
        i = 1;
    }
    const QString rest = s.mid(i);
    if (rest == QLatin1String("Infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // A decimal literal: digits, an optional fraction and an optional exponent, at least one digit
    // before the exponent.
    int p = 0;
    int mantissaDigits = 0;
    // isDigit() also accepts the digits of other scripts, hence the extra ASCII limit.
    while (p < rest.size() && rest.at(p).isDigit() && rest.at(p).unicode() < 128) {
        ++p;
        ++mantissaDigits;
    }
    if (p < rest.size() && rest.at(p) == QLatin1Char('.')) {
        ++p;
        while (p < rest.size() && rest.at(p).unicode() >= '0' && rest.at(p).unicode() <= '9') {
            ++p;
            ++mantissaDigits;
        }
    }
    // "5." and ".5" both pass with one digit, while "." and "e5" have none and are NaN.
    if (mantissaDigits == 0)
        return nan;
    if (p < rest.size() && (rest.at(p) == QLatin1Char('e') || rest.at(p) == QLatin1Char('E'))) {
        ++p;
        if (p < rest.size() && (rest.at(p) == QLatin1Char('+') || rest.at(p) == QLatin1Char('-')))
            ++p;
        int expDigits = 0;
        while (p < rest.size() && rest.at(p).unicode() >= '0' && rest.at(p).unicode() <= '9') {
            ++p;
            ++expDigits;
        }
        if (expDigits == 0)
            return nan;
    }
    if (p != rest.size())
        return nan;

    // After the checks above only ASCII is left, so the conversion loses nothing. The sign is no
    // longer part of the text and is applied at the return.
    QByteArray latin = rest.toLatin1();
    if (latin.startsWith('.'))
        latin.prepend('0');
    double v = 0;
    const auto parsed = std::from_chars(latin.constData(), latin.constData() + latin.size(), v);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Too large overflows to infinity, too small underflows to zero, as in a script engine.
        const int ePos = latin.toLower().indexOf('e');
        const bool tiny = ePos >= 0 && latin.mid(ePos + 1).startsWith('-');
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -v : v;
}

// Wraps modulo 2^32 into the signed range: 4294967297 gives 1 and 3000000000 gives -1294967296.
// The reduction must come before the cast, because casting a double outside the target's range is
// undefined. NaN and the infinities give 0.
qint32 scriptToInt32(double value)
{
    if (!std::isfinite(value) || value == 0)
        return 0;
    const double two32 = 4294967296.0;
    double t = std::trunc(value);
    t = std::fmod(t, two32);
    if (t < 0)
        t += two32;
    if (t >= 2147483648.0)
        t -= two32;
    return qint32(t);
}

// An absent value reads as empty text, unlike a JSON null, which reads as "null".
QString JsonValue::text() const
{
    return m_value ? valueText(*m_value, false, 0) : QString();
}

// The text "0" and an empty array count as true; among strings just the empty one is false.
bool JsonValue::truthy() const
{
    if (!m_value)
        return false;
    switch (m_value->GetType()) {
    case rapidjson::kNullType:
    case rapidjson::kFalseType:
        return false;
    case rapidjson::kTrueType:
        return true;
    case rapidjson::kStringType:
        return m_value->GetStringLength() > 0;
    case rapidjson::kNumberType: {
        const double d = m_value->GetDouble();
        return d != 0 && !std::isnan(d);
    }
    case rapidjson::kArrayType:
    case rapidjson::kObjectType:
        return true;
    }
    return false;
}

// An absent value is NaN while a JSON null is 0, so callers can tell them apart here, though
// toInt32() makes both 0. Arrays convert through their joined text: [] gives 0, ["5"] gives 5 and
// [1,2] gives NaN.
double JsonValue::toNumber() const
{
    if (!m_value)
        return std::numeric_limits<double>::quiet_NaN();
    switch (m_value->GetType()) {
    case rapidjson::kNullType:
    case rapidjson::kFalseType:
        return 0;
    case rapidjson::kTrueType:
        return 1;
    case rapidjson::kNumberType:
        return m_value->GetDouble();
    case rapidjson::kStringType:
    case rapidjson::kArrayType:
        return scriptStringToNumber(text());
    case rapidjson::kObjectType:
        break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

qint32 JsonValue::toInt32() const
{
    return scriptToInt32(toNumber());
}

JsonValue JsonValue::member(const char *key) const
{
    if (!isObject())
        return JsonValue();
    const rapidjson::SizeType keyLength = rapidjson::SizeType(std::strlen(key));
    // The search runs on after a match so that the last of duplicate keys wins: {"id":1,"id":2}
    // yields 2. With no match the pointer stays null and the result is an absent value.
    const rapidjson::Value *found = nullptr;
    for (auto it = m_value->MemberBegin(); it != m_value->MemberEnd(); ++it) {
        if (it->name.GetStringLength() == keyLength && std::memcmp(it->name.GetString(), key, keyLength) == 0)
            found = &it->value;
    }
    return JsonValue(found);
}

int JsonValue::size() const
{
    if (isArray())
        return int(m_value->Size());
    if (isObject())
        return int(m_value->MemberCount());
    return 0;
}

JsonDocument::JsonDocument() : m_document(new rapidjson::Document) {}

JsonDocument::~JsonDocument() = default;

// Returns false for malformed input, and also for a null or empty buffer, since empty text is no
// JSON. Strings are copied into the document, so the caller's buffer may go away after the call.
bool JsonDocument::parse(const char *utf8, size_t length)
{
    // Declared outside the lambda because Populate returns the document and not the outcome.
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document &document) {
        ReplyHandler handler{document};
        rapidjson::MemoryStream memory(utf8 ? utf8 : "", utf8 ? length : 0);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
        rapidjson::Reader reader;
        result = reader.Parse<agentJsonParseFlags>(input, handler);
        return !result.IsError();
    };
    // Populate takes over the new root just when the generator returns true. After an error the
    // document still holds its former content, which is why root() checks m_valid.
    m_document->Populate(generate);
    m_valid = !result.IsError();
    return m_valid;
}

QByteArray agentReplyBytes(const QString &reply)
{
    // unescapeAgentText in one pass over the UTF-8 bytes: the markers go and the terminator is
    // dropped on the text, then the escape pairs are undone on the bytes. "#", "@" and "&" are
    // ASCII and never part of a multi-byte sequence, and a left-to-right decoder gives what the
    // two successive replacements give ("#@" -> "$", then "#&" -> "#").
    static const QString doneMarker = QStringLiteral("{\"state\":\"done\"}$");
    // The marker must go before the last character is cut, because it ends in "$" itself:
    // {"a":1}${"state":"done"}$ becomes {"a":1}$ and then {"a":1}. The cut removes whatever
    // character is last, so callers pass the reply with its terminator still on.
    QString text = reply;
    if (text.contains(doneMarker))
        text.remove(doneMarker);
    text.chop(1);
    QByteArray bytes = text.toUtf8();
    // Decoding happens in place. data() is called first because it may detach the buffer, and
    // constData() then points into the same one. Writing never overtakes reading, since a pair of
    // bytes shrinks to one.
    char *out = bytes.data();
    const char *in = bytes.constData();
    const char *end = in + bytes.size();
    char *write = out;
    while (in < end) {
        // A "#" at the very end or before another character is kept as it is. The output is not
        // scanned again, so "#&@" gives "#@" and not "$".
        if (*in == '#' && in + 1 < end && (in[1] == '@' || in[1] == '&')) {
            *write++ = in[1] == '@' ? '$' : '#';
            in += 2;
        } else {
            *write++ = *in++;
        }
    }
    bytes.truncate(int(write - out));
    return bytes;
}

bool JsonDocument::parseAgentReply(const QString &reply)
{
    return parse(agentReplyBytes(reply));
}

// After a failed parse this is an absent value, whose reads give empty text, false or NaN, so a
// caller can read members without checking first.
JsonValue JsonDocument::root() const
{
    return m_valid ? JsonValue(m_document.get()) : JsonValue();
}
