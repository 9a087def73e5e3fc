.pragma library
// The search pop-up's text helpers: phone text is escaped before it is wrapped in styled text, so
// a message body is shown as the characters it holds, never read as markup. Text between tags
// needs only "&", "<" and ">" escaped; the markers are the styled text's own entities.

function escapeHtml(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

function containsIgnoringCase(text, key) {
    return key !== "" && String(text).toLowerCase().indexOf(String(key).toLowerCase()) >= 0;
}

// Longer than 10 with the key first found after position 5: "..." + 5 before + key + 5 after + "...".
function shorten(text, key) {
    text = String(text);
    key = String(key);
    var at = key === "" ? -1 : text.indexOf(key);
    if (text.length <= 10 || at <= 5)
        return text;
    return "..." + text.substr(at - 5, 5) + key + text.substr(at + key.length, 5) + "...";
}

// Every occurrence of key (literal, with case) in the orange font; everything escaped.
function highlight(text, key) {
    text = String(text);
    key = String(key);
    if (key === "")
        return escapeHtml(text);
    var parts = text.split(key);
    var mark = "<font color=\"#f07f03\">" + escapeHtml(key) + "</font>";
    for (var i = 0; i < parts.length; ++i)
        parts[i] = escapeHtml(parts[i]);
    return parts.join(mark);
}
