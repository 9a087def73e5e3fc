// The installed-apps list of a phone with 2,000 apps: times the query that turns the program-wide
// list into the model's rows, hands them to the GUI thread and lets the model sort them (goal: at
// most 20 ms). Prints the best of five rounds.
//   bench_appmodel
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "market/marketdatamodel.h"
#include "processors/storedatabasehooks.h"
#include "store/abstractdbmanager.h"
#include "store/appmodelfeed.h"
#include "store/cdbquerythread.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    installStoreDatabaseHooks();
    MarketDataModel installed;
    MarketDataModel updatable;
    MarketModelFeed feed(&installed, &updatable);
    setAppModelFeed(&feed);

    constexpr int phoneApps = 2000;
    QList<STUAPPDETAILSINFO> apps;
    for (int i = 0; i < phoneApps; ++i) {
        STUAPPDETAILSINFO a;
        a.packageName = QStringLiteral("com.vendor%1.app%2").arg(i % 97).arg(i);
        a.appName = QStringLiteral("App %1").arg(i);
        // Spellings spread over the alphabet, in no order.
        a.firstLetter = QString(QChar('a' + (i * 7919) % 26)) + QStringLiteral("pp%1").arg(i);
        a.versionName = QStringLiteral("1.%1").arg(i % 10);
        a.versionCode = QString::number(i);
        a.appSize = QString::number((i * 104729) % 90000);
        a.appPath = QStringLiteral("/data/app/%1.apk").arg(a.packageName);
        a.iconUrl = QStringLiteral("/tmp/icons/%1.png").arg(a.packageName);
        apps.append(a);
    }
    allApps.replace(apps);

    qint64 best = -1;
    for (int round = 0; round < 5; ++round) {
        installed.clear();
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<AbstractDbManager> query(createLocalQuery(CommandCode::QUERY_LOACAL_MARKET_TOTAL));
        query->execute(CommandCode::QUERY_LOACAL_MARKET_TOTAL, {QString()});
        while (installed.getCount() != phoneApps)
            QCoreApplication::processEvents();
        const qint64 us = timer.nsecsElapsed() / 1000;
        best = best < 0 ? us : std::min(best, us);
    }
    std::printf("100026 on %d apps (rows built, handed over, sorted): %.2f ms (goal <= 20 ms)\n", phoneApps,
                best / 1000.0);
    setAppModelFeed(nullptr);
    return 0;
}
