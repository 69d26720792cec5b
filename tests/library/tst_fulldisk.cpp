// Every settings file and the picture cache on a full disk: the write fails before the old file
// is replaced, the old bytes stay, nothing is left beside them, and the caller's message shows.
#include "DialogDriver.h"
#include "FullDisk.h"
#include "LibraryFixture.h"
#include "SampleForms.h"

#include "app/Application.h"
#include "common/account/DbAccount.h"
#include "common/connect/SetLibraryConnect.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryLinks.h"
#include "common/library/ViewLib.h"
#include "common/library/ViewPict.h"
#include "content/Main.h"
#include "content/dmMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::DialogDriver;

namespace {

// Empty when the file cannot be opened. The rows start from non-empty contents, so a file that
// vanished does not pass as unchanged.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, since some targets lie in subfolders such as velt or Pict. A
// short write counts as failure.
bool writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Also part of a path: the main window keeps its settings under the config folder as
// Title/Title.cfg.
const QString Title = QStringLiteral("ВЕЛТ - Модуль управления контентом");

} // namespace

// One test function takes all the writers. Each row names a branch that triggers one of them, and
// the checks after the branches are shared.
class TestFullDisk : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Must come before any main window is built, because the settings path contains the title.
        app::setTitle(Title);
    }

    void writeFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file"); // relative to the full disk
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("message"); // %1: the file

        const QString iniFailed = QStringLiteral("Невозможно записать параметры настройки в INI файл.\n"
                                                 "Возможно диск защищен от записи.");
        const QString settingsFailed = QStringLiteral("Не удалось сохранить настройки.\nФайл %1 недоступен.");
        // The CRLF line ends are deliberate: the old bytes have to come back exactly, so a file
        // rewritten with other line ends would show.
        QTest::newRow("module INI: library dialog")
            << "ini"
            << "velt.INI" << QByteArray("[DB_BTZ]\r\nName=srv:/data/btz.fdb\r\n[Library]\r\nKatalog=/old/k.htm\r\n")
            << iniFailed;
        QTest::newRow("per-user settings: main window at closing")
            << "menu" << Title + QLatin1Char('/') + Title + QStringLiteral(".cfg")
            << QByteArray("[FormSettings]\nTfmQuest={\"Bounds\":{\"Width\":700}}\n[fmMain]\nMenuFontSize=2\n")
            << settingsFailed;
        QTest::newRow("per-user settings: form layout")
            << "form"
            << "user.cfg" << QByteArray("[FormSettings]\nTfmSample={\"Bounds\":{\"Width\":480,\"Height\":320}}\n")
            << settingsFailed;
        // Only the beginning of the error text; the reason that follows the colon depends on the
        // system and is not compared.
        QTest::newRow("database account")
            << "account"
            << "velt/dbaccount.ini" << QByteArray("[Account]\nDbUserName=OLD\nDbPassword=old\n")
            << QStringLiteral("Не удалось записать файл %1: ");
        // The file name is made of the question number and the extension passed in the test: 12
        // and ".png" give Pict/12.png.
        QTest::newRow("picture cache") << "picture"
                                       << "Pict/12.png" << LibraryFixture::png(Qt::green)
                                       << QStringLiteral("Не удалось записать рисунок в файл %1: ");
    }

    // The order matters: the old file is written while there is room, the window or data is
    // prepared, the disk is filled, and only then is the write triggered.
    void writeFails()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QByteArray, before);
        QFETCH(QString, message);

        FullDisk disk(m_dir.filePath(QStringLiteral("disk-") + kind));
        if (!disk.mounted())
            qInfo("no tmpfs can be mounted here: the writer is made to fail as on a full disk");
        const QString target = disk.path(file);
        QVERIFY(writeAll(target, before));
        // Windows that merely take part in a row keep their layout off the full disk, so they add
        // no messages of their own. The "menu" and "form" rows replace this path.
        moduleState.FormSettingsFile = m_dir.filePath(QStringLiteral("elsewhere.cfg"));
        LibraryFixture lib;

        DialogDriver driver;
        // Stays empty for writers that show a message box themselves, and that decides which
        // checks run at the end.
        QString error; // what reaches the application's error report
        if (kind == QLatin1String("ini")) {
            moduleState.IniFileName = target;
            TfmSetLibraryConnect d;
            d.show();
            d.KatalogString->setText(lib.file(QStringLiteral("katalog.htm")));
            QVERIFY(disk.fill());
            QTest::mouseClick(d.btnTest, Qt::LeftButton);
            QCOMPARE(driver.last().caption, QStringLiteral("Внимание!"));
            QCOMPARE(driver.last().icon, QMessageBox::Critical);
            disk.release(); // the library viewer keeps its layout in another file when it goes
        } else if (kind == QLatin1String("menu")) {
            // Needed only while the main window is constructed, as the path is worked out then;
            // the comparison below confirms it.
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.folder()));
            dm = new Tdm;
            fmMain = new TfmMain;
            qunsetenv("XDG_CONFIG_HOME");
            QCOMPARE(moduleState.FormSettingsFile, target);
            // Proves that the old file was really read, before the value is changed so that
            // closing has something new to save.
            QCOMPARE(moduleState.MenuFontSize, 2);
            moduleState.MenuFontSize = 1;
            QVERIFY(disk.fill());
            // The failed save must not keep the window open.
            QVERIFY(fmMain->close());
            delete fmMain.data();
            delete dm.data();
            QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        } else if (kind == QLatin1String("form")) {
            moduleState.FormSettingsFile = target;
            auto *f = new TfmSample;
            f->show();
            // Differs from the stored 480 by 320, so there is a new layout to write.
            f->resize(600, 500);
            QVERIFY(disk.fill());
            QPointer<QWidget> guard(f);
            QVERIFY(f->close());
            // Closing only schedules the deletion, and no event loop runs here, so the deferred
            // delete is carried out by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!guard);
            QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        } else if (kind == QLatin1String("account")) {
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.folder()));
            QVERIFY(disk.fill());
            // This writer shows nothing itself: it returns false and hands the text back through
            // the pointer.
            const bool saved = DbAccount::save(QStringLiteral("NEW"), QStringLiteral("pw"), &error);
            qunsetenv("XDG_CONFIG_HOME");
            QVERIFY(!saved);
            QVERIFY(!error.isEmpty());
        } else {
            moduleState.TempDir = disk.folder() + QLatin1Char('/');
            QVERIFY(disk.fill());
            // If nothing is thrown, error stays empty and the shared check for one message fails,
            // so a silent failure is noticed.
            try {
                ShowQuestPicture(12, QStringLiteral(".png"), LibraryFixture::png(Qt::red), nullptr);
            } catch (const std::exception &e) {
                error = QString::fromStdString(e.what());
            }
            // The picture viewer must not open when its file could not be written.
            QVERIFY(!fmViewPict);
        }
        delete fmViewLib.data();

        if (error.isEmpty()) {
            QCOMPARE(driver.count(), 1);
            // The INI message has no place for a file name, so arg() is used only where %1 occurs.
            QCOMPARE(driver.last().text, message.contains(QLatin1String("%1")) ? message.arg(target) : message);
        } else {
            QCOMPARE(driver.count(), 0);
            QVERIFY2(error.startsWith(message.arg(QDir::toNativeSeparators(target))), qPrintable(error));
        }
        QCOMPARE(readAll(target), before);
        // Hidden files are listed as well, so that a leftover temporary file with a leading dot is
        // found.
        const QStringList beside =
            QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // The pattern lets through each name except exactly ".filler", which takes up the space on
        // the disk. What remains must be the target alone.
        QCOMPARE(beside.filter(QRegularExpression(QStringLiteral("^(?!\\.filler$)"))),
                 QStringList{QFileInfo(target).fileName()});
    }
};

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
