// One package's update information from the partner market, as its update-information reader
// hands it to the local database.
#pragma once

#include <QString>

struct STUAPPUPDATEINFO
{
    QString packageName;
    bool updatable = false;
    QString downloadUrl;
    double stars = 0;
    QString iconUrl;
    QString appId;
};
