// What the task bar's status strip shows for an answer, a notification or a root state change.
// Each function returns null (nothing to show) or {kind, text}, kind being "success", "error",
// "going", "leave" (the line leaves at once) or "hide"; "resetProgress" and "progressStep" tell the
// strip to restart or advance its loading progress.
.pragma library
.import "qrc:/UI/res/Cmd.js" as Cmd
.import "qrc:/UI/res/Text.js" as Txt

function first(data) {
    return data && data.length > 0 && data[0] !== undefined && data[0] !== null ? String(data[0]) : "";
}

// True when text holds part somewhere after its first character.
function containsAfterFirst(text, part) {
    return String(text).indexOf(part, 1) >= 1;
}

function result(kind, text) {
    return { kind: kind, text: text };
}

function pick(error, success, failure) {
    return error ? result("error", failure) : result("success", success);
}

function installError(detail) {
    if (containsAfterFirst(detail, "INSTALL_FAILED_INSUFFICIENT_STORAGE"))
        return Txt.strInstallStorage_e;
    if (containsAfterFirst(detail, "INSTALL_FAILED_ALREADY_EXISTS "))
        return Txt.strInstallExists_e;
    if (containsAfterFirst(detail, "INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES"))
        return Txt.strInstallCert_e;
    if (containsAfterFirst(detail, "INSTALL_FAILED_MEDIA_UNAVAILABLE"))
        return Txt.strInstallMedia_e;
    return Txt.strInstall_e;
}

// The pushed install, uninstall or picture result of the push connection (a JSON object text).
function pushedResult(text) {
    var r;
    try {
        r = JSON.parse(text);
    } catch (e) {
        return null;
    }
    if (r === null || typeof r !== "object")
        return null;
    var s = function (key) { return r[key] === undefined || r[key] === null ? "" : String(r[key]); };
    if (s("flag") === "6") {
        if (s("state") === "0") {
            if (s("success") === "0")
                return result("error", s("versionName") + " " + Txt.strUninstall_e);
            if (s("type") === "0")
                return result("success", s("versionName") + " " + Txt.strUninstall_s);
            if (s("type") === "1")
                return result("success", s("root") === "1" ? Txt.strUninstallRootWlan : Txt.strUninstallOnPhone);
            return null;
        }
        if (s("success") === "0") {
            switch (s("errorstr")) {
            case "1": return result("error", Txt.strInstallStorage_e);
            case "2": return result("error", Txt.strInstallExists_e);
            case "3": return result("error", Txt.strInstallCert_e);
            case "4": return result("error", Txt.strInstallMedia_e);
            default: return result("error", s("versionName") + " " + Txt.strInstall_e);
            }
        }
        if (s("type") === "0")
            return result("success", s("versionName") + " " + Txt.strInstall_s);
        if (s("type") === "1")
            return result("success", s("root") === "1" ? Txt.strInstallOnPhoneDone : Txt.strInstallOnPhone);
        return null;
    }
    if (s("flag") === "7")
        return s("success") === "1" ? result("success", Txt.strPicPush_s) : result("error", Txt.strPicPush_e);
    return null;
}

// What a page whose start-up loads failed tells the user (its page code as text).
function pageFailure(page) {
    switch (Number(page)) {
    case Cmd.TRADE_VL_REQUEST_MAINUI: return Txt.strLoadFailedMain_e;
    case Cmd.TRADE_VL_REQUEST_CONTACT: return Txt.strLoadFailedContact_e;
    case Cmd.TRADE_VL_REQUEST_MESSAGE: return Txt.strLoadFailedMessage_e;
    case Cmd.TRADE_VL_REQUEST_SOFT: return Txt.strLoadFailedSoft_e;
    case Cmd.TRADE_VL_REQUEST_MUSIC: return Txt.strLoadFailedMusic_e;
    case Cmd.TRADE_VL_REQUEST_PICTURE: return Txt.strLoadFailedPicture_e;
    }
    return Txt.strSystemPartly_e;
}

