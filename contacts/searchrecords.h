// The hits of the global search (the lookup's entries are STUTACONTACTLIST of the reply records).
#pragma once

#include "store/replyrecords.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One contact hit: the contact (a number hit keeps only that number) and the matched text.
struct STUTACONTACTDATASEARCHRESULT
{
    STUTACONTACTDATA contact;
    QString matchedText;
};

// One message hit: the message (a hit in the text holds the excerpt as body) and the matched text.
struct STUSMSQUERYSEARCHRESULT
{
    STUSMSQUERY sms;
    QString matchedText;
};

Q_DECLARE_METATYPE(STUTACONTACTDATASEARCHRESULT)
Q_DECLARE_METATYPE(STUSMSQUERYSEARCHRESULT)
