// The partner market of the walk-throughs: the fake web service serves the partner's page
// (tests/fixtures/marketwalk/partner.html) with two app links, the first app's package (built with
// aapt) and icon, and nothing for the second app's package; MARKETHOST names the service. The
// program reads downloaded packages with Debian's aapt and unzip, laid beside its adb.
#pragma once

#include "app/marketwebview.h"
#include "core/syscfg.h"
#include "fakes/fakewebservice.h"
#include "fakes/phonetestenv.h"

#include "tasktestsupport.h"
#include "testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QStandardPaths>
#include <QtTest>

namespace testsupport {

class PartnerMarket
{
public:
    // The page's two links, at their place on the page, and the ids its states are shown under.
    static inline const QPointF goodLink{120, 75};
    static inline const QPointF missingLink{120, 135};
    static inline const QString goodItem = QStringLiteral("777001_a");
    static inline const QString missingItem = QStringLiteral("777002_a");
    static constexpr const char *goodPackagePath = "/apps/walkgame.apk";
    static constexpr const char *missingPackagePath = "/apps/gone.apk";

    // Serves the market and points the program's configuration at it; call before the program
    // starts, and stop when the calling test function failed.
    void setUp(PhoneTestEnv &env)
    {
        QVERIFY2(TaskTestEnv::haveAapt(), "aapt is installed");
        for (const QString &tool : {QStringLiteral("aapt"), QStringLiteral("unzip")})
            QVERIFY(QFile::link(QStandardPaths::findExecutable(tool), env.adbDir() + QLatin1Char('/') + tool));
        QVERIFY(m_web.listen() != 0);
        // The other sections' pages.
        QVERIFY(m_web.loadFixtures(fixturePath(QStringLiteral("marketweb"))) > 0);
        QFile page(fixturePath(QStringLiteral("marketwalk/partner.html")));
        QVERIFY(page.open(QIODevice::ReadOnly));
        addGet("/1", "text/html; charset=utf-8", page.readAll().replace("@HOST@", m_web.hostAndPort().toLatin1()));
        const QString apk = TaskTestEnv::buildApkIn(env.home(), env.home() + QStringLiteral("/web/walkgame.apk"),
                                                    QStringLiteral("com.walk.game"), QStringLiteral("10"));
        QVERIFY(!apk.isEmpty());
        m_package = TaskTestEnv::readAll(apk);
        addGet(goodPackagePath, "application/vnd.android.package-archive", m_package);
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(QColor(40, 160, 60));
        QBuffer iconBytes;
        QVERIFY(iconBytes.open(QIODevice::WriteOnly) && icon.save(&iconBytes, "PNG"));
        addGet("/icons/walkgame.png", "image/png", iconBytes.data());
        QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "MARKETHOST", m_web.hostAndPort()), 0);
        QCOMPARE(WriteSysCfg(), 0);
    }

    FakeWebService &web() { return m_web; }
    QByteArray package() const { return m_package; }
    int requestsFor(const char *path) const { return m_web.targets().count(QLatin1String(path)); }

    // The partner's page on the market screen, once the screen is made.
    static MarketWebView *view(QQuickItem *root)
    {
        auto *page = root->findChild<QQuickItem *>(QStringLiteral("tarnPage"));
        return page ? page->property("webView").value<MarketWebView *>() : nullptr;
    }
    // The state the page shows beside an app's link: what the program last told it.
    static QString shownState(MarketWebView *view, const QString &item)
    {
        return view->evaluateJavaScript(QStringLiteral("document.getElementById('status-%1').textContent").arg(item))
            .toString();
    }

private:
    void addGet(const QByteArray &path, const QByteArray &type, const QByteArray &body)
    {
        FakeWebRoute route;
        route.method = "GET";
        route.path = path;
        route.headers = {{"Content-Type", type}};
        route.body = body;
        route.ranges = true;
        m_web.addRoute(route);
    }

    FakeWebService m_web;
    QByteArray m_package;
};

} // namespace testsupport
