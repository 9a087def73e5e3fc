// Every command code the screens send goes down a channel that knows it: a code sent with
// slotRequestData has a row in the dispatcher (MARLO::requestData) or in the local-query table, and
// a code sent with slotResponseNotifyUI has a row in the UI-side requests (MARLO::responseNotifyUI).
// A code on the wrong channel is a dead button: nothing happens and nothing is said.
//
// The sends are read from the screens as packed into the program (QML and JavaScript under :/UI):
// the code argument of every call of the two slots, resolved through Cmd.js as the screens do
// (Cmd.NAME under any alias, BASE*n+m, plain numbers, both arms of a choice). A code that reaches the
// slot through a small function of the screen (request(code, args), notify(code, args), ...) is
// followed to that function's callers; a code held in a property (thumbnailCode, rows[i].code) to
// the values the screens bind to it. The few sends whose code comes from a notification the screen
// answers are listed below with the codes they can carry.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/qmltypes.h"
#include "core/commandcode.h"
#include "store/abstractdbmanager.h"
#include "store/cdbquerythread.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

using namespace CommandCode;

namespace {

const QString requestSlot = QStringLiteral("slotRequestData");
const QString windowSlot = QStringLiteral("slotResponseNotifyUI");

// Where the code stands among a slot's arguments.
int codePosition(const QString &slot)
{
    return slot == windowSlot ? 1 : 0;
}

struct Source
{
    QString path;
    QString text;
    QStringList cmdAliases;  // the names Cmd.js is imported under
};

// One send: a call of a bridge slot (or of a function that passes its argument on to one).
struct Send
{
    QString path;
    int line = 0;
    QString slot;
    QString expression;  // the code argument as written
};

// Sends whose codes the screens' text alone does not tell: the code of a notification the screen
// answers, or a code property sent only under a condition. The screen, the slot, the expression and
// the codes that can go (each name also checked to stand in the screens).
struct AnsweredNotice
{
    QString path;
    QString slot;
    QString expression;
    QStringList codes;
};

const QList<AnsweredNotice> &answeredNotices()
{
    static const QList<AnsweredNotice> list{
        // The message page's counts are asked again when a count notice arrives.
        {QStringLiteral(":/UI/qml/message/MessageLeftUI.qml"), requestSlot, QStringLiteral("code"),
         {QStringLiteral("SET_SMS_THREAD_TOTAL_COUNT"), QStringLiteral("SET_UNREAD_SMS_TOTAL_COUNT"),
          QStringLiteral("SET_DRAFT_SMS_TOTAL_COUNT")}},
        // The market menu's counts, likewise.
        {QStringLiteral(":/UI/qml/market/MarketUI.qml"), requestSlot, QStringLiteral("code"),
         {QStringLiteral("LOCAL_SOFT_COUNT"), QStringLiteral("UPDATE_SOFT_COUNT")}},
        // The contact page's counts and groups, likewise.
        {QStringLiteral(":/UI/qml/contact/ContactUi.qml"), requestSlot, QStringLiteral("code"),
         {QStringLiteral("STARRED_NUMBER_CHANGED"), QStringLiteral("ALL_GROUPS_NUMBER_CHANGED"),
          QStringLiteral("CALLS_GROUPS_DATA_CHANGED"), QStringLiteral("GROUPS_DATA_CHANGED"),
          QStringLiteral("GROUPS_DATA_INSERT")}},
        // Of the market pages, only those that answer the installed-status question send their
        // status code (answersStatusQuery).
        {QStringLiteral(":/UI/qml/market/marketNetwork/MarketWebPage.qml"), requestSlot, QStringLiteral("statusCode"),
         {QStringLiteral("APP_UI_TARNMARKET_STATUS"), QStringLiteral("APP_UI_MUMAYI_MARKET_STATUS")}},
        // The task list answers the window's deletion notices with the same code and its rows.
        {QStringLiteral(":/UI/qml/topMenuControl/TaskMangerModel.qml"), windowSlot, QStringLiteral("code"),
         {QStringLiteral("MENTIONS_UI_DEL_DOWNLOAD_ALL"), QStringLiteral("MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL"),
          QStringLiteral("MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING"), QStringLiteral("MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL_GOING"),
          QStringLiteral("MENTIONS_UI_DEL_DOWNLOAD_SIGNAL"), QStringLiteral("MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL")}},
    };
    return list;
}

// The codes the tables accept without any effect, by name: a screen that sends one has a dead
// control, unless it is one of the unanswered questions below.
const QStringList &acceptedWithoutEffect()
{
    static const QStringList names{
        QStringLiteral("APP_UI_TARNMARKET_STATUS"),   QStringLiteral("APP_UI_MUMAYI_MARKET_STATUS"),
        QStringLiteral("MEDIA_VIDEO_PLAY"),           QStringLiteral("MEDIA_VIDEO_VOLUME_SETTING"),
        QStringLiteral("MEDIA_VIDEO_SEEK_SETTING"),   QStringLiteral("CHECK_USB_MODEL_OPEN"),
        QStringLiteral("GLOBAL_DEVICES_LIST"),        QStringLiteral("MENTIONS_UI_SEPARATEWINDOW_SHOW"),
        QStringLiteral("MENTIONS_UI_SEPARATEWINDOW_HIDE"), QStringLiteral("TRADE_MESSAGE_SELECTCONTACT_WINDOWS_NEW")};
    return names;
}

// Of those, the questions a screen may ask and get no answer to: the market pages' installed-status
// query of the markets that have no status to give.
const QStringList &unansweredQuestions()
{
    static const QStringList names{QStringLiteral("APP_UI_TARNMARKET_STATUS"),
                                   QStringLiteral("APP_UI_MUMAYI_MARKET_STATUS")};
    return names;
}

// The arguments of the call whose "(" is at open, split at the top-level commas; end receives the
// position of the closing ")". Strings and nested brackets are skipped whole.
QStringList callArguments(const QString &text, int open, int *end = nullptr)
{
    QStringList args;
    QString current;
    int depth = 0;
    QChar quote;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                current += text.at(++i);
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            if (depth++ > 0)
                current += c;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0) {
                if (!current.trimmed().isEmpty() || !args.isEmpty())
                    args << current.trimmed();
                if (end)
                    *end = i;
                return args;
            }
            current += c;
        } else if (c == QLatin1Char(',') && depth == 1) {
            args << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    return args;
}

