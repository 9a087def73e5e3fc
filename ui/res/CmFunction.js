// Small formatting helpers shared by the screens: times, durations, sizes and list models.
.pragma library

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
