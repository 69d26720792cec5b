// The base form on a screen at 1.5 times the design density (144 pixels per inch): sizes are
// stored in design units and come back at the same size on the screen.
#include "OffscreenScreen.h"
#include "SampleForms.h"
#include "app/IniFile.h"
#include "common/frame/SharedState.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

class TestBaseFormScaled : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static QSize onScreen(QWidget *w)
    {
        // What the screen shows: the widget rendered in device pixels.
        return w->grab().size();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        moduleState.FormSettingsFile = m_dir.filePath(QStringLiteral("ВЕЛТ/ВЕЛТ.cfg"));
    }

    void sizesInDesignUnits()
    {
        QPointer<TfmSample> f = new TfmSample;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QCOMPARE(f->devicePixelRatioF(), 1.5);
        f->resize(600, 420);
        f->splitter->setSizes({200, 400});
        QCoreApplication::processEvents();
        QCOMPARE(onScreen(f), QSize(900, 630));
        const int left = f->splitter->sizes().value(0);
        QCOMPARE(onScreen(f->pnLeft).width(), qRound(left * 1.5));
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f);

        app::IniFile ini(moduleState.FormSettingsFile);
        QVERIFY(ini.load());
        const QString saved = ini.value(QStringLiteral("FormSettings"), QStringLiteral("TfmSample"));
        QVERIFY2(saved.contains(QStringLiteral("\"Width\":600,\"Height\":420")), qPrintable(saved));
        QVERIFY2(saved.contains(QStringLiteral("\"SplitterPosition1\":%1").arg(left)), qPrintable(saved));

        QPointer<TfmSample> again = new TfmSample;
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again));
        QCOMPARE(onScreen(again), QSize(900, 630));
        QCOMPARE(again->splitter->sizes().value(0), left);
        delete again;
    }
};

int main(int argc, char **argv)
{
    // Before the application exists: the factor applies to every screen.
    qputenv("QT_SCALE_FACTOR", "1.5");
    // Room for the form at that scale: a larger form would be brought inside the screen.
    if (!testsupport::useOffscreenScreen(QSize(1920, 1080)))
        return 1;
    QApplication application(argc, argv);
    TestBaseFormScaled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_baseform_scaled.moc"
