// The contact editor's scrollable body and everything it knows: the contact being edited, the
// phone's label lists and group list, the rows of the five lists, and the JSON sent on saving.
import QtQuick 2.15
import "../../../res/Cmd.js" as Cmd
import "../../icontrol"

Item {
    id: center
    objectName: "editContactCenter"

    property var pool: null
    // "1" editing an existing contact, "0" creating one.
    property string mode: "0"
    property string title: "新建联系人"
    property string contactId: ""
    property string askedId: ""
    property string star: "0"
    property string name: ""
    property string photoPath: ""
    // Set once the user picked a photo in this opening: only then is the photo sent.
    property bool photoPicked: false
    property string note: ""
    // Per category code (11-15): position 0 empty, position n the phone's n-th label text.
    property var labels: ({ "11": [""], "12": [""], "13": [""], "14": [""], "15": [""] })
    // The contact's groups, ids in the order they were checked.
    property var checkedGroups: []
    property string groupText: ""
    // The row whose label pull-down was opened last: {category, row}.
    property var customTarget: null
    property alias groupModel: groupModel
    property alias flick: flick
    property alias labelPulldown: labelPulldown
    property alias groupPulldown: groupPulldown

    readonly property var categories: [Cmd.label_Tel, Cmd.label_email, Cmd.label_IM, Cmd.label_address, Cmd.label_org]
    readonly property var keys: ({ "11": "addresses", "12": "emails", "13": "IMs", "14": "locations", "15": "organizations" })

    ListModel { id: telRows }
    ListModel { id: emailRows }
    ListModel { id: imRows }
    ListModel { id: addressRows }
    ListModel { id: orgRows }
    // Entries {id, title, checked}; the phone's "-1" entry is never kept.
    ListModel { id: groupModel }

    function rowsOf(category) {
        switch (Number(category)) {
        case Cmd.label_Tel: return telRows;
        case Cmd.label_email: return emailRows;
        case Cmd.label_IM: return imRows;
        case Cmd.label_address: return addressRows;
        case Cmd.label_org: return orgRows;
        }
        return null;
    }
    function labelsOf(category) {
        var list = labels[String(category)];
        return Array.isArray(list) ? list : [""];
    }
    function firstLabel(category) {
        var list = labelsOf(category);
        return list.length > 1 ? list[1] : "";
    }
    function parsed(text) {
        try {
            return JSON.parse(text);
        } catch (e) {
            return null;
        }
    }
    function text(value) { return value === undefined || value === null ? "" : String(value); }
    function arrayOf(value) { return Array.isArray(value) ? value : []; }

    // ---- opening -------------------------------------------------------------------------------
    function emptyContact() {
        return { id: "", name: "", star: 0, addresses: [], emails: [], IMs: [], locations: [], organizations: [],
                 notes: [], groups: [] };
    }
    function open(args) {
        if (!args || args.length === 0)
            return;
        var how = String(args[0]);
        collapse();
        if (how === "1") {
            var contact = parsed(args.length > 1 ? args[1] : "");
            if (!contact || typeof contact !== "object")
                return;
            mode = "1";
            title = "编辑联系人";
            askedId = "";
            load(contact, args.length > 2 ? args[2] : "");
        } else if (how === "0" || how === "2") {
            mode = "0";
            title = "新建联系人";
            askedId = "";
            load(emptyContact(), "");
            if (how === "2") {
                telRows.clear();
                telRows.append({ value: text(args[1]), type: "1", label: firstLabel(Cmd.label_Tel) });
            }
        } else if (how === "3") {
            mode = "1";
            title = "编辑联系人";
            load(emptyContact(), "");
            askedId = text(args[1]);
            contactId = askedId;
            if (askedId !== "" && pool)
                pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [askedId]);
        }
        flick.contentY = 0;
    }

    // Shows a contact in the editor's form: rows of {value, type, label}, groups of {id, value}.
    function load(contact, photo) {
        for (var g = 0; g < groupModel.count; ++g)
            groupModel.setProperty(g, "checked", false);
        checkedGroups = [];
        contactId = text(contact.id);
        name = text(contact.name);
        star = String(contact.star) === "1" ? "1" : "0";
        var groups = arrayOf(contact.groups);
        for (var i = 0; i < groups.length; ++i)
            checkGroup(text(groups[i].id), true);
        // A contact without groups shows none, not the last contact's.
        refreshGroupText();
        for (var c = 0; c < categories.length; ++c) {
            var rows = rowsOf(categories[c]);
            var source = arrayOf(contact[keys[String(categories[c])]]);
            rows.clear();
            for (var r = 0; r < source.length; ++r)
                rows.append({ value: text(source[r].value), type: text(source[r].type), label: text(source[r].label) });
            if (rows.count === 0)
                rows.append({ value: "", type: "1", label: firstLabel(categories[c]) });
        }
        note = arrayOf(contact.notes).map(function (n) { return text(n.value); }).join("");
        photoPath = text(photo);
        photoPicked = false;
    }

    // A 30006 answer: the local query's form turned into the editor's.
    function loadComplete(data) {
        if (askedId === "" || data.length === 0)
            return;
        var contact = parsed(data[0]);
        if (!contact || typeof contact !== "object" || text(contact.id) !== askedId)
            return;
        var form = { id: askedId, name: contact.name, star: contact.star, notes: contact.notes, groups: [] };
        for (var c = 0; c < categories.length; ++c) {
            var key = keys[String(categories[c])];
            var list = labelsOf(categories[c]);
            form[key] = arrayOf(contact[key]).map(function (row) {
                var type = text(row.type);
                var at = Number(type);
                var label = type === "0" ? text(row.label) : (at > 0 && at < list.length ? list[at] : "");
                return { value: text(row.value), type: type, label: label };
            });
        }
        var groups = arrayOf(contact.groups);
        for (var i = 0; i < groups.length; ++i) {
            var at = groupIndex(text(groups[i].group));
            if (at >= 0)
                form.groups.push({ id: groupModel.get(at).id, value: groupModel.get(at).title });
        }
        askedId = "";
        load(form, data.length > 1 ? data[1] : "");
    }

    // ---- groups --------------------------------------------------------------------------------
    function groupIndex(id) {
        for (var i = 0; i < groupModel.count; ++i) {
            if (groupModel.get(i).id === id)
                return i;
        }
        return -1;
    }
    function refreshGroupText() {
        var out = "";
        for (var i = 0; i < checkedGroups.length; ++i) {
            var at = groupIndex(checkedGroups[i]);
            if (at >= 0)
                out += groupModel.get(at).title + ",";
        }
        groupText = out;
    }
    function checkGroup(id, on) {
        var at = groupIndex(id);
        if (at < 0)
            return;
        groupModel.setProperty(at, "checked", on);
        var ids = checkedGroups.filter(function (g) { return g !== id; });
        if (on)
            ids.push(id);
        checkedGroups = ids;
        refreshGroupText();
    }
    function toggleGroup(index) {
        if (index >= 0 && index < groupModel.count)
            checkGroup(groupModel.get(index).id, !groupModel.get(index).checked);
    }

    // 110007: the phone's group list, merged into the one the editor holds.
    function mergeGroups(answer) {
        var incoming = arrayOf(answer).filter(function (g) { return g && typeof g === "object"; });
        var n = incoming.length;
        var shown = incoming.filter(function (g) { return text(g.id) !== "-1"; });
        var i;
        if (groupModel.count === 0) {
            for (i = 0; i < shown.length; ++i)
                groupModel.append({ id: text(shown[i].id), title: text(shown[i].title), checked: false });
            return;
        }
        if (groupModel.count === n - 1) {
            for (i = 0; i < shown.length; ++i) {
                var at = groupIndex(text(shown[i].id));
                if (at < 0 || groupModel.get(at).title === text(shown[i].title))
                    continue;
                groupModel.setProperty(at, "title", text(shown[i].title));
                if (groupModel.get(at).checked) {
                    // A renamed group leaves the field and comes back under its new title.
                    var id = groupModel.get(at).id;
                    checkedGroups = checkedGroups.filter(function (g) { return g !== id; }).concat([id]);
                }
            }
            refreshGroupText();
        } else if (groupModel.count > n - 1) {
            var kept = {};
            for (i = 0; i < incoming.length; ++i)
                kept[text(incoming[i].id)] = true;
            for (i = groupModel.count - 1; i >= 0; --i) {
                if (!kept[groupModel.get(i).id])
                    groupModel.remove(i);
            }
            checkedGroups = checkedGroups.filter(function (g) { return kept[g] === true; });
            refreshGroupText();
        }
    }
    // 110021: groups just created join the list checked.
    function insertGroups(answer) {
        if (groupModel.count === 0)
            return;
        var incoming = arrayOf(answer);
        for (var i = 0; i < incoming.length; ++i) {
            var id = text(incoming[i] && incoming[i].id);
            if (id === "" || id === "-1" || groupIndex(id) >= 0)
                continue;
            groupModel.append({ id: id, title: text(incoming[i].title), checked: false });
            checkGroup(id, true);
        }
    }

    // ---- labels and rows -----------------------------------------------------------------------
    function setLabels(textValue) {
        var all = parsed(textValue);
        if (!all || typeof all !== "object" || Array.isArray(all))
            return;
        function withBlank(list) { return [""].concat(arrayOf(list).map(function (v) { return String(v); })); }
        labels = { "11": withBlank(all.phone_labels), "12": withBlank(all.email_labels), "13": withBlank(all.IM_labels),
                   "14": withBlank(all.location_labels), "15": withBlank(all.org_labels) };
    }
    function addRow(category) {
        var rows = rowsOf(category);
        if (rows)
            rows.append({ value: "", type: "1", label: firstLabel(category) });
    }
    function removeRow(category, row) {
        var rows = rowsOf(category);
        if (rows && row > 0 && row < rows.count)
            rows.remove(row);
    }
    function setValue(category, row, value) {
        var rows = rowsOf(category);
        if (rows && row >= 0 && row < rows.count)
            rows.setProperty(row, "value", value);
    }
    // A label chosen in the pull-down: position n of the category's list, "自定义" asks for a text.
    function chooseLabel(category, row, position) {
        var rows = rowsOf(category);
        var list = labelsOf(category);
        collapse();
        if (!rows || row < 0 || row >= rows.count || position < 1 || position >= list.length)
            return;
        if (list[position] === "自定义") {
            customTarget = { category: Number(category), row: row };
            if (pool)
                pool.slotRequestData(Cmd.TRADE_VL_POPUPEDIT_DIALOG_SHOW, [String(category)]);
            return;
        }
        rows.setProperty(row, "label", list[position]);
        rows.setProperty(row, "type", String(position));
    }
    // 90019: the custom label's text for the row whose pull-down was opened last.
    function setCustomLabel(category, textValue) {
        if (!customTarget || customTarget.category !== Number(category))
            return;
        var rows = rowsOf(category);
        if (!rows || customTarget.row >= rows.count)
            return;
        var list = labelsOf(category);
        var last = list.length - 1;
        rows.setProperty(customTarget.row, "label", textValue);
        rows.setProperty(customTarget.row, "type", last >= 1 && list[last] !== "自定义" ? String(last) : "0");
    }

    // ---- saving --------------------------------------------------------------------------------
    function rowsJson(category) {
        var rows = rowsOf(category);
        var out = [];
        for (var i = 0; i < rows.count; ++i) {
            var row = rows.get(i);
            if (row.type === "" || row.value === "")
                continue;
            out.push({ value: row.value, type: row.type, label: row.type === "0" ? row.label : "" });
        }
        return out;
    }
    function contactJson() {
        var contact = {};
        if (mode === "1")
            contact.id = contactId;
        contact.name = name;
        contact.star = star;
        for (var c = 0; c < categories.length; ++c)
            contact[keys[String(categories[c])]] = rowsJson(categories[c]);
        contact.notes = [{ value: note }];
        // Group ids go out as numbers; one that is none is left out rather than break the text.
        contact.groups = checkedGroups.filter(function (id) { return /^-?[0-9]+$/.test(id); })
                                      .map(function (id) { return { group: Number(id) }; });
        return JSON.stringify(contact);
    }
    function isEmptyContact() {
        if (name !== "" || note !== "" || checkedGroups.length > 0)
            return false;
        for (var c = 0; c < categories.length; ++c) {
            if (rowsJson(categories[c]).length > 0)
                return false;
        }
        return true;
    }
    function save() {
        if (!pool)
            return;
        var json = contactJson();
        if (mode === "1") {
            if (photoPicked && photoPath !== "")
                pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO, [contactId, photoPath]);
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_CONTACT_UPDATE, [contactId, json]);
        } else if (!isEmptyContact()) {
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT, [json]);
        }
        close();
    }
    function close() {
        collapse();
        if (pool)
            pool.slotResponseNotifyUI(false, Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_CLOSE, []);
    }
    // 30075: the new contact's id; its photo follows when one was picked.
    function inserted(data) {
        if (data.length > 0 && data[0] !== "" && photoPicked && photoPath !== "" && pool) {
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO, [data[0], photoPath]);
            photoPicked = false;
        }
    }
    function pickPhoto() {
        if (pool)
            pool.slotResponseNotifyUI(false, Cmd.MENTIONS_UI_GET_NEWPHONTO_PAHT, [contactId, "2"]);
    }
    function photoChosen(data) {
        if (data.length > 2 && data[0] !== "" && data[1] === contactId && data[2] === "2") {
            photoPath = data[0];
            photoPicked = true;
        }
    }

    // ---- pull-downs ----------------------------------------------------------------------------
    function collapse() {
        labelPulldown.close();
        groupPulldown.close();
    }
    function openLabels(category, row, field) {
        if (labelPulldown.opened && labelPulldown.category === category && labelPulldown.row === row) {
            collapse();
            return;
        }
        groupPulldown.close();
        var list = labelsOf(category);
        if (list.length < 2)
            return;
        var at = field.mapToItem(flick.contentItem, 0, field.height);
        var room = Math.max(0, flick.contentHeight - at.y);
        labelPulldown.show(category, row, list.slice(1), at.x, at.y, field.width, room);
    }
    function openGroups(field) {
        if (groupPulldown.opened) {
            collapse();
            return;
        }
        labelPulldown.close();
        var at = field.mapToItem(center, 0, field.height);
        groupPulldown.show(at.x, at.y, field.width, Math.max(0, center.height - 1 - at.y));
    }

    MouseArea {
        anchors.fill: parent
        onPressed: { center.collapse(); mouse.accepted = false; }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: center.collapse()

        Column {
            id: column
            width: flick.width
            EditContactInfoIntro { id: intro; width: parent.width; center: center }
            EditContactInfoMinute { id: minute; width: parent.width; center: center }
        }

        IPulldownRec {
            id: labelPulldown
            z: 10
            onChosen: center.chooseLabel(category, row, position)
        }
    }

    IGroupPullDownRec {
        id: groupPulldown
        z: 10
        groups: groupModel
        onToggled: center.toggleGroup(index)
        onAddGroup: {
            center.collapse();
            if (center.pool)
                center.pool.slotRequestData(Cmd.TRADE_VL_POPUPEDIT_DIALOG_SHOW, [String(Cmd.label_group)]);
        }
    }

    ScrollBar { flickableItem: flick }
}
