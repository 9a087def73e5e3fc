// The main window's two entries for the UI's numbered commands: the dispatcher requestData and
// the UI-side requests responseNotifyUI. Each subsystem adds the rows of its own targets.
#include "app/marlo.h"

#include "app/appenv.h"
#include "app/commandcode.h"
#include "app/filehelpers.h"
#include "app/phonestate.h"
#include "app/shellseams.h"
#include "app/widgets/feedbackclose.h"

#include <QQuickView>

using namespace CommandCode;

void MARLO::requestData(int code, QStringList args)
{
    switch (code) {
    // Windows.
    case FEEDBACK_OPEN:
        slotOpenFeedBack();
        return;
    case USER_SETTING:
        slotOpenSetting(QStringLiteral("system"));
        return;
    case HOWTOGETWLANAPK_OPEN:
        slotOpenHowToGetWLANapkView();
        return;
    case HOWTOGETWLANAPK_HIDE:
        slotCloseHowToGetWLANapkView();
        return;
    case TRADE_VL_CONTACT_EDIT_WIDGET_SHOW:
        emit signalNotifyUI(true, MENTIONS_UI_SENDDATATO_EDITCONTACTINFO, args);
        slotEditContactInfoShow();
        return;
    case TRADE_VL_POPUPEDIT_DIALOG_SHOW:
        emit signalNotifyUI(true, MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG, args);
        slotPopUpEditDialogShow();
        return;

    // The phone connection: the device manager takes these.
    case USB_MODEL_OPEN_CLICKED:
    case OPEN_USB_CONNECTTION:
    case OPEN_WIFI_CONNECTTION:
        emit signalNotifyFromUi(code, args);
        return;

    default:
        break;
    }

    // Every code no row knows goes to the local-query thread, and only while a phone is selected.
    if (hasCurrentDevice() && shellSeams().queueLocalQuery)
        shellSeams().queueLocalQuery(code, args);
}

void MARLO::movePopupView(int code, int dx, int dy)
{
    switch (code) {
    case WIDGET_MOVE:
        move(x() + dx, y() + dy);
        break;
    case HOWTOGETWLANAPK_MOVE:
        moveView(m_views[WlanHelpView], dx, dy);
        break;
    case TRADE_VL_CONTACT_EDIT_WIDGET_MOVE:
        moveView(m_views[ContactEditorView], dx, dy);
        break;
    case TRADE_VL_POPUPEDIT_DIALOG_MOVE:
        moveView(m_views[EditDialogView], dx, dy);
        break;
    case TRADE_VL_OPERATEPOPUPTIPS_MOVE:
        moveView(m_views[OperationTipView], dx, dy);
        break;
    default:
        break;
    }
}

void MARLO::closeOrHideView(int code)
{
    switch (code) {
    case WIDGET_CLOSE: {
        const SettingValues s = settingValues();
        if (s.mentions == QLatin1String("0")) {
            slotOpenCloseView();
        } else if (s.sysClose == QLatin1String("0")) {
            showMinimized();
        } else {
            hide();
            close();
        }
        break;
    }
    case TRADE_VL_CONTACT_EDIT_WIDGET_CLOSE:
        if (m_views[ContactEditorView])
            m_views[ContactEditorView]->hide();
        break;
    case TRADE_VL_POPUPEDIT_DIALOG_CLOSE:
        if (m_views[EditDialogView])
            m_views[EditDialogView]->hide();
        break;
    case TRADE_VL_OPERATEPOPUPTIPS_CLOSE:
        if (m_views[OperationTipView])
            m_views[OperationTipView]->hide();
        break;
    default:
        break;
    }
}

void MARLO::togglePopupView(PopupView which)
{
    QQuickView *view = m_views[which];
    if (!view)
        return;
    if (view->isVisible()) {
        view->hide();
    } else {
        centreOverWindow(view);
        view->show();
    }
}

