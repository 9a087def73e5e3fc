/*
 * Turns the market's web replies into stored update information and into the details pane's
 * answer. Update information is parsed first and then followed by reload signals for the app
 * lists. For details, appDetailsAnswer builds a list of texts from the JSON body, and the
 * processor sends it with the exchange's error flag.
 */
#include "processors/marketprocessors.h"

#include "agent/reply/jsonreader.h"
#include "agent/reply/marketreplies.h"
#include "core/commandcode.h"
#include "core/jsontext.h"
#include "core/uinotifier.h"
#include "processors/startupseams.h"

#include <QRegularExpression>

void ProcessAndroidUpdateInfo::process()
{
    if (error)
        return;
    // Stored before the signals go out, so the reloaded app lists can take the new information
    // into account.
    parseUpdateInfoReply(QString::fromUtf8(webReply.body));
    if (!startupSessionHooks().appMovesPending()) {
        emit signalGetAllApps();
        emit signalGetAllUpdateApps();
    }
}

namespace {

// One object per permission of a group, in the market's order: {"flag","limittitle","contents"},
// each text a proper JSON string.
void appendPermissions(QString *text, const JsonValue &group, const QString &flag)
{
    // Each object ends with a comma, so the two groups can be appended one after the other. The
    // caller removes the final one.
    group.forEachMember([&](const JsonMember &permission) {
        *text += QStringLiteral("{\"flag\":") + jsonQuoted(flag) + QStringLiteral(",\"limittitle\":")
                 + jsonQuoted(permission.nameText()) + QStringLiteral(",\"contents\":")
                 + jsonQuoted(permission.valueOf().text()) + QStringLiteral("},");
    });
}

} // namespace

QStringList appDetailsAnswer(const QByteArray &body, const QString &askingPackage)
{
    JsonDocument document;
    document.parse(body);
    const JsonValue root = document.root();
    const JsonValue data = root.member("data");
    // Both are needed: the success mark as the text "1" and a data object. Otherwise the answer
    // has one empty entry instead of nine.
    if (root.memberText("issucc") != QLatin1String("1") || !data.isObject())
        return QStringList{QString()};

    // Matches one whitespace character, and remove() takes out every match: "My App" becomes
    // "MyApp".
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QString permissions = QStringLiteral("[");
    const JsonValue groups = data.member("permission");
    appendPermissions(&permissions, groups.member("dangerous"), QStringLiteral("dangrous"));
    appendPermissions(&permissions, groups.member("normal"), QStringLiteral("normal"));
    // The last object's comma goes; without permissions the "[" goes, and "]" stands for none.
    permissions.chop(1);
    permissions += QLatin1Char(']');

    // The entries have no names, so their order is the contract with the receiver.
    return QStringList{data.memberText("label").remove(blanks),
                       data.memberText("version_name"),
                       data.memberText("stars"),
                       data.memberText("description"),
                       data.memberText("icon"),
                       data.memberText("size"),
                       data.memberText("package"),
                       permissions,
                       askingPackage};
}

void ProcessAndroidAppDetailsInfo::process()
{
    UiNotifier::instance()->respond(error, CommandCode::TRADE_TARN_MARKET_DETAIL,
                                    appDetailsAnswer(webReply.body, webReply.extra));
}
