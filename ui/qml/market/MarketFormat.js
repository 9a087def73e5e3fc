// How the app pages write sizes and read the market's answers. Every answer is JSON data read with
// JSON.parse; a text that does not parse reads as nothing.
.pragma library
.import "../../res/CmFunction.js" as Fn

function kilobytes(text) {
    var n = parseInt(text, 10);
    return isNaN(n) ? 0 : n;
}

// The list's size column: "1023 KB", "2.00 MB".
function listSize(text) {
    var kb = kilobytes(text);
    return kb >= 1024 ? (kb / 1024).toFixed(2) + " MB" : kb + " KB";
}

// The installed details pane's size: "1023KB", "2.00MB".
function paneSize(text) {
    var kb = kilobytes(text);
    return kb >= 1024 ? (kb / 1024).toFixed(2) + "MB" : kb + "KB";
}

// The updatable details pane's size: megabytes to two significant digits ("0.50MB", "12MB", "130MB").
function upgradeSize(text) {
    var mb = kilobytes(text) / 1024;
    if (mb === 0)
        return "0MB";
    return (mb >= 10 ? String(Number(mb.toPrecision(2))) : mb.toPrecision(2)) + "MB";
}

function noBlanks(text) {
    return String(text === undefined || text === null ? "" : text).replace(/\s/g, "");
}

// An icon as an image source: a file of the phone's icon folder (an absolute path), or a picture
// of the market on the web; anything else shows the fallback.
function iconSource(url, fallback) {
    var text = String(url === undefined || url === null ? "" : url);
    if (text.charAt(0) === "/")
        return Fn.localFileUrl(text);
    if (/^https?:\/\/[^\s]+$/i.test(text))
        return text;
    return fallback;
}

function parsed(text) {
    if (typeof text !== "string" || text === "")
        return null;
    try {
        return JSON.parse(text);
    } catch (e) {
        return null;
    }
}

function textOf(value) {
    return value === undefined || value === null ? "" : String(value);
}

// The permission list of a details answer: "]" (or nothing) for none, else an array of
// { title, contents, dangerous }; a list that does not parse counts as none.
function permissions(text) {
    if (text === "]")
        return [];
    var list = parsed(text);
    if (!Array.isArray(list))
        return [];
    var out = [];
    for (var i = 0; i < list.length; ++i) {
        var item = list[i];
        if (item === null || typeof item !== "object")
            continue;
        out.push({ title: textOf(item.limittitle), contents: noBlanks(item.contents),
                   dangerous: textOf(item.flag) === "dangrous" });
    }
    return out;
}

// The suggestions of a guess-you-like answer, each object's "package" read as "packageId" and
// "id" as "appId" (the keys of the parsed objects, never the text, are renamed).
function suggestions(text) {
    var answer = parsed(text);
    if (answer === null || typeof answer !== "object" || !Array.isArray(answer.data))
        return [];
    var out = [];
    for (var i = 0; i < answer.data.length; ++i) {
        var item = answer.data[i];
        if (item === null || typeof item !== "object")
            continue;
        var app = {};
        for (var key in item) {
            if (!item.hasOwnProperty(key))
                continue;
            var name = key === "package" ? "packageId" : (key === "id" ? "appId" : key);
            app[name] = item[key];
        }
        out.push({ appId: textOf(app.appId), packageId: textOf(app.packageId), icon: textOf(app.icon),
                   label: textOf(app.label), download_url: textOf(app.download_url),
                   version_code: textOf(app.version_code) });
    }
    return out;
}

// The "data" object of a single-update answer, or null.
function updateDetails(text) {
    var answer = parsed(text);
    if (answer === null || typeof answer !== "object" || answer.data === null || typeof answer.data !== "object"
            || Array.isArray(answer.data))
        return null;
    var d = answer.data;
    return { icon: textOf(d.icon), label: textOf(d.label), versionName: textOf(d.version_name),
             size: textOf(d.size), description: textOf(d.description), packageName: textOf(d.package) };
}

// The first suggestion of the next group of twelve: 12, 24, ... and back to 0.
function nextGroup(start, count) {
    if (count <= 12)
        return 0;
    var next = start + 12;
    return next < count ? next : 0;
}

// The ten values of an install request for a suggestion.
function installArgs(app, marketKind) {
    return [app.appId, app.icon, app.download_url, app.label, "", app.packageId, app.version_code, " ", " ",
            String(marketKind)];
}

// The fields of a list row that the pages act on, read by role from the model.
function rowValues(model, row) {
    function field(role) {
        var value = model.data(model.index(row, 0), role);
        return value === undefined || value === null ? "" : value;
    }
    return { packageName: String(field(132)), appName: String(field(133)), versionName: String(field(134)),
             versionCode: String(field(135)), appSize: String(field(136)), iconUrl: String(field(144)),
             appId: String(field(146)), isChecked: field(148) === true };
}
