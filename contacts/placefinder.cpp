// The number rules and the reader of place.dat.
#include "contacts/placefinder.h"

#include "core/appenv.h"

#include <QtEndian>

namespace PlaceHelper {

namespace {

const char *const serviceNumbers[] = {"10000", "10001", "10010", "10011", "10086", "13800138000"};
// Each prefix has five digits; IP_PREFIX_RULE::process cuts the number at fixed positions that
// depend on it.
const char *const ipPrefixes[] = {"17951", "17909", "92233", "12593", "17911", "96139"};

// The file holds the header, the mobile ranges, the fixed-line entries, the place names and the
// card type names, in that order. With 2 ranges and 3 fixed-line entries the place names begin at
// 8 + 16 + 12 = 36.
constexpr qint64 headerSize = 8;
constexpr qint64 rangeSize = 8;
constexpr qint64 fixedSize = 4;
constexpr qint64 nameSize = 32;
constexpr int nameUnits = 16;
// The start of a mobile range is stored in 20 bits, so no larger key could be found; every
// six-digit key fits.
constexpr int largestKey = 0xFFFFF;

// secondDigit is the position after the leading 0. Codes such as 010 and 021 have three digits,
// others such as 0755 have four.
bool isLongAreaCode(const QString &number, int secondDigit)
{
    const QChar c = number.at(secondDigit);
    return c != QLatin1Char('1') && c != QLatin1Char('2');
}

} // namespace

bool CELL_OPERATOR_RULE::match(const QString &number) const
{
    for (const char *service : serviceNumbers) {
        if (number == QLatin1String(service))
            return true;
    }
    return false;
}

FilterResult CELL_OPERATOR_RULE::process(const QString &number) const
{
    return {2, number};
}

bool IP_PREFIX_RULE::match(const QString &number) const
{
    // At least nine characters must be present, since process reads positions 5 and 6 without
    // checking.
    if (number.size() <= 8)
        return false;
    for (const char *prefix : ipPrefixes) {
        if (number.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

FilterResult IP_PREFIX_RULE::process(const QString &number) const
{
    // Skips the five-digit prefix and the leading 1: 1795113812345678 gives the key 381234.
    if (number.size() == 16)
        return {1, number.mid(6, 6)};
    // 17951075512345678 gives 0755, because the digit after the 0 is neither 1 nor 2.
    if (number.at(5) == QLatin1Char('0'))
        return {0, number.mid(5, isLongAreaCode(number, 6) ? 4 : 3)};
    return {0, number.mid(5, 4)};
}

bool CELL_DEFAULT_RULE::match(const QString &number) const
{
    return (number.size() == 14 && number.startsWith(QLatin1String("+861")))
        || (number.size() == 13 && number.startsWith(QLatin1String("861")))
        || (number.size() == 11 && number.startsWith(QLatin1Char('1')));
}

FilterResult CELL_DEFAULT_RULE::process(const QString &number) const
{
    // match has tied each length to one form, so the length alone tells how much to skip.
    // +8613812345678, 8613812345678 and 13812345678 all give 381234.
    if (number.size() == 14)
        return {1, number.mid(4, 6)};
    if (number.size() == 13)
        return {1, number.mid(3, 6)};
    return {1, number.mid(1, 6)};
}

bool FIXLINE_DEFAULT_RULE::match(const QString &number) const
{
    // The minimum lengths ensure that process can cut a whole area code from each form.
    return (number.startsWith(QLatin1String("+860")) && number.size() >= 8)
        || (number.startsWith(QLatin1String("860")) && number.size() >= 7)
        || (number.startsWith(QLatin1Char('0')) && number.size() >= 4);
}

FilterResult FIXLINE_DEFAULT_RULE::process(const QString &number) const
{
    // After 86 or +86 the code always takes four characters, also for 01x and 02x.
    if (number.startsWith(QLatin1String("+860")))
        return {0, number.mid(3, 4)};
    if (number.startsWith(QLatin1String("860")))
        return {0, number.mid(2, 4)};
    return {0, number.left(isLongAreaCode(number, 1) ? 4 : 3)};
}

RuleChain::RuleChain()
{
    // The order matters: 13800138000 also has the shape of a mobile number, and so does an IP
    // prefix followed by six digits, so the mobile rule must come after both.
    m_rules.push_back(std::make_unique<CELL_OPERATOR_RULE>());
    m_rules.push_back(std::make_unique<IP_PREFIX_RULE>());
    m_rules.push_back(std::make_unique<CELL_DEFAULT_RULE>());
    m_rules.push_back(std::make_unique<FIXLINE_DEFAULT_RULE>());
}

FilterResult RuleChain::classify(const QString &number) const
{
    for (const auto &rule : m_rules) {
        if (rule->match(number))
            return rule->process(number);
    }
    return {};
}

QString serviceOperator(const QString &number)
{
    // An entry of serviceNumbers that is not named here would get an empty card type and therefore
    // no operator.
    if (number == QLatin1String("10010") || number == QLatin1String("10011"))
        return QStringLiteral("中国联通");
    if (number == QLatin1String("10086") || number == QLatin1String("13800138000"))
        return QStringLiteral("中国移动");
    if (number == QLatin1String("10000") || number == QLatin1String("10001"))
        return QStringLiteral("中国电信");
    return QString();
}

int digitsToInt(const QString &text)
{
    if (text.isEmpty())
        return -1;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
        // Checked after each digit, so a long text stops here before the int can overflow. Leading
        // zeros vanish: "0755" becomes 755.
        if (value > largestKey)
            return -1;
    }
    return value;
}

PlaceFinder::PlaceFinder()
    : PlaceFinder(sysInfoPaths().adbDir + QStringLiteral("/place.dat"))
{
}

PlaceFinder::PlaceFinder(const QString &path)
    : m_file(path)
{
    // When this fails the object still exists, but every lookup returns false.
    m_usable = m_file.open(QIODevice::ReadOnly) && readHeader();
    if (!m_usable)
        qWarning("place lookup: %s is missing or broken; numbers get no place", qUtf8Printable(path));
}

PlaceFinder::~PlaceFinder() = default;

PlaceFinder &PlaceFinder::instance()
{
    static PlaceFinder finder;
    return finder;
}

bool PlaceFinder::readHeader()
{
    uchar header[headerSize];
    if (m_file.read(reinterpret_cast<char *>(header), headerSize) != headerSize)
        return false;
    m_mobileCount = qFromLittleEndian<quint16>(header);
    m_fixedCount = qFromLittleEndian<quint16>(header + 2);
    m_placeCount = qFromLittleEndian<quint16>(header + 4);
    m_cardCount = qFromLittleEndian<quint16>(header + 6);
    // Ensures that each entry below its count lies inside the file; extra bytes at the end are
    // accepted. Counts of 2, 3, 4 and 5 need 8 + 16 + 12 + 32 * 9 = 324 bytes.
    const qint64 needed = headerSize + rangeSize * m_mobileCount + fixedSize * m_fixedCount
                        + nameSize * (m_placeCount + m_cardCount);
    return m_file.size() >= needed;
}

bool PlaceFinder::lookup(const QString &number)
{
    const FilterResult found = m_rules.classify(number);
    // Dropped before anything can fail, so that the fields of an earlier number are not taken for
    // the answer to this one.
    m_cachedNumber.clear();
    m_kind = qint16(found.kind);
    if (!m_usable || found.kind < 0)
        return false;

    // Collected in locals and stored only after the reads have succeeded, which keeps the cached
    // fields consistent with one another.
    QString place;
    QString cardType;
    int areaCode = -1;
    switch (found.kind) {
    case 1:
        if (!findMobile(found.key, &place, &cardType, &areaCode))
            return false;
        break;
    // A service number needs no read, yet it still fails above when the file is unusable.
    case 2:
        cardType = serviceOperator(found.key);
        place = QStringLiteral("客服热线");
        break;
    default:
        if (!findFixedLine(found.key, &place))
            return false;
        areaCode = digitsToInt(found.key);
        break;
    }
    m_place = place;
    m_cardType = cardType;
    m_areaCode = areaCode;
    m_cachedNumber = number;
    return true;
}

bool PlaceFinder::ensureLookedUp(const QString &number)
{
    // Lets several questions about one number share a single search. The empty test is needed
    // because a failed lookup leaves the cached number empty, and an empty number would then count
    // as a hit. Failures are not remembered, so they are looked up again.
    return (!m_cachedNumber.isEmpty() && number == m_cachedNumber) || lookup(number);
}

QString PlaceFinder::operatorOfCached() const
{
    if (m_kind == 0)
        return QStringLiteral("固话");
    // A number the file has no range for has no operator either.
    if (m_kind < 0 || m_cardType.isEmpty())
        return QString();
    // The card type names the carrier somewhere in its text; a non-empty type that names neither
    // of these two counts as the third. Service numbers pass through here as well, with the
    // operator's name as card type.
    if (m_cardType.contains(QStringLiteral("联通")))
        return QStringLiteral("中国联通");
    if (m_cardType.contains(QStringLiteral("移动")))
        return QStringLiteral("中国移动");
    return QStringLiteral("中国电信");
}

QString PlaceFinder::operatorName(const QString &number)
{
    return ensureLookedUp(number) ? operatorOfCached() : QString();
}

QString PlaceFinder::placeName(const QString &number)
{
    return ensureLookedUp(number) ? m_place : QString();
}

QString PlaceFinder::cardType(const QString &number)
{
    return ensureLookedUp(number) ? m_cardType : QString();
}

QString PlaceFinder::areaCodeText(const QString &number)
{
    ensureLookedUp(number);
    return QString();
}

QString PlaceFinder::format(const QString &number, const QString &pattern)
{
    const int length = pattern.size();
    if (length < 3)
        return pattern;
    QString out;
    int coveredTo = -1; // the last position a tag used
    // A three-character window moves one position at a time; positions inside a tag already
    // replaced are skipped through coveredTo. Only the pattern is scanned, so a tag inside an
    // inserted value stays as text. A tag whose lookup fails disappears.
    for (int i = 0; i <= length - 3; ++i) {
        const QStringRef tag = pattern.midRef(i, 3);
        QString value;
        bool isTag = true;
        if (tag == QLatin1String("$TT"))
            value = operatorName(number);
        else if (tag == QLatin1String("$PL"))
            value = placeName(number);
        else if (tag == QLatin1String("$CT"))
            value = cardType(number);
        else if (tag == QLatin1String("$DS"))
            value = areaCodeText(number);
        else
            isTag = false;
        if (isTag) {
            out += value;
            coveredTo = i + 2;
        } else if (i > coveredTo) {
            out += pattern.at(i);
        }
    }
    // The last two positions start no window, so they are copied here unless a tag covered them.
    // In "$PL ok" the loop writes the place and the blank, and this adds "ok".
    for (int i = qMax(length - 2, coveredTo + 1); i < length; ++i)
        out += pattern.at(i);
    return out;
}

bool PlaceFinder::readWord(qint64 offset, quint32 *word)
{
    uchar bytes[4];
    // Seeks to an absolute offset each time, so no caller depends on where an earlier read left
    // the file.
    if (!m_file.seek(offset) || m_file.read(reinterpret_cast<char *>(bytes), 4) != 4)
        return false;
    *word = qFromLittleEndian<quint32>(bytes);
    return true;
}

bool PlaceFinder::readName(qint64 offset, QString *name)
{
    uchar bytes[nameSize];
    if (!m_file.seek(offset) || m_file.read(reinterpret_cast<char *>(bytes), nameSize) != nameSize)
        return false;
    name->clear();
    // A name ends at its first zero unit; one that fills all 16 units has no terminator.
    for (int i = 0; i < nameUnits; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(bytes + 2 * i);
        if (unit == 0)
            break;
        name->append(QChar(unit));
    }
    return true;
}

bool PlaceFinder::readPlaceName(quint32 index, QString *name)
{
    // The index comes from a table entry in the file. One past the count makes the whole lookup
    // fail.
    if (index >= quint32(m_placeCount))
        return false;
    return readName(headerSize + rangeSize * m_mobileCount + fixedSize * m_fixedCount + nameSize * index, name);
}

bool PlaceFinder::readCardTypeName(quint32 index, QString *name)
{
    if (index >= quint32(m_cardCount))
        return false;
    // Card type names directly follow the place names, hence the shift by m_placeCount. With 2
    // ranges, 3 fixed-line entries and 4 places, card type 1 lies at 36 + 32 * 5 = 196.
    return readName(headerSize + rangeSize * m_mobileCount + fixedSize * m_fixedCount
                        + nameSize * (m_placeCount + qint64(index)),
                    name);
}

// False only when the file cannot be read; a key in no range is found with empty texts.
bool PlaceFinder::findMobile(const QString &key, QString *place, QString *cardType, int *areaCode)
{
    place->clear();
    cardType->clear();
    *areaCode = -1;
    const int k = digitsToInt(key);
    if (k < 0)
        return true;
    // The search relies on ranges in ascending order that do not overlap. An empty table gives
    // high = -1 and skips the loop.
    int low = 0;
    int high = m_mobileCount - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        quint32 wordA = 0;
        quint32 wordB = 0;
        if (!readWord(headerSize + rangeSize * mid, &wordA) || !readWord(headerSize + rangeSize * mid + 4, &wordB))
            return false;
        // wordB holds the first key in its low 20 bits and the place index in the upper 12. wordA
        // holds the span in 5 bits, the area code in 11 and the card type index in the upper 16.
        const int start = int(wordB & 0xFFFFF);
        const int span = int(wordA & 0x1F);
        // The span is inclusive: start 381234 with span 3 covers 381234 to 381237.
        if (start + span < k) {
            low = mid + 1;
        } else if (k >= start) {
            *areaCode = int((wordA >> 5) & 0x7FF);
            return readPlaceName(wordB >> 20, place) && readCardTypeName(wordA >> 16, cardType);
        } else {
            high = mid - 1;
        }
    }
    return true;
}

bool PlaceFinder::findFixedLine(const QString &key, QString *place)
{
    place->clear();
    const int k = digitsToInt(key);
    if (k < 0)
        return true;
    // Fixed-line entries begin right after the mobile ranges and must ascend by area code for this
    // search.
    const qint64 base = headerSize + rangeSize * m_mobileCount;
    int low = 0;
    int high = m_fixedCount - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        quint32 word = 0;
        if (!readWord(base + fixedSize * mid, &word))
            return false;
        // The low 16 bits are the area code as a number, 755 for "0755"; the high 16 bits are the
        // place index.
        const int code = int(word & 0xFFFF);
        if (code < k)
            low = mid + 1;
        else if (code > k)
            high = mid - 1;
        else
            return readPlaceName(word >> 16, place);
    }
    // An area code that is not in the table still counts as found, with an empty place, so lookup
    // returns true and caches it.
    return true;
}

} // namespace PlaceHelper
