// What the reply parsers need of subsystems that plug in later: the pinyin spelling of names and
// the device cache. The start-up installs them; until then names are spelt by the empty table
// (Chinese characters dropped, everything else kept) and the device cache is left alone.
#pragma once

#include <QString>

#include <functional>

// Spells a name in pinyin for sorting and search keys.
using NameSpellingFunction = std::function<QString(const QString &)>;
void setNameSpelling(const NameSpellingFunction &spell);
QString spellName(const QString &name);
// The spelling with no syllable table: U+4E00..U+9FA5 dropped, every other character copied.
QString spellWithoutTable(const QString &name);

// Renames a phone in the device cache: the entry with that flag whose device equals the serial or
// address (ignoring case) gets the model.
using DeviceCacheUpdate = std::function<void(const QString &device, const QString &flag, const QString &model)>;
void setDeviceCacheUpdate(const DeviceCacheUpdate &update);
void updateDeviceCache(const QString &device, const QString &flag, const QString &model);
