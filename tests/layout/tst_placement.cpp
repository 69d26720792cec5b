// Where forms open: with no saved layout centred over their opener, and, saved or not, inside the
// screen's available area with their frame. The screen's size (VELT_TEST_SCREEN) and scale
// (QT_SCALE_FACTOR) come from the environment: one CTest entry per screen.
#include "ContentChoiceBuilder.h"
#include "DialogDriver.h"
#include "MainFixture.h"
#include "OffscreenScreen.h"
#include "Seed.h"
#include "TempBase.h"

#include "app/Application.h"
#include "common/frame/SharedState.h"
#include "common/protocols/ProtList.h"
#include "common/protocols/ProtView.h"
#include "content/dmMain.h"
#include "content/quest/Quest.h"
#include "content/themes/TemaList.h"
#include "data/Dataset.h"
#include "fb/ScriptRunner.h"
#include "report/Report.h"
#include "report/ReportPreview.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Runs a script on a connection of its own. The appended commit starts on a new line, so it holds
// even if the script ends in a line comment; a transaction still active afterwards is committed as
// well.
void seed(const testsupport::TempBase &base, const QString &script)
{
    auto c = base.connect();
    fb::ScriptRunner(&c->db, &c->tr).run(script + QStringLiteral("\ncommit;\n"));
    if (c->tr.isActive())
        c->tr.commit();
}

// Gives position and size for failure messages, for example (10,20 810x610).
QString describe(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Closes a form and makes sure it is gone, whether or not it deletes itself on closing. Deferred
// deletes are sent explicitly because processEvents does not promise to deliver them here. The
// guard is null if the form has gone by then, so it is not deleted twice.
void closeAndDelete(QWidget *w)
{
    QPointer<QWidget> guard(w);
    w->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete guard.data();
}

} // namespace

// Opens forms on an offscreen screen and compares their frames with the available area and with
// the main window as opener. Each case gets its form from open, shows it with shownOnScreen, which
// waits until it is exposed, measures it and ends with closeAndDelete. The cases differ in the
// settings file they start from: none, one written by hand, or one left by a child process at
// another scale. cleanup removes that file after each row, so a case that needs a saved layout
// must write it itself.
class TestPlacement : public QObject {
    Q_OBJECT

    MainFixture m_main;
    // Created in initTestCase and kept until the test object goes, which is after cleanupTestCase
    // has destroyed the program's objects.
    std::unique_ptr<testsupport::TempBase> m_btz, m_person, m_prot;

    // Read anew on each call, in device-independent pixels: a screen of 1680 x 1050 at scale 1.5
    // counts as 1120 x 700.
    static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Builds a form without showing it; the caller has to close and delete it. A name that matches
    // none of the tests gives the theme list.
    static TBaseForm *open(const QString &form)
    {
        dm->choice.EditMode = 1;
        if (form == QLatin1String("TfmQuest")) {
            // The builder starts from the current choice, so the EditMode set above is carried
            // over.
            dm->choice = testsupport::ContentChoiceBuilder(dm->choice).tema(1, 2).doc(1, 2).locatePair();
            return new TfmQuest(*dm, dm->choice, fmMain);
        }
        if (form == QLatin1String("TfmProtView")) {
            dm->choice.CurProtCode = 1;
            auto *f = new TfmProtView(*dm, dm->choice, fmMain);
            f->FullView = true;
            return f;
        }
        if (form == QLatin1String("TfmProtList"))
            return new TfmProtList(*dm, dm->choice, fmMain);
        dm->dstTema->open();
        return new TfmTemaList(*dm, dm->choice, fmMain);
    }

