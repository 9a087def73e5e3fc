// Every picture the SMS window names, suffix-less ones included, for the tests that check they load.
#pragma once

#include <QStringList>

namespace testsupport {

// Gathers the paths in one list: 18 written out in full, then three loops for families whose names
// differ in one or two parts, 8 + 12 + 6, so 44 in all. The ":/" prefix makes them Qt resource
// paths, so a test needs the resources linked in, not files on disk.
inline QStringList smsWindowPictures()
{
    QStringList paths{":/Image/ftp/ftp_min_h", ":/Image/ftp/ftp_min_n", ":/Image/backup/backup_btnclose_h.png",
                      ":/Image/backup/backup_btnclose_p.png", ":/Image/backup/backup_btnclose_n.png",
                      ":/Image/backup/backup_itemselect_h", ":/Image/backup/backup_itemselect_on",
                      ":/Image/backup/backup_itemselect_nomal", ":/Image/backup/backup_title_bg.png",
                      ":/Image/contact/contact_head_def_s.png", ":/Image/pop/pop_devisionsline.png",
                      ":/Image/pop/pop_itemselect_icon.png", ":/Image/message/message_msgedit_topbg.png",
                      ":/Image/message/message_contactItem_del_p.png", ":/Image/message/message_contactItem_del_n.png",
                      ":/Image/main_task/task_del_h.png", ":/Image/main_task/task_del_gray.png",
                      ":/Image/main_task/task_del_n.png"};
    // The eight border pieces of the pop frame; "top_left" gives ":/Image/pop/pop_top_left.png".
    for (const char *piece : {"top_left", "top_right", "bottom_left", "bottom_right", "top_mid", "bottom_mid",
                              "left_mid", "right_mid"})
        paths << QStringLiteral(":/Image/pop/pop_%1.png").arg(QLatin1String(piece));
    for (const char *state : {"h", "p", "n"}) {
        // As a QString the state can be joined to the literals with +, which two plain C strings
        // do not allow.
        const QString s = QLatin1String(state);
        paths << ":/Image/contact/contact_rightdetail_msgsend_signal_" + s + ".png"
              << ":/Image/contact/contact_rightdetail_msgsend_" + s + ".png"
              << ":/Image/contact/contact_btn_simchoisce_" + s + ".png"
              << ":/Image/contact/contact_edit_item_add_" + s + ".png";
    }
    // These buttons have a "gray" state and no "h", so they cannot share the loop above.
    for (const char *button : {"transmit", "copy"}) {
        for (const char *state : {"gray", "p", "n"})
            paths << QStringLiteral(":/Image/message/message_body_%1_%2.png").arg(QLatin1String(button), QLatin1String(state));
    }
    return paths;
}

} // namespace testsupport
