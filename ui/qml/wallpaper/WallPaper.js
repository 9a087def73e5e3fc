// Small helpers of the picture pages.
.pragma library

// Whether a picture folder's name is the camera's: in upper case it holds both "DCIM" and "CAMERA".
function isCameraFolder(folder) {
    var upper = String(folder).toUpperCase();
    return upper.indexOf("DCIM") >= 0 && upper.indexOf("CAMERA") >= 0;
}
