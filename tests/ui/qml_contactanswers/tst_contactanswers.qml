import QtQuick 2.15
import QtTest 1.15

TestCase {
    name: "ContactAnswers"

    function test_detail() {
        var d = JSON.parse(contactAnswers.detail())
        compare(d.id, "5")
        compare(d.name, contactAnswers.tricky())
        compare(d.star, 1)
        compare(d.addresses[0].label, contactAnswers.tricky())
        compare(d.addresses[0].value, "+86 138\"0013")
        compare(d.addresses[0].type, "2")
        compare(d.groups[0].group, contactAnswers.tricky())
        compare(d.notes.length, 1)
        compare(d.notes[0].value, contactAnswers.tricky())
        compare(d.emails.length, 0)
    }

    function test_labels() {
        var l = JSON.parse(contactAnswers.labels())
        compare(l.location_labels[0], contactAnswers.tricky())
        compare(l.IM_labels.length, 0)
        compare(l.phone_labels.length, 2)
        compare(l.email_labels[0], contactAnswers.tricky())
    }

    function test_groups() {
        var g = JSON.parse(contactAnswers.groups())
        compare(g.length, 2)
        compare(g[0].id, "3")
        compare(g[0].title, contactAnswers.tricky())
        compare(g[0].groupCount, 2)
        compare(g[1].title, contactAnswers.tricky())
    }

    function test_groupCounts() {
        var c = JSON.parse(contactAnswers.groupCounts())
        compare(c.length, 2)
        compare(c[0].id, "-1")
        compare(c[0].count, "4")
        compare(c[1].id, contactAnswers.tricky())
        compare(c[1].count, "1")
    }
}
