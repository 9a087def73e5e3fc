// The rows of the builder tests, kept apart from the test class: moc cannot read raw strings
// that hold "#".
#include "agentbuilders_rows.h"

#include "agent/request/reqtabuilders.h"
#include "core/commandcode.h"

#include <QtTest>

#include <functional>
#include <memory>

// Looks the code up among the builders that are constructed directly, then asks createAgentBuilder
// for the rest. A code that neither knows gives a default-constructed request instead of a crash.
STUSKTREQ buildFor(int code, const QStringList &args)
{
    using Build = std::function<STUSKTREQ(const QStringList &)>;
    // Filled once, on the first call. Each entry constructs a new builder per call, so no builder
    // state passes from one row to the next. The INITSDCARD entry drops the arguments because its
    // build takes none.
    static const QHash<int, Build> plain{
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_DELETE, [](const QStringList &a) { return REQTAContactDelete().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_STARRED, [](const QStringList &a) { return REQTAContactStarred().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_UPDATE, [](const QStringList &a) { return REQTAGroupsUpdate().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_DELETE, [](const QStringList &a) { return REQTAGroupsDelete().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_INSERT, [](const QStringList &a) { return REQTAGroupsInsert().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_UPDATE, [](const QStringList &a) { return REQTAContactUpdate().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_INSERT, [](const QStringList &a) { return REQTAContactInsert().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO, [](const QStringList &a) { return REQTAContactNewPhoto().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_DELETE, [](const QStringList &a) { return REQTASmsDelete().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, [](const QStringList &a) { return REQTASmsDelConversation().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_SETWALLPAPER, [](const QStringList &a) { return REQTASetWallPaper().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_SETRINGTONE, [](const QStringList &a) { return REQTASetRingTone().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_DELETEPICFILE, [](const QStringList &a) { return REQTADeletePicFile().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_DELETEVIDEOFILE, [](const QStringList &a) { return REQTADeleteVideoFile().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_DELETEMUSICFILE, [](const QStringList &a) { return REQTADeleteMusicFile().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_INITSDCARD, [](const QStringList &) { return REQTAInitSdcard().build(); }},
        {CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_DELETE, [](const QStringList &a) { return REQTACallLogsDelete().build(a); }},
        {CommandCode::TRADE_PHONE_ANDROID_CALL, [](const QStringList &a) { return REQTACall().build(a); }},
    };
    // The key is tested first because value() returns an empty function for a missing key, and
    // calling that would throw.
    if (plain.contains(code))
        return plain.value(code)(args);
    // The factory hands over a raw pointer; the unique_ptr deletes the builder after the request
    // has been returned by value.
    std::unique_ptr<CBulidJson> builder(createAgentBuilder(code));
    return builder ? builder->build(args) : STUSKTREQ();
}

// Each row gives a code, the arguments passed in, the expected request text and the two expected
// lists. Wire text ends in "$", and within it "#" becomes "#&" and "$" becomes "#@". Where the
// arguments list repeats plain input values, it holds them unescaped.
void addBuilderTextRows()
{
    // Columns must exist before the first row, and each row must stream its values in this order
    // with exactly these types, or Qt Test stops with an assertion.
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("extra");

    // A named empty list is needed because a bare {} cannot stand after the << operator.
    const QStringList none;
    // Device and status: fixed texts, whatever the caller passes.
    QTest::newRow("get_common_infos") << 30044 << QStringList{"x"} << R"({"cmd":"get_common_infos"}$)" << none << none;
    // Rows give codes as numbers while buildFor looks them up through CommandCode constants, so
    // the two must agree in value for a row to reach its builder.
    QTest::newRow("get_memory_info") << 30045 << none << R"({"cmd":"get_memory_info"}$)" << none << none;
    QTest::newRow("sim_gemini") << 30051 << none << R"({"cmd":"sim_gemini"}$)" << none << none;
    // The surplus "a" and "b" show up neither in the text nor in the expected arguments list.
    QTest::newRow("battery_query with args") << 30053 << QStringList{"a", "b"} << R"({"cmd":"battery_query"}$)" << none << none;
    QTest::newRow("whetherRoot") << 30058 << none << R"({"cmd":"whetherRoot"}$)" << none << none;

    // Contacts and groups.
    QTest::newRow("contact_delete three") << 30007 << QStringList{"12", "15", "31"}
                                          << R"({"cmd":"contact_delete","id":"12,15,31"}$)" << QStringList{"12", "15", "31"} << none;
    // Arguments count by position: the first is the id, the second the star. Both are written as
    // quoted strings, even though the star looks like a number.
    QTest::newRow("contact_starred") << 30008 << QStringList{"12", "1"} << R"({"cmd":"contact_starred","id":"12","star":"1"}$)"
                                     << QStringList{"12", "1"} << none;
    // The raw string holds real backslashes, so the title arrives with its quotes already escaped.
    // They must go out unchanged, as a second escaping would alter the title; only "#1" becomes
    // "#&1".
    QTest::newRow("groups_update escaped title kept") << 30011 << QStringList{"4", R"(A \"B\" #1)"}
                                                      << R"({"cmd":"groups_update","group_id":"4","title":"A \"B\" #&1"}$)"
                                                      << QStringList{"4", R"(A \"B\" #1)"} << none;
    QTest::newRow("groups_delete") << 30012 << QStringList{"4"} << R"({"cmd":"groups_delete","group_id":"4"}$)" << QStringList{"4"} << none;
    // "$" marks the end of a request, so one inside a title has to be replaced: "Fans$" is sent as
    // "Fans#@", leaving the last "$" as the only one.
    QTest::newRow("groups_insert dollar") << 30073 << QStringList{"Fans$"} << R"({"cmd":"groups_insert","title":"Fans#@"}$)"
                                          << QStringList{"Fans$"} << none;
    // The input holds a real line break, while the expected raw string holds a backslash and an n.
    // A control character is thus turned into its JSON escape, although backslashes already
    // present are kept.
    QTest::newRow("groups_insert raw newline") << 30073 << QStringList{"a\nb"} << R"({"cmd":"groups_insert","title":"a\nb"}$)"
                                               << QStringList{"a\nb"} << none;
    // Holds both "#" and "$", so the update and insert rows below exercise both replacements in
    // one body.
    const QString contact = R"({"id":"12","name":"Li #1 $"})";
    // This request goes out in two parts, so the single text stays empty. The arguments list
    // carries the command, then the escaped contact, each with its own "$", and last the id. The
    // extra list keeps the contact as it was passed in.
    QTest::newRow("contact_update") << 30019 << QStringList{"12", contact} << QString()
                                    << QStringList{R"({"cmd":"contact_update"}$)", R"({"id":"12","name":"Li #&1 #@"}$)", "12"}
                                    << QStringList{contact};
    // Same two parts as the update, but with no id after them, since the only argument is the
    // contact itself.
    QTest::newRow("contact_insert") << 30075 << QStringList{contact} << QString()
                                    << QStringList{R"({"cmd":"contact_insert"}$)", R"({"id":"12","name":"Li #&1 #@"}$)"}
                                    << QStringList{contact};
    // The second part is a bare path and not JSON; it gets the "#&" replacement but no closing
    // "$". The extra list keeps the id and the unescaped path.
    QTest::newRow("contact_new_photo") << 30076 << QStringList{"12", "/tmp/a#b.jpg"} << QString()
                                       << QStringList{R"({"cmd":"contact_new_photo","id":"12"}$)", "/tmp/a#&b.jpg"}
                                       << QStringList{"12", "/tmp/a#b.jpg"};
    QTest::newRow("contact_photo") << 30014 << QStringList{"12"} << R"({"cmd":"contact_photo","id":"12"}$)" << QStringList{"12"} << none;
    QTest::newRow("contact_labels ignores args") << 30015 << QStringList{""} << R"({"cmd":"contact_labels"}$)" << none << none;
    // Several ids are joined with commas into one string, "1,2", whereas the single-photo code
    // 30014 takes exactly one id.
    QTest::newRow("contact_photos") << 30085 << QStringList{"1", "2"} << R"({"cmd":"contact_photos","id":"1,2"}$)" << QStringList{"1", "2"} << none;
    QTest::newRow("contacts_data") << 30097 << QStringList{"9"} << R"({"cmd":"contacts_data","contact_id":"9"}$)" << QStringList{"9"} << none;

    // Messages.
    QTest::newRow("sms_delete one") << 30025 << QStringList{"7"} << R"({"cmd":"sms_delete","id":"7"}$)" << QStringList{"7"} << none;
    // Empty elements are not dropped: "7", "" and "9" join to "7,,9", so positions stay as the
    // caller gave them.
    QTest::newRow("sms_delete empty element") << 30025 << QStringList{"7", "", "9"} << R"({"cmd":"sms_delete","id":"7,,9"}$)"
                                              << QStringList{"7", "", "9"} << none;
    // Duplicates stay too, and in order: 3, 5, 3 is sent as "3,5,3".
    QTest::newRow("sms_del_conversation") << 30021 << QStringList{"3", "5", "3"} << R"({"cmd":"sms_del_conversation","thread_id":"3,5,3"}$)"
                                          << QStringList{"3", "5", "3"} << none;

    // Media and files.
    QTest::newRow("setWallpaper") << 30066 << QStringList{"/sdcard/a \"b\".jpg"} << R"({"cmd":"setWallpaper","path":"/sdcard/a \"b\".jpg"}$)"
                                  << none << none;
    // The type is a fixed number 1 that the caller does not pass. Unlike the delete rows, the path
    // is not repeated in the arguments list.
    QTest::newRow("setRingtone") << 30067 << QStringList{"/sdcard/m$.mp3"} << R"({"cmd":"setRingtone","path":"/sdcard/m#@.mp3","type":1}$)"
                                 << none << none;
    // Paths form a JSON array here, not a comma-joined string. Escaping works inside each element,
    // so "/b#.jpg" becomes "/b#&.jpg".
    QTest::newRow("deleteFile pictures") << 30087 << QStringList{"/a.jpg", "/b#.jpg", "/c.jpg"}
                                         << R"({"cmd":"deleteFile","path":["/a.jpg","/b#&.jpg","/c.jpg"]}$)"
                                         << QStringList{"/a.jpg", "/b#.jpg", "/c.jpg"} << none;
    // One path still gives an array with one element.
    QTest::newRow("deleteFile music") << 30086 << QStringList{"/m.mp3"} << R"({"cmd":"deleteFile","path":["/m.mp3"]}$)"
                                      << QStringList{"/m.mp3"} << none;
    // Video deletion uses the same command, but its path is a plain string, so it can carry just
    // one file. The quotes in the path gain backslashes. The separate "$" literal is joined to the
    // raw string by the compiler.
    QTest::newRow("deleteFile video") << 30088 << QStringList{"/v/\"a\"#.mp4"}
                                      << R"({"cmd":"deleteFile","path":"/v/\"a\"#&.mp4"})" "$" << none << none;
    // The object is wrapped in an array, and the passed "1" leaves no trace.
    QTest::newRow("new_initSdcard") << 30082 << QStringList{"1"} << R"([{"cmd":"new_initSdcard"}]$)" << none << none;
    QTest::newRow("audio_data") << 30062 << QStringList{""} << R"({"cmd":"audio_data"}$)" << none << none;
    QTest::newRow("image_data") << 30069 << none << R"({"cmd":"image_data"}$)" << none << none;
    // Also wrapped in an array; the parent path and the new name stay separate members and are not
    // joined.
    QTest::newRow("new_createFolder") << 30081 << QStringList{"/sdcard/", "music"}
                                      << R"([{"cmd":"new_createFolder","path":"/sdcard/","name":"music"}]$)" << none << none;

    // Call logs and apps.
    QTest::newRow("calllogs_delete") << 30039 << QStringList{"21", "22", "23"} << R"({"cmd":"calllogs_delete","id":"21,22,23"}$)"
                                     << QStringList{"21", "22", "23"} << none;
    // The number is a quoted string and both of its "#" are escaped, giving "*#&06#&". The sim is
    // written without quotes, so "-1" becomes the JSON number -1.
    QTest::newRow("call service code") << 30052 << QStringList{"*#06#", "-1"} << R"({"cmd":"call","number":"*#&06#&","sim":-1}$)"
                                       << none << none;
    // Both values are written as JSON numbers, and a negative count is accepted.
    QTest::newRow("app_query") << 30042 << QStringList{"0", "-1"} << R"({"cmd":"app_query","index":0,"items":-1}$)" << none << none;
    // The caller's 5 and 7 are replaced by 0 and 0, so this code yields one fixed text.
    QTest::newRow("app_query_icons replaced") << 30078 << QStringList{"5", "7"} << R"({"cmd":"app_query_icons","index":0,"items":0}$)"
                                              << none << none;
    // Since the values are not used, an empty list is accepted here, unlike for app_query.
    QTest::newRow("app_query_icons empty") << 30078 << none << R"({"cmd":"app_query_icons","index":0,"items":0}$)" << none << none;
    QTest::newRow("appinfo_query_bypackagename") << 30041 << QStringList{"com.a.b"}
                                                 << R"({"cmd":"appinfo_query_bypackagename","packageName":"com.a.b"}$)"
                                                 << QStringList{"com.a.b"} << none;
    // Same member and argument as the row above; only the command differs, so swapping the two
    // codes would show up here.
    QTest::newRow("app_query_bypackagename") << 30077 << QStringList{"com.a.b"}
                                             << R"({"cmd":"app_query_bypackagename","packageName":"com.a.b"}$)"
                                             << QStringList{"com.a.b"} << none;
}

// These rows have no expected text, only a code and arguments that do not fit it. They cover empty
// id lists, wrong argument counts and text where a number is needed.
void addBuilderRefusalRows()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    // Without an id the joined list would be an empty string, so at least one is needed.
    QTest::newRow("contact_delete empty") << 30007 << QStringList();
    QTest::newRow("contact_starred one") << 30008 << QStringList{"12"};
    // Two arguments are needed exactly; together with the row above this tests both sides of the
    // limit.
    QTest::newRow("contact_starred three") << 30008 << QStringList{"12", "1", "x"};
    QTest::newRow("groups_update one") << 30011 << QStringList{"4"};
    QTest::newRow("groups_delete none") << 30012 << QStringList();
    QTest::newRow("contact_update one") << 30019 << QStringList{"12"};
    // Insert takes the contact alone, while update takes an id before it.
    QTest::newRow("contact_insert two") << 30075 << QStringList{"a", "b"};
    QTest::newRow("contact_new_photo one") << 30076 << QStringList{"12"};
    // Two ids belong to the batch code 30085; this one does not join them.
    QTest::newRow("contact_photo two") << 30014 << QStringList{"1", "2"};
    QTest::newRow("contacts_data two") << 30097 << QStringList{"1", "2"};
    QTest::newRow("sms_delete empty") << 30025 << QStringList();
    QTest::newRow("sms_del_conversation empty") << 30021 << QStringList();
    QTest::newRow("setWallpaper two") << 30066 << QStringList{"/a", "/b"};
    QTest::newRow("setRingtone empty") << 30067 << QStringList();
    QTest::newRow("deleteFile empty") << 30087 << QStringList();
    QTest::newRow("deleteFile video none") << 30088 << QStringList();
    // Two paths are fine for the picture code, but the video request has room for one string only.
    QTest::newRow("deleteFile video two") << 30088 << QStringList{"/v/a.mp4", "/v/b.mp4"};
    QTest::newRow("new_createFolder one") << 30081 << QStringList{"/sdcard/"};
    QTest::newRow("calllogs_delete empty") << 30039 << QStringList();
    QTest::newRow("call one") << 30052 << QStringList{"10086"};
    QTest::newRow("call three") << 30052 << QStringList{"10086", "0", "1"};
    // The sim is written unquoted, so this text would turn into "sim":1 followed by an additional
    // member "x":2. It has to be a whole number to be accepted.
    QTest::newRow("call sim not a number") << 30052 << QStringList{"10086", "1,\"x\":2"};
    // Unquoted as well: the stray brace in "-1}" would close the object too early.
    QTest::newRow("app_query items not a number") << 30042 << QStringList{"0", "-1}"};
    QTest::newRow("app_query one") << 30042 << QStringList{"0"};
    QTest::newRow("package two") << 30077 << QStringList{"a", "b"};
}
