// The place of a Chinese phone number: its kind, operator, province or city and card type, read from
// place.dat in the tools folder with seeks and binary searches, never loaded whole.
#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace PlaceHelper {

// What a number is: kind -1 none, 0 fixed line, 1 mobile, 2 service number; key the six mobile
// digits after the leading 1, the area code's digits, or the whole service number.
struct FilterResult
{
    int kind = -1;
    QString key;
};

class FilterRule
{
public:
    virtual ~FilterRule() = default;
    virtual bool match(const QString &number) const = 0;
    virtual FilterResult process(const QString &number) const = 0;
};

// The carriers' own service numbers (10086 ...).
class CELL_OPERATOR_RULE : public FilterRule
{
public:
    bool match(const QString &number) const override;
    FilterResult process(const QString &number) const override;
};

// A number dialled behind a carrier's IP prefix (17951 ...).
class IP_PREFIX_RULE : public FilterRule
{
public:
    bool match(const QString &number) const override;
    FilterResult process(const QString &number) const override;
};

// An 11-digit mobile number, also with 86 or +86 before it.
class CELL_DEFAULT_RULE : public FilterRule
{
public:
    bool match(const QString &number) const override;
    FilterResult process(const QString &number) const override;
};

// A fixed-line number with its area code, also with 86 or +86 before it.
class FIXLINE_DEFAULT_RULE : public FilterRule
{
public:
    bool match(const QString &number) const override;
    FilterResult process(const QString &number) const override;
};

// The four rules in the order they are asked; the first that accepts a number classifies it.
class RuleChain
{
public:
    RuleChain();
    FilterResult classify(const QString &number) const;

private:
    std::vector<std::unique_ptr<FilterRule>> m_rules; // owned
};

// The operator of a carrier's service number; empty for any other number.
QString serviceOperator(const QString &number);
// The decimal value of a text of digits; -1 when it is empty, holds anything but digits or passes
// the range of a key, so such a key finds nothing in the file.
int digitsToInt(const QString &text);

class PlaceFinder
{
public:
    // Opens place.dat in the tools folder (ADBDIR).
    PlaceFinder();
    explicit PlaceFinder(const QString &path);
    ~PlaceFinder();
    PlaceFinder(const PlaceFinder &) = delete;
    PlaceFinder &operator=(const PlaceFinder &) = delete;

    // The program's one finder, made on first use; GUI thread only (it keeps a file position and
    // the last answer).
    static PlaceFinder &instance();

    // Classifies and looks the number up; true for a fixed-line, mobile or service number even
    // when the file holds no place for it. A missing or broken file fails every lookup.
    bool lookup(const QString &number);
    QString operatorName(const QString &number);
    QString placeName(const QString &number);
    QString cardType(const QString &number);
    QString areaCodeText(const QString &number);
    // Fills $TT (operator), $PL (place), $CT (card type) and $DS (nothing) in pattern.
    QString format(const QString &number, const QString &pattern);

private:
    bool readHeader();
    bool ensureLookedUp(const QString &number);
    QString operatorOfCached() const;
    bool findMobile(const QString &key, QString *place, QString *cardType, int *areaCode);
    bool findFixedLine(const QString &key, QString *place);
    bool readPlaceName(quint32 index, QString *name);
    bool readCardTypeName(quint32 index, QString *name);
    bool readName(qint64 offset, QString *name);
    bool readWord(qint64 offset, quint32 *word);

    int m_mobileCount = 0;
    int m_fixedCount = 0;
    int m_placeCount = 0;
    int m_cardCount = 0;
    QString m_cachedNumber;
    QString m_cardType;
    QString m_place;
    int m_areaCode = -1;
    qint16 m_kind = -1;
    RuleChain m_rules;
    QFile m_file;
    bool m_usable = false;
};

} // namespace PlaceHelper
