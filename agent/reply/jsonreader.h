// Reads the agent's JSON replies as data. Values come out the way the agent's original client
// printed them (a script engine's text forms), and objects are walked in document order, which the
// parsers rely on: a later member of the same name wins, rows are kept in the order they came.
// Pure: QtCore and RapidJSON only.
#pragma once

#include <QByteArray>
#include <QString>

// RapidJSON's internal stack starts as a null buffer and computes null + n before its first
// allocation; harmless, but the sanitizers of the fuzz build stop on it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

#include <cstring>
#include <memory>

class JsonValue;

// One member of an object during an ordered walk.
struct JsonMember
{
    const char *name = nullptr;
    int nameLength = 0;
    const rapidjson::Value *value = nullptr;

    bool nameIs(const char *key) const
    {
        return int(std::strlen(key)) == nameLength && std::memcmp(name, key, size_t(nameLength)) == 0;
    }
    QString nameText() const { return QString::fromUtf8(name, nameLength); }
    inline JsonValue valueOf() const;
};

// A read-only view of one value of a parsed document; a default JsonValue stands for a value that
// is not there (a missing key), which reads as an empty text, false and 0.
class JsonValue
{
public:
    JsonValue() = default;
    explicit JsonValue(const rapidjson::Value *value) : m_value(value) {}

    bool isMissing() const { return m_value == nullptr; }
    bool isObject() const { return m_value && m_value->IsObject(); }
    bool isArray() const { return m_value && m_value->IsArray(); }
    bool isString() const { return m_value && m_value->IsString(); }
    bool isNumber() const { return m_value && m_value->IsNumber(); }
    bool isBool() const { return m_value && m_value->IsBool(); }
    bool isNull() const { return m_value && m_value->IsNull(); }

    // The value as text: a string unchanged; a number in its shortest round-trip form, integers
    // without exponent or ".0" below 1e21 ("5", "1.5", "123456789012", "1e+21"); "true"/"false";
    // "null"; an array's elements joined by "," (null elements empty, nested arrays joined the same
    // way); an object "[object Object]"; a missing value "".
    QString text() const;
    // Truthiness: false for a missing value, null, false, 0, NaN and the empty string; true otherwise.
    bool truthy() const;
    // The value as a number: strings are read as numeric literals (blank gives 0, anything else
    // that is no number NaN), true 1, false and null 0, arrays through their text, others NaN.
    double toNumber() const;
    // The number converted to a 32-bit integer: truncated and wrapped modulo 2^32; NaN and
    // infinities give 0.
    qint32 toInt32() const;

    // The member of that name; when the object repeats the name, the last one (as a script engine
    // reads an object literal). Missing for a non-object or an absent name.
    JsonValue member(const char *key) const;
    QString memberText(const char *key) const { return member(key).text(); }

    int size() const;

    // The ordered walk. For an object every member in document order, repeated names included;
    // for an array nothing (use forEachChild).
    template <class F>
    void forEachMember(F visit) const
    {
        if (!isObject())
            return;
        for (auto it = m_value->MemberBegin(); it != m_value->MemberEnd(); ++it) {
            JsonMember member;
            member.name = it->name.GetString();
            member.nameLength = int(it->name.GetStringLength());
            member.value = &it->value;
            visit(static_cast<const JsonMember &>(member));
        }
    }

    // The children in document order: an array's elements or an object's member values.
    template <class F>
    void forEachChild(F visit) const
    {
        if (isArray()) {
            for (auto it = m_value->Begin(); it != m_value->End(); ++it)
                visit(JsonValue(&*it));
        } else if (isObject()) {
            for (auto it = m_value->MemberBegin(); it != m_value->MemberEnd(); ++it)
                visit(JsonValue(&it->value));
        }
    }

    const rapidjson::Value *raw() const { return m_value; }

private:
    const rapidjson::Value *m_value = nullptr;
};

inline JsonValue JsonMember::valueOf() const { return JsonValue(value); }

// One parsed document. Lenient where an agent may be: trailing commas and NaN/Infinity are taken;
// anything else that is not one JSON value leaves the document invalid and its root missing.
class JsonDocument
{
public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(const JsonDocument &) = delete;
    JsonDocument &operator=(const JsonDocument &) = delete;

    bool parse(const char *utf8, size_t length);
    bool parse(const QByteArray &utf8) { return parse(utf8.constData(), size_t(utf8.size())); }
    bool parse(const QString &text) { return parse(text.toUtf8()); }
    // A reply as the processors hand it over (escaped, ending in "$"): unescaped, then parsed.
    bool parseAgentReply(const QString &reply);

    bool isValid() const { return m_valid; }
    JsonValue root() const;

private:
    std::unique_ptr<rapidjson::Document> m_document;
    bool m_valid = false;
};

// unescapeAgentText(reply).toUtf8(), in one pass: what the parsers read.
QByteArray agentReplyBytes(const QString &reply);

// The number in a script engine's text form (see JsonValue::text).
QString scriptNumberText(double value);
// A JSON number's text (as the reader checked it) as a double, correctly rounded; beyond the
// range of a double it overflows to infinity or underflows to zero, as in a script engine.
double jsonNumberFromText(const char *text, size_t length);
// A text read as a script engine reads a numeric string (see JsonValue::toNumber).
double scriptStringToNumber(const QString &text);
// ToInt32 of a number (see JsonValue::toInt32).
qint32 scriptToInt32(double value);

// The parse flags every reply is read with. The iterative parser keeps deep nesting off the stack;
// numbers come to us as text and are converted by the standard library (see JsonDocument::parse).
constexpr unsigned agentJsonParseFlags = rapidjson::kParseTrailingCommasFlag | rapidjson::kParseNanAndInfFlag
    | rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
