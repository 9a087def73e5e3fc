// The detail pane of the contact page: the chosen contact's photo, star, name and details, and its
// own call history with call and SMS buttons.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "contactdetail"

Item {
    id: rightUi
    objectName: "contactRightUi"
    property string contactId: ""
    property string contactName: ""
    property string star: "0"
    property string photoUrl: ""
    // The details: lines of {label, value, kind}, the last note and the group titles.
    property var items: []
    property string note: ""
    property string groupText: ""
    // The editor's JSON of the shown contact ("" while none).
    property string editorJson: ""
    property string groupsJson: "[]"
    // The five label lists, each with an empty entry first so that a label type indexes it.
    property var labels: ({ phone: [""], email: [""], im: [""], location: [""], org: [""] })
    property alias callHistory: detail.callHistory
    property string currentNumber: ""
    property string currentSim: "-1"
    property bool dualSim: false
    property string callSim: "-1"
    property string smsSim: "-1"
    property alias pool: pool

    // A photo stored after the contact was chosen shows here as it does in the list.
    Connections {
        target: MyContactModel
        function onPhotosChanged() {
            if (rightUi.contactId === "")
                return;
            var photo = MyContactModel.getContactPhotoUrlById(rightUi.contactId);
            if (photo !== undefined && photo !== rightUi.photoUrl)
                rightUi.photoUrl = photo;
        }
    }

    function request(code, args) { pool.slotRequestData(code, args); }
    function notify(code, args) { pool.slotResponseNotifyUI(false, code, args); }
    function parsed(text) {
        try {
            return JSON.parse(text);
        } catch (e) {
            return null;
        }
    }

    function clear() {
        contactId = "";
        contactName = "";
        star = "0";
        photoUrl = "";
        items = [];
        note = "";
        groupText = "";
        editorJson = "";
        callHistory.clear();
        currentNumber = "";
        currentSim = "-1";
    }
    function setContact(id, name, photo, starFlag) {
        clear();
        if (id === "" || id === undefined || id === null)
            return;
        contactId = String(id);
        request(Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [contactId]);
        request(Cmd.TRADE_MESSAGE_GETCONTACT_CALLLOGS, [contactId]);
    }

    // The shown contact read again, after a change on the phone; the details stay on show until
    // the answers replace them.
    function reload() {
        if (contactId === "")
            return;
        request(Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [contactId]);
        request(Cmd.TRADE_MESSAGE_GETCONTACT_CALLLOGS, [contactId]);
    }

    function labelOf(list, item) {
        if (String(item.type) === "0")
            return String(item.label === undefined ? "" : item.label);
        var at = Number(item.type);
        return at > 0 && at < list.length ? list[at] : "";
    }
    function groupTitle(id) {
        var groups = parsed(groupsJson);
        if (!Array.isArray(groups))
            return null;
        for (var i = 0; i < groups.length; ++i) {
            if (String(groups[i].id) === String(id))
                return String(groups[i].title);
        }
        return null;
    }
    function arrayOf(value) { return Array.isArray(value) ? value : []; }

    // Rebuilds the details and the editor's JSON from the contact object of a 30006 answer.
    function showDetails(contact, photo) {
        contactName = String(contact.name === undefined ? "" : contact.name);
        star = String(contact.star) === "1" ? "1" : "0";
        photoUrl = photo === undefined ? "" : String(photo);
        var kinds = [
            { key: "addresses", flag: Cmd.label_Tel, list: labels.phone },
            { key: "emails", flag: Cmd.label_email, list: labels.email },
            { key: "IMs", flag: Cmd.label_IM, list: labels.im },
            { key: "locations", flag: Cmd.label_address, list: labels.location },
            { key: "organizations", flag: Cmd.label_org, list: labels.org }
        ];
        var lines = [];
        var editor = { id: contactId, name: contactName, star: star === "1" ? 1 : 0 };
        for (var k = 0; k < kinds.length; ++k) {
            var elements = [];
            var source = arrayOf(contact[kinds[k].key]);
            for (var i = 0; i < source.length; ++i) {
                var label = labelOf(kinds[k].list, source[i]);
                var value = String(source[i].value === undefined ? "" : source[i].value);
                lines.push({ label: label, value: value, kind: kinds[k].flag });
                elements.push({ value: value, type: String(source[i].type), labelflag: String(kinds[k].flag),
                                label: label });
            }
            editor[kinds[k].key] = elements;
        }
        var notes = arrayOf(contact.notes);
        note = notes.length > 0 ? String(notes[notes.length - 1].value) : "";
        editor.notes = notes.map(function (n) { return { value: String(n.value === undefined ? "" : n.value) }; });
        var titles = "";
        var groupElements = [];
        var groups = arrayOf(contact.groups);
        for (var g = 0; g < groups.length; ++g) {
            var title = groupTitle(groups[g].group);
            if (title === null)
                continue;
            titles += title + "; ";
            groupElements.push({ id: String(groups[g].group), value: title });
        }
        groupText = titles;
        editor.groups = groupElements;
        items = lines;
        editorJson = JSON.stringify(editor);
    }

    function showCallHistory(calls) {
        callHistory.clear();
        for (var i = 0; i < calls.length; ++i) {
            var c = calls[i];
            var d = new Date(Number(c.date));
            callHistory.insert(0, { day: d.getFullYear() + "年" + (d.getMonth() + 1) + "月" + d.getDate() + "日", id: String(c.id), duration: String(c.duration), number: String(c.number),
                                    date: String(c.date), type: String(c.type),
                                    sim: c.sim === undefined || c.sim === "" ? "-1" : String(c.sim) });
        }
        currentNumber = callHistory.count > 0 ? callHistory.get(0).number : "";
        currentSim = callHistory.count > 0 ? callHistory.get(0).sim : "-1";
    }

    function handleLabels(text) {
        var all = parsed(text);
        if (!all || typeof all !== "object")
            return;
        function withBlank(list) { return [""].concat(arrayOf(list).map(function (v) { return String(v); })); }
        labels = { phone: withBlank(all.phone_labels), email: withBlank(all.email_labels),
                   im: withBlank(all.IM_labels), location: withBlank(all.location_labels),
                   org: withBlank(all.org_labels) };
    }
    function handleSim(text) {
        var sim = parsed(text);
        dualSim = !!sim && sim.sim_gemini === true && sim.simTypeOne !== undefined && sim.simTypeTwo !== undefined;
        callSim = dualSim ? "0" : "-1";
        smsSim = callSim;
    }

    function edit() {
        if (contactId === "" || editorJson === "")
            return;
        request(Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_SHOW, ["1", editorJson, photoUrl]);
    }
    function toggleStar() {
        if (contactId !== "")
            request(Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED, [contactId, star === "1" ? "0" : "1"]);
    }
    function pickPhoto() {
        if (contactId !== "")
            notify(Cmd.MENTIONS_UI_GET_NEWPHONTO_PAHT, [contactId, "1"]);
    }
    function callCurrent() {
        if (currentNumber !== "")
            request(Cmd.TRADE_PHONE_ANDROID_CALL, [currentNumber, callSim]);
    }
    function smsCurrent() {
        if (currentNumber !== "")
            notify(Cmd.TRADE_MESSAGE_WINDOWS_NEW, ["0", currentNumber]);
    }

    Component.onCompleted: {
        request(Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_SHOW, []);
        request(Cmd.TRADE_VL_POPUPEDIT_DIALOG_SHOW, []);
    }

    DataPool {
        id: pool
        onSignalNotifyUI: {
            if (code === Cmd.CONTACT_LABELS_CHANGED) {
                rightUi.request(Cmd.CONTACT_LABELS_CHANGED, []);
            } else if (code === Cmd.MENTIONS_UI_GET_NEWPHONTO_PAHT) {
                if (data.length > 1 && data[0] !== "" && data[1] === rightUi.contactId)
                    rightUi.request(Cmd.TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO, [rightUi.contactId, data[0]]);
            } else if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_LABELS && data.length > 0) {
                rightUi.handleLabels(data[0]);
            } else if (code === Cmd.TRADE_PHONE_ANDROID_SIM_GEMINI && !error && data.length > 0) {
                rightUi.handleSim(data[0]);
            }
        }
        onSignalResponseDataReady: {
            var value;
            if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE) {
                // The mirror no longer holds the contact: it was deleted on the phone.
                if (error) {
                    if (data.length === 1 && data[0] === rightUi.contactId && rightUi.contactId !== "")
                        rightUi.clear();
                    return;
                }
                value = data.length > 0 ? rightUi.parsed(data[0]) : null;
                if (value && typeof value === "object" && String(value.id) === rightUi.contactId
                        && rightUi.contactId !== "")
                    rightUi.showDetails(value, data.length > 1 ? data[1] : "");
            } else if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_UPDATE) {
                if (data.length > 0 && data[0] === rightUi.contactId && rightUi.contactId !== "")
                    rightUi.request(Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [rightUi.contactId]);
            } else if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_LABELS) {
                if (data.length > 0)
                    rightUi.handleLabels(data[0]);
            } else if (code === Cmd.GROUPS_DATA_CHANGED || code === Cmd.GROUPS_DATA_INSERT) {
                if (data.length > 0 && Array.isArray(rightUi.parsed(data[0])))
                    rightUi.groupsJson = data[0];
                if (code === Cmd.GROUPS_DATA_CHANGED && rightUi.contactId !== "")
                    rightUi.request(Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [rightUi.contactId]);
            } else if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO) {
                if (data.length > 1 && data[0] === rightUi.contactId && rightUi.contactId !== "")
                    rightUi.photoUrl = data[1];
            } else if (error) {
                return;
            } else if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED) {
                if (data.length > 0 && data[0] === rightUi.contactId && rightUi.contactId !== "")
                    rightUi.star = rightUi.star === "1" ? "0" : "1";
            } else if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_DELETE) {
                if (rightUi.contactId !== "" && data.indexOf(rightUi.contactId) >= 0)
                    rightUi.clear();
            } else if (code === Cmd.TRADE_MESSAGE_GETCONTACT_CALLLOGS) {
                if (data.length > 0 && data[0] === rightUi.contactId && rightUi.contactId !== "") {
                    value = data.length > 1 && data[1] !== "" ? rightUi.parsed(data[1]) : [];
                    if (Array.isArray(value))
                        rightUi.showCallHistory(value);
                }
            } else if (code === Cmd.TRADE_PHONE_ANDROID_CALLLOGS_DELETE) {
                for (var i = rightUi.callHistory.count - 1; i >= 0; --i) {
                    if (data.length > 0 && rightUi.callHistory.get(i).id === data[0])
                        rightUi.callHistory.remove(i);
                }
            } else if (code === Cmd.TRADE_PHONE_ANDROID_SIM_GEMINI) {
                if (data.length > 0)
                    rightUi.handleSim(data[0]);
            }
        }
    }

    ContactDetail {
        id: detail
        anchors.fill: parent
        pane: rightUi
    }
}
