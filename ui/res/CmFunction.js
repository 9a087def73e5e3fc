// Small formatting helpers shared by the screens: times, durations, sizes and list models.
.pragma library

// A name from the phone on one line: its line breaks become spaces, so a row never grows into the
// next one.
function oneLine(text) {
    return String(text === undefined || text === null ? "" : text).replace(/[\r\n\u2028\u2029]+/g, " ");
}

function pad2(n) {
    return n < 10 ? "0" + n : "" + n;
}

// An instant in milliseconds since 1970 as "yyyy-MM-dd hh:mm", every field in local time.
function changeMSecondToFullTime(msecond) {
    var d = new Date(Number(msecond));
    return d.getFullYear() + "-" + pad2(d.getMonth() + 1) + "-" + pad2(d.getDate()) + " "
            + pad2(d.getHours()) + ":" + pad2(d.getMinutes());
}

// An instant in milliseconds since 1970 as "yyyy-MM-dd", in local time.
function changeMSecondToDay(msecond) {
    var d = new Date(Number(msecond));
    return d.getFullYear() + "-" + pad2(d.getMonth() + 1) + "-" + pad2(d.getDate());
}

// A duration in seconds as "mm:ss", or "hh:mm:ss" from one hour on.
function changeSecondToTime(second) {
    var total = Math.floor(Number(second));
    var hours = Math.floor(total / 3600);
    var minutes = Math.floor((total % 3600) / 60);
    var seconds = total % 60;
    var text = pad2(minutes) + ":" + pad2(seconds);
    return hours > 0 ? pad2(hours) + ":" + text : text;
}

// A duration in milliseconds (whole seconds, rounded down) as "hh:mm:ss".
function formatSeconds(value) {
    var total = Math.floor(Number(value) / 1000);
    var hours = Math.floor(total / 3600);
    var minutes = Math.floor((total % 3600) / 60);
    return pad2(hours) + ":" + pad2(minutes) + ":" + pad2(total % 60);
}

// A duration in milliseconds as "mm:ss", the minutes counting every whole minute.
function formatSecondsSimple(value) {
    var total = Math.floor(Number(value) / 1000);
    return pad2(Math.floor(total / 60)) + ":" + pad2(total % 60);
}

// Appends every object of the array to the list model.
function setModel(model, someListModel) {
    if (!model)
        return;
    for (var i = 0; i < model.length; ++i) {
        if (model[i] !== null && typeof model[i] === "object")
            someListModel.append(model[i]);
    }
}

// The object a JSON text describes. The text is parsed, never evaluated.
function strToJson(str) {
    return JSON.parse(str);
}

// Bytes as "x.xxKB" below 1024 KB, else "x.xxMB".
function getappSizeByMB(size) {
    var kb = Number(size) / 1024;
    if (kb < 1024)
        return kb.toFixed(2) + "KB";
    return (kb / 1024).toFixed(2) + "MB";
}

// Kilobytes as "nKB" below 1024, else "x.xxMB".
function getappSizeByKB(size) {
    var kb = Number(size);
    if (kb < 1024)
        return kb + "KB";
    return (kb / 1024).toFixed(2) + "MB";
}

// ---- home page figures -------------------------------------------------------------------------

// An outgoing call time in seconds as whole hours above an hour, whole minutes above a minute,
// otherwise seconds, each rounded up.
function formatCallTime(seconds) {
    var s = Math.max(0, Number(seconds) || 0);
    if (s > 3600)
        return Math.ceil(s / 3600) + "小时";
    if (s > 60)
        return Math.ceil(s / 60) + "分钟";
    return Math.ceil(s) + "秒";
}

// A byte count as megabytes with two decimals and "M", or as gigabytes above 1024 megabytes.
function formatStorage(bytes) {
    var mb = (Number(bytes) || 0) / 1048576;
    if (mb > 1024)
        return (mb / 1024).toFixed(2) + "G";
    return mb.toFixed(2) + "M";
}

// A storage gauge from a total and an available byte count: {percent, text, present}. A total of
// zero or less shows "0M" and 0 % and means the storage is not there.
function storageGauge(total, available) {
    var t = Number(total) || 0;
    var a = Number(available) || 0;
    if (t <= 0)
        return { percent: 0, text: "0M/0M", present: false };
    var used = Math.max(0, t - a);
    return { percent: Math.min(100, Math.floor(used * 100 / t)), text: formatStorage(used) + "/" + formatStorage(t),
             present: true };
}

// The battery level of the agent's answer: levels above 100 count in tenths.
function batteryLevel(level) {
    var v = Number(level) || 0;
    return v > 100 ? v / 10 : v;
}

// The filled width of a progress bar of the given width at value percent.
function progressWidth(width, value) {
    var v = Math.max(0, Math.min(100, Number(value) || 0));
    return Math.floor(width * v / 100);
}

// How a count badge shows: {visible, wide, text}.
function badge(count) {
    var n = Number(count) || 0;
    return { visible: n > 0, wide: n > 9, text: n >= 100 ? "N" : String(n) };
}

// The address of a file on the PC for an Image: every part of the path percent-encoded, so that a
// "#", "?" or "%" in a file name stays part of the name.
function localFileUrl(path) {
    var text = String(path);
    if (text === "")
        return "";
    var parts = text.split("/");
    for (var i = 0; i < parts.length; ++i)
        parts[i] = encodeURIComponent(parts[i]);
    var joined = parts.join("/");
    return joined.charAt(0) === "/" ? "file://" + joined : "file:///" + joined;
}