    // The frame is measured only after the window is exposed, as its geometry may not be final
    // before that. False means that the wait timed out.
    static bool shownOnScreen(QWidget *f)
    {
        f->show();
        return QTest::qWaitForWindowExposed(f);
    }

private slots:
    void initTestCase()
    {
        // Set before the windows are created, since their sizes are compared with design sizes in
        // pixels.
        app::useFormFont();
        QVERIFY(m_main.setUp());
        m_btz = std::make_unique<testsupport::TempBase>(DbKind::BTZ, 2);
        m_person = std::make_unique<testsupport::TempBase>(DbKind::Person, 1);
        m_prot = std::make_unique<testsupport::TempBase>(DbKind::Prot, 1);
        seed(*m_btz, layoutseed::btz());
        seed(*m_person, layoutseed::person());
        seed(*m_prot, layoutseed::prot());
        m_main.create();
        dm->DB_BTZ->setConnectionString(m_btz->path());
        dm->DB_Person->setConnectionString(m_person->path());
        dm->DB_Prot->setConnectionString(m_prot->path());
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QVERIFY(fmMain->ConnectDB(DbKind::Person));
        QVERIFY(fmMain->ConnectDB(DbKind::Prot));
        // The opener away from the screen's centre, so that centred over it is not centred on the screen.
        QVERIFY(shownOnScreen(fmMain));
        // On an area of 1920 x 1080 at the origin this puts the corner at (96,54). move places the
        // frame, not the client area, so frameGeometry is compared, with retries because the move
        // may arrive later.
        fmMain->move(area().topLeft() + QPoint(area().width() / 20, area().height() / 20));
        QTRY_COMPARE(fmMain->frameGeometry().topLeft(),
                     area().topLeft() + QPoint(area().width() / 20, area().height() / 20));
    }
    void cleanupTestCase()
    {
        m_main.destroy();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Closing a form can leave its layout in the settings file, and designLayout needs each row to
    // start without one.
    void cleanup() { QFile::remove(moduleState.FormSettingsFile); }

    // No saved layout: the design size where it fits, frame and all inside the area, centred over
    // the opener along each direction where the screen leaves room for that.
    void designLayout_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QSize>("design");
        QTest::newRow("question editor") << "TfmQuest" << QSize(1024, 768);
        QTest::newRow("protocol viewer") << "TfmProtView" << QSize(1024, 768);
        QTest::newRow("protocol list") << "TfmProtList" << QSize(800, 600);
        QTest::newRow("theme list") << "TfmTemaList" << QSize(800, 600);
    }
    void designLayout()
    {
        QFETCH(QString, form);
        QFETCH(QSize, design);
        testsupport::DialogDriver driver;
        QPointer<TBaseForm> f = open(form);
        QVERIFY(shownOnScreen(f));
        const QRect frame = f->frameGeometry();
        const QRect opener = fmMain->frameGeometry();
        const QString where =
            describe(frame) + QStringLiteral(" in ") + describe(area()) + QStringLiteral(" over ") + describe(opener);
        // Without a frame both sizes are equal, and the check below would pass without having
        // tested the frame.
        QVERIFY2(frame.width() > f->width(), "the platform gives no frame: the check would not see it");
        QVERIFY2(area().contains(frame), qPrintable(where));
        // What the frame adds to the client size. Each direction is then judged alone: a 1024 x
        // 768 form on a 1280 x 720 area must keep its width, while its height is left to the
        // containment check.
        const QSize framing = frame.size() - f->size();
        if (area().width() >= design.width() + framing.width())
            QCOMPARE(f->width(), design.width());
        if (area().height() >= design.height() + framing.height())
            QCOMPARE(f->height(), design.height());
        // Centred over the opener; where that would cross an edge of the area, at that edge.
        const auto placed = [](int start, int length, int openerCentre, int areaStart, int areaLength) {
            // For a length of 810 and an opener centre at 600 the start is 195. With the centre at
            // 300 it would be -105, so in an area starting at 0 the frame must start at 0.
            const int centred = openerCentre - length / 2;
            if (centred < areaStart)
                return start == areaStart;
            // With the centre at 1700 an 810 long frame would end at 2105; in an area of 1920 it
            // must start at 1110 instead.
            if (centred + length > areaStart + areaLength)
                return start + length == areaStart + areaLength;
            // One pixel is allowed for the rounding in the integer halves.
            return qAbs(start - centred) <= 1;
        };
        QVERIFY2(placed(frame.left(), frame.width(), opener.center().x(), area().left(), area().width()),
                 qPrintable(where));
        QVERIFY2(placed(frame.top(), frame.height(), opener.center().y(), area().top(), area().height()),
                 qPrintable(where));
        closeAndDelete(f);
    }