int lineAt(const QString &text, int position)
{
    return text.left(position).count(QLatin1Char('\n')) + 1;
}

} // namespace

class CommandChannelsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everySendHasItsChannel();
    void answeredNoticesStillStandInTheirScreens();

private:
    // The codes an expression of a screen names; empty when it names none (a variable).
    QList<int> codesOf(const Source &source, const QString &expression, bool *constant) const;
    QList<Send> sends() const;
    QList<int> boundCodes(const QString &property, const QString &onlyPath) const;
    QString describe(int code) const;

    std::unique_ptr<testsupport::AppFolder> m_folder;
    mutable QJSEngine m_cmd;  // evaluates the screens' code expressions
    QHash<int, QString> m_names;
    QList<Source> m_sources;
    QSet<int> m_requestCodes;  // the dispatcher's rows and the local queries
    QSet<int> m_windowCodes;   // the UI-side requests' rows
};

void CommandChannelsTest::initTestCase()
{
    QFile cmd(QStringLiteral(":/UI/res/Cmd.js"));
    QVERIFY(cmd.open(QIODevice::ReadOnly));
    QString script = QString::fromUtf8(cmd.readAll());
    script.replace(QStringLiteral(".pragma library"), QString());
    QVERIFY(!m_cmd.evaluate(script, cmd.fileName()).isError());
    const QRegularExpression declaration(QStringLiteral("^var ([A-Za-z_0-9]+) = "), QRegularExpression::MultilineOption);
    for (auto it = declaration.globalMatch(script); it.hasNext();) {
        const QString name = it.next().captured(1);
        const QJSValue value = m_cmd.globalObject().property(name);
        if (value.isNumber() && !m_names.contains(value.toInt()))
            m_names.insert(value.toInt(), name);
    }

    const QRegularExpression alias(QStringLiteral("import\\s+\"[^\"]*Cmd\\.js\"\\s+as\\s+(\\w+)"));
    for (QDirIterator it(QStringLiteral(":/UI"), {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        Source source{file.fileName(), QString::fromUtf8(file.readAll()), {}};
        for (auto m = alias.globalMatch(source.text); m.hasNext();)
            source.cmdAliases << m.next().captured(1);
        m_sources << source;
    }
    QVERIFY(m_sources.size() > 100);

    // The window's real tables, with the program's seams in place as at its start.
    m_folder = std::make_unique<testsupport::AppFolder>();
    installShellSeams();
    registerMarloQmlTypes();
    MARLO::setApplicationFolder(m_folder->path());
    MARLO *window = MARLO::instance();
    for (int code : window->dispatcherCodes())
        m_requestCodes << code;
    // Every named code the local-query thread has a query for.
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        if (AbstractDbManager *query = createLocalQuery(it.key())) {
            delete query;
            m_requestCodes << it.key();
        }
    }
    for (int code : window->uiRequestCodes())
        m_windowCodes << code;
    QVERIFY(m_requestCodes.contains(TRADE_VL_REQUEST_MUSIC));
    QVERIFY(m_windowCodes.contains(WIDGET_MIN));
}

void CommandChannelsTest::cleanupTestCase()
{
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

QString CommandChannelsTest::describe(int code) const
{
    return m_names.value(code, QStringLiteral("?")) + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
}

QList<int> CommandChannelsTest::codesOf(const Source &source, const QString &expression, bool *constant) const
{
    QString text = expression.trimmed();
    for (const QString &alias : source.cmdAliases)
        text.replace(QRegularExpression(QStringLiteral("\\b") + alias + QStringLiteral("\\.")), QString());
    QList<int> codes;
    // Arithmetic over Cmd.js names and numbers: the screens' BASE*n+m and plain codes.
    static const QRegularExpression arithmetic(QStringLiteral("^[A-Za-z_0-9\\s*+\\-()]+$"));
    if (arithmetic.match(text).hasMatch()) {
        const QJSValue value = m_cmd.evaluate(text);
        if (!value.isError() && value.isNumber()) {
            *constant = true;
            return {value.toInt()};
        }
    }
    // Otherwise every Cmd.js name it holds, as in "which === 1 ? Cmd.A : Cmd.B".
    for (const QString &alias : source.cmdAliases) {
        const QRegularExpression name(QStringLiteral("\\b") + alias + QStringLiteral("\\.([A-Za-z_0-9]+)"));
        for (auto m = name.globalMatch(expression); m.hasNext();) {
            const QJSValue value = m_cmd.globalObject().property(m.next().captured(1));
            if (value.isNumber())
                codes << value.toInt();
        }
    }
    *constant = !codes.isEmpty();
    return codes;
}

// The codes the screens bind to a property of that name ("thumbnailCode: Cmd.X"), in every file or
// only in onlyPath.
QList<int> CommandChannelsTest::boundCodes(const QString &property, const QString &onlyPath) const
{
    QList<int> codes;
    const QRegularExpression binding(QStringLiteral("(?:^|[{;\\s])(?:property\\s+\\w+\\s+)?") + property
                                     + QStringLiteral("\\s*:\\s*([^;\\n}]+)"));
    for (const Source &source : m_sources) {
        if (!onlyPath.isEmpty() && source.path != onlyPath)
            continue;
        for (auto m = binding.globalMatch(source.text); m.hasNext();) {
            bool constant = false;
            const QList<int> found = codesOf(source, m.next().captured(1), &constant);
            // 0 is a property's "no code", which the screens test before sending.
            for (int code : found) {
                if (constant && code != 0)
                    codes << code;
            }
        }
    }
    return codes;
}

QList<Send> CommandChannelsTest::sends() const
{
    // A callee the code goes through: a bridge slot itself, or a screen's function that passes one
    // of its parameters on to a callee as the code (found again and again until none is new).
    struct Callee
    {
        QString name;
        int arity = -1;  // -1: any number of arguments (the slots)
        int position = 0;
        QString slot;
    };
    QList<Callee> callees{{requestSlot, -1, codePosition(requestSlot), requestSlot},
                          {windowSlot, -1, codePosition(windowSlot), windowSlot}};
    struct Function
    {
        const Source *source;
        QString name;
        QStringList params;
        int bodyStart;
        int bodyEnd;
    };
    QList<Function> functions;
    const QRegularExpression function(QStringLiteral("function\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*\\{"));
    for (const Source &source : m_sources) {
        for (auto m = function.globalMatch(source.text); m.hasNext();) {
            const QRegularExpressionMatch f = m.next();
            int end = -1;
            callArguments(source.text, f.capturedEnd() - 1, &end);
            QStringList params = f.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString &p : params)
                p = p.trimmed();
            functions << Function{&source, f.captured(1), params, int(f.capturedEnd()), end};
        }
    }
    auto callsOf = [](const Callee &callee) {
        return QRegularExpression(QStringLiteral("(?<!function )(?<![\\w])") + callee.name + QStringLiteral("\\s*\\("));
    };

    QSet<QString> passedOn;  // "path:line" of the calls that pass a parameter on
    for (int known = 0; known < callees.size(); ++known) {
        const Callee callee = callees.at(known);
        const QRegularExpression call = callsOf(callee);
        for (const Function &f : functions) {
            const QString &text = f.source->text;
            for (auto m = call.globalMatch(text, f.bodyStart); m.hasNext();) {
                const QRegularExpressionMatch c = m.next();
                if (c.capturedStart() >= f.bodyEnd)
                    break;
                const QStringList args = callArguments(text, c.capturedEnd() - 1);
                if (callee.arity >= 0 && args.size() != callee.arity)
                    continue;
                const int at = f.params.indexOf(args.value(callee.position));
                if (at < 0)
                    continue;
                passedOn << f.source->path + QLatin1Char(':') + QString::number(lineAt(text, c.capturedStart()));
                bool seen = false;
                for (const Callee &other : callees)
                    seen = seen || (other.name == f.name && other.arity == f.params.size() && other.position == at);
                if (!seen)
                    callees << Callee{f.name, int(f.params.size()), at, callee.slot};
            }
        }
    }

    // Every call of a callee, matched by name and number of arguments; a code passed on is checked
    // at the callers.
    QList<Send> out;
    QSet<QString> seen;
    for (const Callee &callee : callees) {
        const QRegularExpression call = callsOf(callee);
        for (const Source &source : m_sources) {
            for (auto m = call.globalMatch(source.text); m.hasNext();) {
                const QRegularExpressionMatch c = m.next();
                const QStringList args = callArguments(source.text, c.capturedEnd() - 1);
                if (callee.arity >= 0 && args.size() != callee.arity)
                    continue;
                const QString where = source.path + QLatin1Char(':') + QString::number(lineAt(source.text, c.capturedStart()));
                const QString expression = args.value(callee.position);
                if (passedOn.contains(where) || seen.contains(where + callee.slot + expression))
                    continue;
                seen << where + callee.slot + expression;
                out << Send{source.path, lineAt(source.text, c.capturedStart()), callee.slot, expression};
            }
        }
    }
    return out;
}

void CommandChannelsTest::everySendHasItsChannel()
{
    const QList<Send> all = sends();
    QVERIFY(all.size() > 100);
    QStringList wrong;
    QStringList unknown;
    int checked = 0;
    for (const Send &send : all) {
        const Source *source = nullptr;
        for (const Source &s : m_sources) {
            if (s.path == send.path)
                source = &s;
        }
        bool constant = false;
        QList<int> codes = codesOf(*source, send.expression, &constant);
        bool listed = false;
        for (const AnsweredNotice &notice : answeredNotices()) {
            if (notice.path == send.path && notice.slot == send.slot && notice.expression == send.expression) {
                listed = true;
                for (const QString &name : notice.codes)
                    codes << m_cmd.globalObject().property(name).toInt();
            }
        }
        if (!constant && !listed) {
            // A property that holds the code: the values bound to it.
            static const QRegularExpression member(QStringLiteral("^(?:[\\w\\]\\[]+\\.)+(\\w+)$"));
            static const QRegularExpression codeProperty(QStringLiteral("^\\w+Code$"));
            const QRegularExpressionMatch m = member.match(send.expression);
            if (m.hasMatch())
                codes = boundCodes(m.captured(1), codeProperty.match(m.captured(1)).hasMatch() ? QString() : send.path);
            else if (codeProperty.match(send.expression).hasMatch())
                codes = boundCodes(send.expression, QString());
        }
        if (codes.isEmpty()) {
            unknown << QStringLiteral("%1:%2 %3(%4)").arg(send.path).arg(send.line).arg(send.slot, send.expression);
            continue;
        }
        for (int code : codes) {
            ++checked;
            const bool known = send.slot == requestSlot ? m_requestCodes.contains(code) : m_windowCodes.contains(code);
            const QString name = m_names.value(code);
            if (known && acceptedWithoutEffect().contains(name) && !unansweredQuestions().contains(name)) {
                wrong << QStringLiteral("%1:%2 %3 through %4, which accepts it without effect")
                             .arg(send.path)
                             .arg(send.line)
                             .arg(describe(code), send.slot);
            } else if (!known) {
                wrong << QStringLiteral("%1:%2 %3 through %4, which has no row for it")
                             .arg(send.path)
                             .arg(send.line)
                             .arg(describe(code), send.slot);
            }
        }
    }
    QVERIFY(checked > 100);
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("sends whose codes cannot be told:\n") + unknown.join('\n')));
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("codes on the wrong channel:\n") + wrong.join('\n')));
}

void CommandChannelsTest::answeredNoticesStillStandInTheirScreens()
{
    QString all;
    for (const Source &s : m_sources)
        all += s.text;
    for (const AnsweredNotice &notice : answeredNotices()) {
        bool found = false;
        for (const Source &s : m_sources)
            found = found || (s.path == notice.path && s.text.contains(notice.expression));
        QVERIFY2(found, qPrintable(notice.path + QLatin1Char(' ') + notice.expression));
        for (const QString &name : notice.codes)
            QVERIFY2(all.contains(QStringLiteral(".") + name), qPrintable(notice.path + QLatin1Char(' ') + name));
    }
    // The codes accepted without effect are real names.
    for (const QString &name : acceptedWithoutEffect())
        QVERIFY2(m_cmd.globalObject().property(name).isNumber(), qPrintable(name));
}

QTEST_MAIN(CommandChannelsTest)
#include "tst_commandchannels.moc"
