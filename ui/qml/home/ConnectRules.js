// Rules of the connection panel: the WLAN pairing code and the replacement of the device list.
.pragma library

// A pairing code is exactly four characters, each "n", a digit or a lower-case letter a to f.
function isValidWlanCode(code) {
    return /^[n0-9a-f]{4}$/.test(String(code));
}

// The name a listed phone shows under.
function displayName(model) {
    return model ? String(model) : "Android phone";
}

// The label a listed phone shows next to its name for the adb client's state: none when it is
// ready (or not listed by the adb client), the state itself when it is one without a label.
function stateLabel(state, labels) {
    var s = state === undefined || state === null ? "" : String(state);
    if (s === "" || s === "device")
        return "";
    if (s === "offline")
        return labels.offline;
    if (s === "unauthorized")
        return labels.unauthorized;
    if (s.indexOf("no permissions") === 0)
        return labels.noPermission;
    return s;
}

// The new device list from the text of code 40005 and the current phone's instance id:
// {rows: [{instanceId, phoneModel, state}], currentId, currentName ("init" when none), currentState,
// ok}. A text that is not a JSON array leaves the list as it was (ok false).
function replaceDeviceList(text, currentId, currentName) {
    if (text === undefined || text === null || String(text) === "")
        return { ok: true, rows: [], currentId: "", currentName: "init", currentState: "" };
    var parsed;
    try {
        parsed = JSON.parse(String(text));
    } catch (e) {
        return { ok: false };
    }
    if (!Array.isArray(parsed))
        return { ok: false };
    var rows = [];
    for (var i = 0; i < parsed.length; ++i) {
        var o = parsed[i];
        if (o === null || typeof o !== "object")
            continue;
        rows.push({ instanceId: o.instanceId === undefined ? "" : String(o.instanceId),
                    phoneModel: o.phoneModel === undefined ? "" : String(o.phoneModel),
                    state: o.state === undefined || o.state === null ? "" : String(o.state) });
    }
    if (rows.length === 0)
        return { ok: true, rows: rows, currentId: "", currentName: "init", currentState: "" };
    if (currentName !== "init" && currentId) {
        for (var j = 0; j < rows.length; ++j) {
            if (rows[j].instanceId === currentId)
                return { ok: true, rows: rows, currentId: currentId, currentName: displayName(rows[j].phoneModel),
                         currentState: rows[j].state };
        }
    }
    return { ok: true, rows: rows, currentId: rows[0].instanceId, currentName: displayName(rows[0].phoneModel),
             currentState: rows[0].state };
}
