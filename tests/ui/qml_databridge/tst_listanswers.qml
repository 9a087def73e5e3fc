import QtQuick 2.15
import QtTest 1.15
import MyDataPool 1.1

// The message, call-log and contact-picker answers as a screen's script reads them: JSON.parse.
Item {
    DataPool {
        id: pool
        property var answers: ({})
        onSignalResponseDataReady: {
            // One conversation's messages come with the thread id last, the others with their key first.
            if (code === 30031)
                answers[code + ":" + data[1]] = data
            else if (code === 60024 || code === 60023)
                answers[code + ":" + data[0]] = data
        }
    }

    TestCase {
        name: "ListAnswers"

        function test_answersAreJson() {
            pool.answers = {}
            listAnswers.sendListAnswers()
            tryVerify(function () { return pool.answers["60024:w1"] !== undefined })

            var conversation = pool.answers["30031:7"]
            var messages = JSON.parse(conversation[0])
            compare(messages.length, 2)
            compare(messages[0].sim, -1)
            compare(messages[0].date, 1700000000000)
            compare(messages[0].address, "+86 138\n0013")
            compare(messages[0].body, "say \"hi\"\nback\\")
            compare(messages[0].name, "Lee \\")
            compare(messages[1].sim, 1)
            compare(messages[1].date, "soon")
            compare(messages[1].address, "line\nfeed")
            compare(messages[1].thread_id, "7")

            var calls = JSON.parse(pool.answers["60023:5"][1])
            compare(calls.length, 2)
            compare(calls[1].contactsName, "O\"Neil \\\n2")
            compare(calls[0].sectionDate, "2023-11-14")
            compare(pool.answers["60023:6"][1], "")

            var numbers = JSON.parse(pool.answers["60024:w1"][1])
            compare(numbers.map(function (e) { return e.name }), ["Li\\", "Lin \"L\"", "Liu"])
            compare(numbers[0].iscontactSelect, "0")
        }
    }
}
