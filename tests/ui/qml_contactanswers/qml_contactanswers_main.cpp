// Gives the QML test the contact answers exactly as the local queries and processors write them.
#include "agent/reply/resultstores.h"
#include "processors/contactprocessors.h"
#include "store/contactdb.h"
#include "store/contactqueries.h"
#include "qmlerrors.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Lets a QML test call the C++ functions that write contact answers. Each invokable method fills
// its structures with the same awkward text, which has quotes, a backslash, an emoji and control
// characters, and returns the JSON made from them. Setup puts the object into the QML engine as
// contactAnswers.
class ContactAnswers : public QObject
{
    Q_OBJECT
public:
    // The awkward text every answer is made from.
    Q_INVOKABLE QString tricky() const { return QString::fromUtf8("Lee \"Q\" \\ \xF0\x9F\x98\x80\nline\ttab"); }

    Q_INVOKABLE QString detail() const
    {
        STUTACONTACTDETAIL d;
        d.name = tricky();
        d.star = QStringLiteral("1");
        d.notes = tricky();
        STUTACONTACTITEM number;
        number.type = QStringLiteral("2");
        number.label = tricky();
        number.value = QStringLiteral("+86 138\"0013");
        d.addresses << number;
        STUTAGROUPITEM group;
        group.groupId = tricky();
        d.groups << group;
        return contactDetailJson(5, d);
    }

    Q_INVOKABLE QString labels() const
    {
        STUTALABEL label;
        label.id = QStringLiteral("1");
        label.label = tricky();
        // Five lists of 1, 0, 2, 0 and 1 labels, so empty lists stand between filled ones.
        return contactLabelsJson({{label}, {}, {label, label}, {}, {label}});
    }

    Q_INVOKABLE QString groups() const
    {
        return contactGroupsJson({{QStringLiteral("3"), tricky(), QStringLiteral("2")},
                                  {QStringLiteral("-1"), QStringLiteral("System Group: ") + tricky(), QStringLiteral("0")}});
    }

    Q_INVOKABLE QString groupCounts() const
    {
        // groupMemberCountsJson takes no arguments and reads this shared table, so it is filled
        // first.
        groupLookup.replace({{QStringLiteral("-1"), 4}, {tricky(), 1}});
        return groupMemberCountsJson();
    }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    // Qt Quick Test calls this slot by its name and signature, so neither may change.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testsupport::failOnQmlErrors(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("contactAnswers"), &m_answers);
    }

private:
    // The engine gets only a pointer to this member; Setup lives in main until the run ends.
    ContactAnswers m_answers;
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "qml_contactanswers", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "qml_contactanswers_main.moc"