// signalResponseDataReady of the window's DataPool.
function forResponse(error, code, data) {
    var d0 = first(data);
    switch (code) {
    case Cmd.TRADE_VL_RESPONSE_ALL_CANCEL:
        return { kind: "leave", text: "", resetProgress: true };
    case Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT:
        return pick(error, Txt.strContactInsert_s, Txt.strContactInsert_e);
    case Cmd.TRADE_PHONE_ANDROID_CONTACT_UPDATE:
        return pick(error, Txt.strContactUpdate_s, Txt.strContactUpdate_e);
    case Cmd.TRADE_PHONE_ANDROID_CONTACT_DELETE:
        return pick(error, Txt.strContactDelete_s, Txt.strContactDelete_e);
    case Cmd.TRADE_PHONE_ANDROID_SMS_DELETE:
        return pick(error, Txt.strSmsDelete_s, Txt.strSmsDelete_e);
    case Cmd.TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION:
        return pick(error, Txt.strSmsDelConversation_s, Txt.strSmsDelConversation_e);
    case Cmd.TRADE_PHONE_ANDROID_SMS_SEND:
        if (error)
            return result("error", Txt.strSmsSend_e);
        return containsAfterFirst(d0, "current") ? result("success", Txt.strSmsSend_s) : null;
    case Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED: {
        var star = data && data.length > 1 ? String(data[1]) : "";
        if (star === "0")
            return pick(error, Txt.strContactUnstar_s, Txt.strContactUnstar_e);
        if (star === "1")
            return pick(error, Txt.strContactStar_s, Txt.strContactStar_e);
        return null;
    }
    case Cmd.TRADE_PHONE_ANDROID_CALLLOGS_DELETE:
        return pick(error, Txt.strCalllogDelete_s, Txt.strCalllogDelete_e);
    case Cmd.TRADE_IMAGE_PHOTOIMPORT:
        return pick(error, Txt.strPhotoImport_s, Txt.strPhotoImport_e);
    case Cmd.TRADE_AUDIO_IMPORT:
        return pick(error, Txt.strAudioImport_s, Txt.strAudioImport_e);
    case Cmd.TRADE_PHONE_ANDROID_LONG_CONNECTION:
        return error ? null : pushedResult(d0);
    case Cmd.TRADE_VL_REQUEST_MAINUI:
        if (error)
            return d0 === "0" ? result("error", pageFailure(data.length > 1 ? String(data[1]) : "")) : null;
        if (d0 === "0")
            return { kind: "going", text: Txt.strLoading, progressStep: 20 };
        if (d0 === "1")
            return result("error", Txt.strMainUiOffline_e);
        if (d0 === "2")
            return result("error", Txt.strMainUiService_e);
        if (d0 === "3")
            return result("error", Txt.strMainUiDatabase_e);
        return null;
    case Cmd.TRADE_VL_REQUEST_CONTACT:
        return result("going", Txt.strLoadContact);
    case Cmd.TRADE_VL_REQUEST_MESSAGE:
        return result("going", Txt.strLoadMessage);
    case Cmd.TRADE_VL_REQUEST_SOFT:
        return result("going", Txt.strLoadSoft);
    case Cmd.TRADE_VL_REQUEST_PICTURE:
        return result("going", Txt.strLoadPicture);
    case Cmd.TRADE_VL_REQUEST_MUSIC:
        return result("going", Txt.strLoadMusic);
    case Cmd.MARKET_APP_IMPORT:
        return error ? result("error", installError(d0)) : result("success", Txt.strInstall_s);
    case Cmd.TRADE_VL_RESPONSE_PICTURE:
        return error ? { kind: "error", text: Txt.strSystemPartly_e, resetProgress: true }
                     : { kind: "success", text: Txt.strSystemReady_s, resetProgress: true };
    case Cmd.TRADE_PHONE_ANDROID_SETWALLPAPER:
        return pick(error, Txt.strWallpaper_s, Txt.strWallpaper_e);
    case Cmd.TRADE_PHONE_ANDROID_SETRINGTONE:
        return pick(error, Txt.strRingtone_s, Txt.strRingtone_e);
    case Cmd.TRADE_PHONE_ANDROID_DELETEMUSICFILE:
        return pick(error, Txt.strMusicDelete_s, Txt.strMusicDelete_e);
    case Cmd.TRADE_PHONE_ANDROID_DELETEPICFILE:
        return pick(error, Txt.strPicDelete_s, Txt.strPicDelete_e);
    case Cmd.TRADE_PHONE_ANDROID_CALL:
        return pick(error, Txt.strCall_s, Txt.strCall_e);
    case Cmd.TRADE_PHONE_ANDROID_REPEAT_DWONLOAD:
        return error ? null : result("error", d0 + Txt.strRepeatDownload_e);
    case Cmd.TRADE_PHONE_ANDROID_SOFT_ERROR:
        // The program's own text says why, when it knows.
        return error ? null : result("error", d0 !== "" ? d0 : Txt.strSoftError_e);
    }
    return null;
}

// signalNotifyUI of the window's DataPool.
function forNotify(error, code, data) {
    var d0 = first(data);
    switch (code) {
    case Cmd.APP_UI_AIBIZHIMARKET_SETUP:
        if (error)
            return null;
        if (d0.indexOf("33") >= 0)
            return result("success", Txt.strPicPush_s);
        if (d0.indexOf("35") >= 0)
            return result("error", Txt.strPicPush_e);
        return null;
    case Cmd.FEEDBACK_ERROR_TIPS:
        return error ? null : result("error", Txt.strFeedbackEmpty_e);
    case Cmd.TRADE_VL_FEEDBACK_FINISHED:
        return pick(error, Txt.strFeedback_s, Txt.strFeedback_e);
    case Cmd.DOWNLOAD_ANDRIOD_DRIVER_ERROR:
        return error ? null : result("error", Txt.strDriverDownload_e);
    case Cmd.INSTALL_ANDRIOD_DRIVER_ERROR:
        return error ? null : result("error", Txt.strDriverInstall_e);
    }
    return null;
}

function isTrue(value) {
    return value === true || value === "true" || value === "1";
}

// signalMainStateChanged of the root object.
function forState(cmd, value) {
    if (cmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE)
        return result("hide", "");
    if (cmd === "AddcontactGroupStatus")
        return isTrue(value) ? result("success", Txt.strAddGroup_s) : result("error", Txt.strAddGroup_e);
    if (cmd === "repeatpic")
        return isTrue(value) ? result("error", Txt.strRepeatPic) : null;
    if (cmd === "vellumarApkFailed")
        return result("error", Txt.strApkMemory_e);
    if (cmd === "vellumarApkConnectedFailed")
        return result("error", Txt.strApkConnect_e);
    return null;
}
