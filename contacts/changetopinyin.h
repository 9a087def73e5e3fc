// Turns Chinese text into toneless pinyin, one fixed syllable per character of GB 2312, written
// together with the rest of the text unchanged: the spelling names are stored and sorted by.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class ChangeToPinYin : public QObject
{
    Q_OBJECT
public:
    explicit ChangeToPinYin(QObject *parent = nullptr);
    ~ChangeToPinYin() override;

    // Each unit of U+4E00..U+9FA5 becomes its syllable (nothing when the table lacks it); every
    // other unit is copied.
    QString toPinYin(const QString &text) const;
    // The syllable whose characters include ch; empty when none does.
    QString charToPinYin(const QString &ch) const;

    // The converter all instances share, for the spelling seams of the lower layers.
    static QString spell(const QString &text);

    // syllable -> every character read with it
    QMap<QString, QString> pinyinMap;
};
