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

// The new device list from the text of code 40005 and the current phone's instance id:
// {rows: [{instanceId, phoneModel}], currentId, currentName ("init" when none), ok}. A text that
// is not a JSON array leaves the list as it was (ok false).
function replaceDeviceList(text, currentId, currentName) {
    if (text === undefined || text === null || String(text) === "")
        return { ok: true, rows: [], currentId: "", currentName: "init" };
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
                    phoneModel: o.phoneModel === undefined ? "" : String(o.phoneModel) });
    }
    if (rows.length === 0)
        return { ok: true, rows: rows, currentId: "", currentName: "init" };
    if (currentName !== "init" && currentId) {
        for (var j = 0; j < rows.length; ++j) {
            if (rows[j].instanceId === currentId)
                return { ok: true, rows: rows, currentId: currentId, currentName: displayName(rows[j].phoneModel) };
        }
    }
    return { ok: true, rows: rows, currentId: rows[0].instanceId, currentName: displayName(rows[0].phoneModel) };
}
