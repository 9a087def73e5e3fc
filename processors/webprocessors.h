// Processors of the partner market's replies that the home page reads.
#pragma once

#include "processors/abstractdatamanager.h"

// 20012: the home page's recommendations; the reply body goes to the screens as received (UTF-8),
// with the exchange's error flag, so a failed exchange shows as a failure.
class ProcessAndroidAppRecommend : public AbstractDataManager
{
    Q_OBJECT
public:
    using AbstractDataManager::AbstractDataManager;

protected:
    void process() override;
};

// 20005: the apps a user of the package may like, for the market page of that package (the
// request's package travels in the reply's extra): [body, package] when the market says "issucc"
// "1", ["", package] otherwise, with the exchange's error flag.
class ProcessAndroidAppGuassFav : public AbstractDataManager
{
    Q_OBJECT
public:
    using AbstractDataManager::AbstractDataManager;

protected:
    void process() override;
};
