// Small helpers of the picture pages.
.pragma library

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

// Whether a picture folder's name is the camera's: in upper case it holds both "DCIM" and "CAMERA".
function isCameraFolder(folder) {
    var upper = String(folder).toUpperCase();
    return upper.indexOf("DCIM") >= 0 && upper.indexOf("CAMERA") >= 0;
}
