// How fast a phone's contact photos reach the screens: marlo's real window in a real X server, a
// phone of 2,000 contacts, each with a photo (a small JPEG), served by the fake phone agent (a
// process of its own) at the program's real pacing. From "everything loaded" (10008) on, the time
// until the contact list the screens show holds every contact's photo (goal 10 s), when the first
// ones showed, how many times the list gained photos on the way, and this process's CPU time
// meanwhile (goal 2 % of one core), with the CPU time of each group of threads.
//
// The same phone without its photos shows what the end of the load costs in that span by itself
// (the lists filled after 10008, the notices that follow it): the photos' own share is the
// difference.
//
//   build/bench/bench_photos [runs] [without-photos]   runs (1 unless given) under xvfb-run
//   build/bench/bench_photos run [without-photos]      one run in the current display
#include "benchwindow.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QPainter>
#include <QQmlContext>

namespace {

constexpr int contacts = 2000;
constexpr int rowsPerContact = 3;
constexpr double goalSeconds = 10.0;
constexpr double goalPercent = 2.0;
// How long a run without photos is watched after 10008: about as long as the photos take.
constexpr int withoutPhotosMs = 6500;

// The phone: the large phone's canned replies, with 2,000 contacts (a name, a mobile number and an
// email each) in place of its contacts, and its small canned call log and messages.
void writePhone(const QString &folder, const QString &photoFolder)
{
    bench::writeLargePhone(folder, 1);
    const QDir canned(QStringLiteral(MARLO_SOURCE_DIR "/tests/fixtures/fakephone"));
    for (const char *table : {"new_getCalls", "new_getSms", "new_getThreads", "new_getCanonical_addresses"}) {
        const QString name = QLatin1String(table) + QStringLiteral(".reply");
        QFile::remove(folder + QLatin1Char('/') + name);
        QFile::copy(canned.filePath(name), folder + QLatin1Char('/') + name);
    }
    QStringList raw, data;
    int dataId = 0;
    const char *kinds[rowsPerContact] = {"vnd.android.cursor.item/name", "vnd.android.cursor.item/phone_v2",
                                         "vnd.android.cursor.item/email_v2"};
    for (int i = 1; i <= contacts; ++i) {
        raw << QStringLiteral(R"({"contact_id":%1,"starred":0,"account_name":"","account_type":"","sourceid":""})").arg(i);
        const QString values[rowsPerContact] = {QStringLiteral("联系人 %1").arg(i),
                                                QStringLiteral("+86 139%1").arg(i, 8, 10, QLatin1Char('0')),
                                                QStringLiteral("c%1@example.invalid").arg(i)};
        for (int k = 0; k < rowsPerContact; ++k)
            data << QStringLiteral(R"({"_id":%1,"mimetype":"%2","raw_contact_id":%3,"data1":"%4","data2":"2","data3":""})")
                        .arg(++dataId).arg(QLatin1String(kinds[k])).arg(i).arg(values[k]);
    }
    bench::writeFile(folder + QStringLiteral("/new_getRaw_contacts.reply"), '[' + raw.join(',').toUtf8() + ']');
    bench::writeFile(folder + QStringLiteral("/new_getData.reply"), '[' + data.join(',').toUtf8() + ']');

    // A 96 x 96 JPEG per contact, each its own colour and number, as a phone's photos would be.
    QDir().mkpath(photoFolder);
    for (int i = 1; i <= contacts; ++i) {
        QImage photo(96, 96, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 37 % 360, 120, 200));
        QPainter painter(&photo);
        painter.drawText(photo.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        photo.save(photoFolder + QLatin1Char('/') + QString::number(i), "JPG", 80);
    }
}

// Rows of the contact list the screens show, and how many of them have a photo.
struct Shown
{
    int rows = 0;
    int withPhoto = 0;
};

Shown shownPhotos(QAbstractItemModel *model)
{
    Shown shown;
    if (!model)
        return shown;
    const int role = model->roleNames().key("photoUrl", -1);
    shown.rows = model->rowCount();
    for (int row = 0; row < shown.rows; ++row)
        if (!model->data(model->index(row, 0), role).toString().isEmpty())
            ++shown.withPhoto;
    return shown;
}

int runOnce(bool withPhotos)
{
    QTemporaryDir phone;
    const QString photoFolder = phone.path() + QStringLiteral("/photos");
    writePhone(phone.path(), photoFolder);

    bench::MarloUnderTest marlo;
    bench::waitUntil([&] { return marlo.frames() > 0; }, 30000, 10);
    auto *model = qobject_cast<QAbstractItemModel *>(
        marlo.window()->mainView()->rootContext()->contextProperty(QStringLiteral("MyContactModel")).value<QObject *>());
    if (!model) {
        std::printf("photos  : the window publishes no contact list\n");
        return 2;
    }
    QStringList agentArguments{QStringLiteral("--phone"), phone.path()};
    if (withPhotos)
        agentArguments << QStringLiteral("--contact-photos") << photoFolder;
    if (!marlo.connectPhone(agentArguments))
        return 2;
    if (!bench::waitUntil([&] { return marlo.loaded(); }, 300000)) {
        std::printf("photos  : no 10008 within 300 s\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = bench::cpuSeconds();
    const int framesBefore = marlo.frames();
    const QMap<QString, qint64> timesBefore = bench::threadTimes();
    if (!withPhotos) {
        bench::waitMs(withoutPhotosMs);
        const double seconds = clock.elapsed() / 1000.0;
        const double cpu = bench::cpuSeconds() - cpuBefore;
        std::printf("without : the same phone without photos, %.2f s after 10008 | CPU %.2f %% of one core, %.3f s | "
                    "%d frames drawn\n",
                    seconds, 100.0 * cpu / seconds, cpu, marlo.frames() - framesBefore);
        std::printf("          threads busy meanwhile: %s\n",
                    qPrintable(bench::busyThreads(timesBefore, bench::threadTimes())));
        std::fflush(stdout);
        return 0;
    }
    Shown shown = shownPhotos(model);
    const int shownAtLoaded = shown.withPhoto;
    double firstMs = shown.withPhoto > 0 ? 0 : -1;
    int steps = 0;   // looks at which more photos were shown than at the look before
    // The list is looked at only after it changed, once per turn of the event loop whatever the
    // number of changes, and nothing polls meanwhile: the looking costs next to nothing.
    QEventLoop arrival;
    QTimer look;
    look.setSingleShot(true);
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, &arrival, [&] {
        const Shown now = shownPhotos(model);
        if (now.withPhoto > shown.withPhoto) {
            ++steps;
            if (firstMs < 0)
                firstMs = clock.elapsed();
        }
        shown = now;
        if (shown.rows == contacts && shown.withPhoto == contacts)
            arrival.quit();
    });
    const auto markChanged = [&] {
        if (!look.isActive())
            look.start();
    };
    QObject::connect(model, &QAbstractItemModel::modelReset, &look, markChanged);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &look, markChanged);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &look, markChanged);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &look, markChanged);
    QTimer::singleShot(600000, &arrival, &QEventLoop::quit);
    if (!(shown.rows == contacts && shown.withPhoto == contacts))
        arrival.exec();
    const bool all = shown.rows == contacts && shown.withPhoto == contacts;
    const double seconds = clock.elapsed() / 1000.0;
    const double cpu = bench::cpuSeconds() - cpuBefore;
    const double percent = 100.0 * cpu / qMax(seconds, 0.001);

    std::printf("photos  : %d contacts with photos | all shown %6.2f s after 10008 (goal %.0f s: %s)%s | "
                "first shown after %.2f s (%d already at 10008) | %d steps | CPU meanwhile %.2f %% of one core "
                "(goal %.1f %%: %s), %.3f s in %.2f s | %d frames drawn\n",
                contacts, seconds, goalSeconds, all && seconds <= goalSeconds ? "met" : "missed",
                all ? "" : qPrintable(QStringLiteral(" (only %1 of %2 rows)").arg(shown.withPhoto).arg(shown.rows)),
                firstMs / 1000.0, shownAtLoaded, steps, percent, goalPercent, percent <= goalPercent ? "met" : "missed",
                cpu, seconds, marlo.frames() - framesBefore);
    std::printf("          threads busy meanwhile: %s\n",
                qPrintable(bench::busyThreads(timesBefore, bench::threadTimes())));
    std::fflush(stdout);
    return all ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray withoutPhotos("without-photos");
    if (argc > 1 && QByteArray(argv[1]) == "run") {
        bench::prepareAsTheProgram();
        QApplication app(argc, argv);
        return runOnce(!(argc > 2 && QByteArray(argv[2]) == withoutPhotos));
    }
    // bench_photos [runs] [without-photos]: that many runs, each in an X server, a home and a phone
    // of its own.
    int runs = 1;
    bool photos = true;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == withoutPhotos)
            photos = false;
        else
            runs = qMax(1, QByteArray(argv[i]).toInt());
    }
    QList<QStringList> each;
    for (int i = 0; i < runs; ++i)
        each << (photos ? QStringList{QStringLiteral("run")}
                        : QStringList{QStringLiteral("run"), QString::fromLatin1(withoutPhotos)});
    return bench::runEachInXvfb(argv[0], each);
}