    // A session at scale 1.5, where the two large forms are brought inside a screen too small
    // for them, then one at scale 1: the design size is back, as nobody resized them. The first
    // session is this suite run again with the scale, writing the settings file it leaves where
    // VELT_PLACEMENT_KEEP says.
    void scaledSessionThenScaleOne_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QSize>("design");
        // A default QSize is invalid, which marks the rows where nobody resizes the form.
        QTest::addColumn<QSize>("resized"); // by the user in the scaled session, and so kept
        QTest::newRow("question editor") << "TfmQuest" << QSize(1024, 768) << QSize();
        QTest::newRow("protocol viewer") << "TfmProtView" << QSize(1024, 768) << QSize();
        QTest::newRow("protocol viewer resized") << "TfmProtView" << QSize(1024, 768) << QSize(900, 640);
    }
    // Plays two parts. The ordinary run starts this same program for the same row at scale 1.5,
    // puts the settings file it gets back in place and opens the form. The child is recognised by
    // VELT_PLACEMENT_KEEP and only produces that file.
    void scaledSessionThenScaleOne()
    {
        QFETCH(QString, form);
        QFETCH(QSize, design);
        QFETCH(QSize, resized);
        testsupport::DialogDriver driver;
        const QString keep = qEnvironmentVariable("VELT_PLACEMENT_KEEP");
        if (!keep.isEmpty()) {
            QPointer<TBaseForm> f = open(form);
            QVERIFY(shownOnScreen(f));
            // On a screen that holds the whole design height the form would not be shrunk, and
            // getting the design size back would prove nothing.
            QVERIFY2(f->height() < design.height(), "the screen at this scale holds the form: nothing is forced");
            if (resized.isValid())
                f->resize(resized);
            // The form is closed before the settings file is copied, so the copy holds what
            // closing saved.
            closeAndDelete(f);
            // QFile::copy does not overwrite an existing file.
            QFile::remove(keep);
            QVERIFY(QFile::copy(moduleState.FormSettingsFile, keep));
            return;
        }
        const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
        // Unset and exactly "1" go on; another value skips the row.
        if (!scale.isEmpty() && scale != "1")
            QSKIP("the session back at scale 1 runs in the entries at scale 1");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString kept = dir.filePath(QStringLiteral("kept.cfg"));
        QProcess scaled;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
        // The child gets the same screen in unscaled pixels: 1920 x 1080 becomes 1280 x 720 at
        // 1.5, too low for a height of 768.
        env.insert(QStringLiteral("VELT_TEST_SCREEN"), QStringLiteral("%1x%2")
                                                           .arg(QGuiApplication::primaryScreen()->size().width())
                                                           .arg(QGuiApplication::primaryScreen()->size().height()));
        env.insert(QStringLiteral("VELT_PLACEMENT_KEEP"), kept);
        scaled.setProcessEnvironment(env);
        scaled.setProcessChannelMode(QProcess::MergedChannels);
        // The argument has the form function:tag and limits the child to the current row. Spaces
        // in the tag need no quoting, as QProcess takes the arguments as a list.
        scaled.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("scaledSessionThenScaleOne:") + QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY(scaled.waitForFinished(90000));
        const QString output = QString::fromLocal8Bit(scaled.readAll());
        // The exit code of a Qt test is its number of failures. A skipped row also gives 0, so the
        // existence of the file is checked separately.
        QVERIFY2(scaled.exitStatus() == QProcess::NormalExit && scaled.exitCode() == 0, qPrintable(output));
        QVERIFY2(QFile::exists(kept), qPrintable(output));
        // The folder may not exist yet, and an old file would stop the copy.
        QDir().mkpath(QFileInfo(moduleState.FormSettingsFile).absolutePath());
        QFile::remove(moduleState.FormSettingsFile);
        QVERIFY(QFile::copy(kept, moduleState.FormSettingsFile));

        QPointer<TBaseForm> f = open(form);
        QVERIFY(shownOnScreen(f));
        QCOMPARE(f->size(), resized.isValid() ? resized : design);
        QVERIFY2(area().contains(f->frameGeometry()), qPrintable(describe(f->frameGeometry())));
        closeAndDelete(f);
    }

    // The report preview, a dialog of its own size (1000 x 760), over the same opener.
    void preview()
    {
        report::Report report;
        QRect frame;
        testsupport::DialogDriver driver;
        // The frame has to be read while the dialog is still open, so the handler is set
        // beforehand and closes the dialog itself. The count below shows that the handler had a
        // dialog to measure.
        driver.handleNext([&frame](QWidget *w) {
            frame = w->frameGeometry();
            w->close();
        });
        report::ReportPreview::showReport(report, fmMain);
        QCOMPARE(driver.count(), 1);
        QVERIFY2(area().contains(frame), qPrintable(describe(frame) + QStringLiteral(" in ") + describe(area())));
    }

    // A saved layout: kept where it lies inside the area, brought inside it where it does not.
    void savedLayout_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("kept");
        const QRect a = area();
        // Above the list's minimum size (800 x 600), inside the smallest area (1120 x 700 at 1.5).
        QTest::newRow("inside: kept") << QRect(a.left() + 10, a.top() + 20, 810, 610) << true;
        QTest::newRow("larger than the screen") << QRect(a.left(), a.top(), a.width() * 2, a.height() * 2) << false;
        // right() is the last column inside the area, so 101 columns and 51 rows of the saved
        // rectangle lie on the screen and the rest beyond it.
        QTest::newRow("past the right and bottom edges")
            << QRect(a.right() - 100, a.bottom() - 50, a.width() / 2, a.height() / 2) << false;
        QTest::newRow("before the left and top edges")
            << QRect(a.left() - 400, a.top() - 300, a.width() / 2, a.height() / 2) << false;
    }
    void savedLayout()
    {
        QFETCH(QRect, saved);
        QFETCH(bool, kept);
        QDir().mkpath(QFileInfo(moduleState.FormSettingsFile).absolutePath());
        {
            // The inner block closes the file, so its content is on disk before the form is
            // opened.
            QFile f(moduleState.FormSettingsFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The key is the class name of the form opened below; a different one would leave it
            // without a saved layout.
            f.write(QStringLiteral("[FormSettings]\nTfmTemaList={\"Bounds\":{\"Left\":%1,\"Top\":%2,\"Width\":%3,"
                                   "\"Height\":%4,\"WindowState\":\"wsNormal\"}}\n")
                        .arg(saved.x())
                        .arg(saved.y())
                        .arg(saved.width())
                        .arg(saved.height())
                        .toUtf8());
        }
        testsupport::DialogDriver driver;
        QPointer<TBaseForm> f = open(QStringLiteral("TfmTemaList"));
        QVERIFY(shownOnScreen(f));
        const QRect frame = f->frameGeometry();
        QVERIFY2(area().contains(frame), qPrintable(describe(frame) + QStringLiteral(" in ") + describe(area())));
        if (kept) {
            // The saved position is that of the frame and the saved size that of the client area,
            // so the two are compared with different rectangles.
            QCOMPARE(frame.topLeft(), saved.topLeft());
            QCOMPARE(f->size(), saved.size());
        }
        closeAndDelete(f);
    }
};

// Has its own main because the offscreen screen must be set up before QApplication loads the
// platform plugin. A failure returns 1, so the entry does not pass on a wrong screen.
int main(int argc, char **argv)
{
    if (!testsupport::useOffscreenScreen(testsupport::screenSizeFromEnvironment(QSize(1920, 1080))))
        return 1;
    QApplication application(argc, argv);
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