void MARLO::startFeedbackClose()
{
    if (!m_views[FeedbackView])
        return;
    auto *slide = new FeedbackClose;  // deletes itself after the last frame
    connect(slide, &FeedbackClose::signalFeedbackMoveOver, this, &MARLO::signalNotifyUI);
    slide->setWidget(m_views[FeedbackView]);
    slide->start(QThread::InheritPriority);
}

void MARLO::responseNotifyUI(bool flag, int code, QStringList args)
{
    auto intAt = [&args](int i) { return args.at(i).toInt(); };
    switch (code) {
    // Window actions.
    case WIDGET_MIN:
        showMinimized();
        break;
    case WIDGET_MAX:
        toggleMaximise();
        break;
    case WIDGET_CLOSE:
    case TRADE_VL_CONTACT_EDIT_WIDGET_CLOSE:
    case TRADE_VL_POPUPEDIT_DIALOG_CLOSE:
    case TRADE_VL_OPERATEPOPUPTIPS_CLOSE:
        closeOrHideView(code);
        break;
    case WIDGET_MOVE:
    case HOWTOGETWLANAPK_MOVE:
    case TRADE_VL_CONTACT_EDIT_WIDGET_MOVE:
    case TRADE_VL_POPUPEDIT_DIALOG_MOVE:
    case TRADE_VL_OPERATEPOPUPTIPS_MOVE:
        if (args.size() >= 2)
            movePopupView(code, intAt(0), intAt(1));
        break;
    case TRADE_VL_FEEDBACK_MOVE:
        // The feedback window sends fractions: truncate towards zero.
        if (args.size() >= 2)
            moveView(m_views[FeedbackView], int(args.at(0).toDouble()), int(args.at(1).toDouble()));
        break;
    case TRADE_VL_BACKUP_MOVE:
    case TRADE_VL_Restore_MOVE:
    case TRADE_VL_SETTING_MOVE:
    case APP_UI_VL_CLOSE_MOVE:
        if (args.size() >= 2) {
            const PopupView which = code == TRADE_VL_BACKUP_MOVE    ? BackupView
                                    : code == TRADE_VL_Restore_MOVE ? RestoreView
                                    : code == TRADE_VL_SETTING_MOVE ? SettingsView
                                                                    : ClosePromptView;
            moveView(m_views[which], intAt(0), intAt(1));
        }
        break;
    case TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE:
        togglePopupView(BackupView);
        break;
    case TRADE_VL_IMPORT_WINDOW_OPEN_OR_CLOSE:
        togglePopupView(RestoreView);
        break;
    case TRADE_VL_OPERATEPOPUPTIPS_SHOW:
        slotOperatePopUpTipsShow();
        break;
    case TRADE_VL_SETTING_WINDOW_FEDDBACK_HIDE:
        startFeedbackClose();
        break;

    // Backup and restore: the list of backups found in the restore folder.
    case TRADE_UIREQUEST_GETBACUP_RECORD:
        emit signalNotifyUI(false, TRADE_UIREQUEST_GETBACUP_RECORD, listBackupFiles());
        break;

    default:
        Q_UNUSED(flag);
        break;
    }
}

void MARLO::slotConfirm(QVariant answer)
{
    const QStringList parts = answer.toString().split(QLatin1Char(','));
    const QString closing = parts.value(0);
    const QString prompt = parts.value(1);
    if (closing.contains(QLatin1String("false")))
        changeSetting("SYSCLOSE", &SettingValues::sysClose, QStringLiteral("1"));
    else if (closing.contains(QLatin1String("true")))
        changeSetting("SYSCLOSE", &SettingValues::sysClose, QStringLiteral("0"));
    if (prompt.contains(QLatin1String("false")))
        changeSetting("MENTIONS", &SettingValues::mentions, QStringLiteral("0"));
    else if (prompt.contains(QLatin1String("true")))
        changeSetting("MENTIONS", &SettingValues::mentions, QStringLiteral("1"));

    if (settingValues().sysClose == QLatin1String("0")) {
        showMinimized();
    } else {
        hide();
        close();
    }
}
