// The picture cache and the picture viewer: a picture is written once, written again when its
// bytes change, never under a name its PictFile could steer, and the cache goes when the program ends.
#include "DialogDriver.h"
#include "LibraryFixture.h"

#include "app/Application.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryLinks.h"
#include "common/library/TempFolders.h"
#include "common/library/ViewPict.h"
#include "content/Main.h"
#include "content/dmMain.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that is missing or cannot be opened gives an empty array, so a comparison with the
// expected picture bytes fails instead of needing a separate check.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Identifies the file behind a name. A file that is deleted and created again, or replaced by
// renaming, can have the same name and bytes but another inode. stat() follows symbolic links, and
// 0 stands for failure.
ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Makes an uncompressed picture whose length depends on its dimensions and not on its colour.
// rewrittenWhenTheBytesDiffer() needs two different pictures of equal length, which compressed
// formats do not promise.
QByteArray bmp(Qt::GlobalColor color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Colour of the picture the viewer shows.
QColor shownColour()
{
    // Without a viewer or a readable picture the result is an invalid colour, which equals none of
    // the colours the tests expect.
    if (!fmViewPict)
        return QColor();
    // The picture is requested from the viewer's document and not read from disk, so an old
    // picture still held under the same file name would be noticed.
    const QVariant v = fmViewPict->HtmlViewer->document()->resource(QTextDocument::ImageResource,
                                                                    QUrl::fromLocalFile(fmViewPict->currentFile()));
    const QImage image = v.value<QImage>();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

} // namespace

// Calls ShowQuestPicture() with a number, an extension and the bytes, then checks the file it
// leaves in the Pict folder and the picture held by the global fmViewPict. The cache path comes
// from moduleState.TempDir, which init() points at a folder of the test; cacheRemovedAtExit() lets
// the main window set its own instead. Each test starts with no Pict folder and a new opener.
class TestQuestPicture : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_temp; // stands for the program's private temporary folder
    std::unique_ptr<QWidget> m_opener;

    QString pictDir() const { return m_temp.path() + QStringLiteral("/Pict"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        moduleState.FormSettingsFile = m_temp.filePath(QStringLiteral("user.cfg"));
    }

    void init()
    {
        // The path has to end in a slash, because names such as "Pict/5.png" are appended to it
        // directly. It is set for every test.
        moduleState.TempDir = m_temp.path() + QLatin1Char('/');
        // Removes what the previous test cached, so a file found later was written by the current
        // test. A folder that does not exist yet is no error here.
        QDir(pictDir()).removeRecursively();
        m_opener = std::make_unique<QWidget>();
        m_opener->show();
    }

    // The viewer is not deleted here on purpose: destroying the opener has to take it along, and
    // the check confirms that after every test.
    void cleanup()
    {
        m_opener.reset();
        QVERIFY(!fmViewPict);
    }

    void writtenOnceAndReused()
    {
        const QByteArray green = LibraryFixture::png(Qt::green);
        ShowQuestPicture(12, QStringLiteral(".png"), green, m_opener.get());
        const QString file = pictDir() + QStringLiteral("/12.png");
        QCOMPARE(readAll(file), green);
        // The mask picks the six permission bits of group and others, and all of them must be
        // clear. The owner's bits are left out of the comparison.
        QCOMPARE(QFile::permissions(pictDir())
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                        | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        QVERIFY(fmViewPict);
        QVERIFY(fmViewPict->isVisible());
        QCOMPARE(fmViewPict->windowTitle(), QStringLiteral("Рисунок"));
        QCOMPARE(fmViewPict->size(), QSize(642, 281));
        QCOMPARE(fmViewPict->parentWidget(), m_opener.get());
        QCOMPARE(fmViewPict->currentFile(), file);
        QCOMPARE(shownColour(), QColor(Qt::green));

        // The same picture again: the file is left as it is.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Sets the file three days back, so that any later write would show in its time even
            // if it came within the same clock tick. The time can only be set on an open file, and
            // the block closes it before the second call.
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const ino_t inode = inodeOf(file);
        QPointer<TfmViewPict> viewer = fmViewPict;
        ShowQuestPicture(12, QStringLiteral(".png"), green, m_opener.get());
        // The two checks cover two ways of writing: an unchanged time rules out rewriting in
        // place, and an unchanged inode rules out a new file put under the old name.
        QCOMPARE(QFileInfo(file).lastModified(), old);
        QCOMPARE(inodeOf(file), inode);
        QCOMPARE(fmViewPict, viewer); // the living viewer is reused
    }

    // Another level of the same question, or a changed picture: the new bytes are shown.
    void rewrittenWhenTheBytesDiffer()
    {
        ShowQuestPicture(12, QStringLiteral(".png"), LibraryFixture::png(Qt::green), m_opener.get());
        QCOMPARE(shownColour(), QColor(Qt::green));
        const QByteArray red = LibraryFixture::png(Qt::red);
        ShowQuestPicture(12, QStringLiteral(".png"), red, m_opener.get());
        QCOMPARE(readAll(pictDir() + QStringLiteral("/12.png")), red);
        QCOMPARE(shownColour(), QColor(Qt::red));
        // Same length, other bytes (uncompressed pictures of one size).
        const QByteArray yellow = bmp(Qt::yellow);
        const QByteArray blue = bmp(Qt::blue);
        // Guards the premise of the step below: with equal lengths, a cache that compared only
        // sizes would keep the yellow picture when the blue one is shown.
        QCOMPARE(blue.size(), yellow.size());
        ShowQuestPicture(13, QStringLiteral(".bmp"), yellow, m_opener.get());
        QCOMPARE(shownColour(), QColor(Qt::yellow));
        ShowQuestPicture(13, QStringLiteral(".bmp"), blue, m_opener.get());
        QCOMPARE(readAll(pictDir() + QStringLiteral("/13.bmp")), blue);
        QCOMPARE(shownColour(), QColor(Qt::blue));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("pictFile");
        QTest::newRow("empty") << "";
        // Appended to the number this would be Pict/12/../../x, which climbs out of Pict to a file
        // x directly in the temporary folder. That is why refusedNames() also lists the files
        // there.
        QTest::newRow("parent folders") << "/../../x";
        QTest::newRow("subfolder") << "a/b.jpg";
        QTest::newRow("two dots") << ".jpeg.exe";
        QTest::newRow("dot only") << ".";
        QTest::newRow("parent") << "..";
        QTest::newRow("no dot") << "png";
        // One character over the limit: acceptedExtensions() has a row with eight after the dot,
        // and that one is written.
        QTest::newRow("nine letters") << ".abcdefghi";
        QTest::newRow("trailing slash") << ".png/";
        // A pattern ending in "$" can also match just before a final line break, so this name
        // tells a check of the whole string from one that stops short.
        QTest::newRow("line break") << ".png\n";
        QTest::newRow("Cyrillic") << ".рис";
    }

    void refusedNames()
    {
        QFETCH(QString, pictFile);
        testsupport::DialogDriver driver;
        ShowQuestPicture(12, pictFile, LibraryFixture::png(Qt::green), m_opener.get());
        QVERIFY(!fmViewPict);
        // A refused name is passed over silently: no viewer, no message and no file.
        QCOMPARE(driver.count(), 0);
        QDir dir(pictDir());
        // Both outcomes are accepted, a Pict folder that was never created and one that is empty.
        // Hidden entries are listed too, so a leftover temporary file would be found.
        QVERIFY(!dir.exists() || dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void acceptedExtensions_data()
    {
        QTest::addColumn<QString>("pictFile");
        QTest::newRow("lower") << ".png";
        QTest::newRow("upper") << ".PNG";
        QTest::newRow("eight") << ".abcdefg1";
    }

    void acceptedExtensions()
    {
        QFETCH(QString, pictFile);
        const QByteArray green = LibraryFixture::png(Qt::green);
        ShowQuestPicture(7, pictFile, green, m_opener.get());
        // The extension is used as given, with its letter case: ".PNG" has to produce 7.PNG.
        QCOMPARE(readAll(pictDir() + QStringLiteral("/7") + pictFile), green);
        QVERIFY(fmViewPict);
        delete fmViewPict.data();
    }

    // A link planted under a cache name is replaced by the picture; what it points to stays.
    void plantedLinkIsReplaced_data()
    {
        QTest::addColumn<bool>("sameBytes");
        QTest::newRow("target holds other bytes") << false;
        // Reading through the link would find the right bytes here, so a cache that compared only
        // contents would take the file as up to date and leave the link in place.
        QTest::newRow("target holds the picture's bytes") << true;
    }

    void plantedLinkIsReplaced()
    {
        QFETCH(bool, sameBytes);
        const QByteArray green = LibraryFixture::png(Qt::green);
        const QByteArray victimBytes = sameBytes ? green : QByteArray("keep me");
        const QString victim = m_temp.filePath(QStringLiteral("victim.png"));
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(victimBytes);
        }
        // init() has removed the folder, and it must exist before a link can be placed in it.
        QVERIFY(QDir().mkpath(pictDir()));
        const QString file = pictDir() + QStringLiteral("/8.png");
        QVERIFY(QFile::link(victim, file));

        ShowQuestPicture(8, QStringLiteral(".png"), green, m_opener.get());
        QCOMPARE(readAll(victim), victimBytes);
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(readAll(file), green);
        // The picture must be the only entry, so nothing used while replacing the link may stay
        // behind, hidden files included.
        QCOMPARE(QDir(pictDir()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"8.png"});
        QCOMPARE(shownColour(), QColor(Qt::green));
        // The temporary folder is shared by all the tests, and refusedNames() expects no files
        // directly in it.
        QFile::remove(victim);
    }

    // Folders a killed program left: those of this user whose program is gone are removed.
    void deadFoldersRemoved()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray oldTmp = qgetenv("TMPDIR");
        // Qt takes the temporary path from TMPDIR, so from here on the folders are created and
        // searched for in a private place and not among those of running programs. The guard
        // restores the variable even when a check returns early.
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        auto restore = qScopeGuard([&] {
            if (oldTmp.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTmp);
        });

        // A process id the kernel never hands out: at or above pid_max.
        QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
        QVERIFY(pidMax.open(QIODevice::ReadOnly));
        const QString deadPid = QString::fromLatin1(pidMax.readAll().trimmed());
        const QString pid = QString::number(QCoreApplication::applicationPid());

        QTemporaryDir own(programTempDirTemplate());
        QVERIFY(own.isValid());
        const QString ownName = QFileInfo(own.path()).fileName();
        QVERIFY2(ownName.startsWith(QStringLiteral("velt-") + pid + QLatin1Char('-')), qPrintable(ownName));
        // The name is split at its dashes and counted from zero: "velt" is part 0, the process id
        // part 1, and the part taken here is number 2.
        const QString ownStart = ownName.section(QLatin1Char('-'), 2, 2);

        const QString outside = tmp.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/keep")));
        // Puts a file into a subfolder of each made-up folder, so removing one has to be
        // recursive.
        auto folder = [&](const QString &name) {
            const QString path = tmp.filePath(name);
            QDir().mkpath(path + QStringLiteral("/Pict"));
            QFile f(path + QStringLiteral("/Pict/5.png"));
            f.open(QIODevice::WriteOnly);
            return path;
        };
        const QString dead = folder(QStringLiteral("velt-%1-1-aB3dE9").arg(deadPid));
        // This link sits inside a folder that will be removed. The link has to go with it, while
        // the folder it points to keeps its contents, which the last check confirms.
        QVERIFY(QFile::link(outside, dead + QStringLiteral("/Pict/link")));
        // Has the id of this running process but a different third part: with 500 in the real name
        // it would be 5001 here. The id alone would make the folder look as if it were in use.
        const QString reused = folder(QStringLiteral("velt-%1-%2-aB3dE9").arg(pid, ownStart + QLatin1Char('1')));
        const QString older = folder(QStringLiteral("velt-aB3dE9")); // no owner in the name
        const QString otherUser = folder(QStringLiteral("velt-%1-1-xY7zW1").arg(deadPid));
        const bool asRoot = ::geteuid() == 0; // only root can give a folder to another user
        if (asRoot)
            QVERIFY(::chown(QFile::encodeName(otherUser).constData(), 65534, 65534) == 0);
        // A link whose own name matches that of a dead folder. It must neither be followed nor
        // removed.
        const QString link = tmp.filePath(QStringLiteral("velt-%1-1-Lk1Lk1").arg(deadPid));
        QVERIFY(QFile::link(outside, link));

        removeDeadTempDirs();
        QVERIFY(!QFileInfo::exists(dead));
        QVERIFY(!QFileInfo::exists(reused)); // the process id lives on in another program
        QVERIFY(QFileInfo::exists(own.path()));
        QVERIFY(QFileInfo::exists(older + QStringLiteral("/Pict/5.png")));
        // Without root rights the folder still belongs to the current user, so nothing is claimed
        // about it in that case.
        if (asRoot)
            QVERIFY(QFileInfo::exists(otherUser + QStringLiteral("/Pict/5.png")));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep")));
    }

    // Bytes that are no picture reach the application's error report.
    void brokenPicture()
    {
        // The exception has to leave ShowQuestPicture() and reach its caller, and no half-made
        // viewer may remain after it.
        QVERIFY_THROWS_EXCEPTION(
            std::exception, ShowQuestPicture(3, QStringLiteral(".png"), QByteArray("not a picture"), m_opener.get()));
        QVERIFY(!fmViewPict);
    }

    void goesWithItsOpener()
    {
        QDialog modal;
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        ShowQuestPicture(12, QStringLiteral(".png"), LibraryFixture::png(Qt::green), &modal);
        QVERIFY(fmViewPict);
        QCOMPARE(fmViewPict->parentWidget(), &modal);
        QVERIFY(fmViewPict->isWindow());
        QVERIFY(fmViewPict->close());
        QVERIFY(!fmViewPict);
        // Closing has already cleared the variable, so a second viewer is opened for the dialog to
        // destroy when it goes out of scope. cleanup() then checks that the variable is null.
        ShowQuestPicture(12, QStringLiteral(".png"), LibraryFixture::png(Qt::green), &modal);
        QVERIFY(fmViewPict);
    } // the dialog takes its viewer with it

    // The content program's main window removes the cache, with what it holds, when it closes.
    void cacheRemovedAtExit()
    {
        QTemporaryDir config;
        // Set before the data module and the main window are created, so that configuration they
        // look up by this variable is sought in an empty folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        app::setTitle(QStringLiteral("ВЕЛТ - тест рисунков"));
        dm = new Tdm;
        fmMain = new TfmMain;
        // Copied because the path is needed after the window has closed. It is no longer the
        // folder set by init(), which a check below confirms.
        const QString temp = moduleState.TempDir;
        QVERIFY(!temp.isEmpty());
        // Named after its owner, so a later start can tell it from a killed program's folder.
        QVERIFY(QFileInfo(QDir::cleanPath(temp))
                    .fileName()
                    .startsWith(QStringLiteral("velt-%1-").arg(QCoreApplication::applicationPid())));
        QVERIFY(!temp.startsWith(m_temp.path()));
        QCOMPARE(QFile::permissions(temp) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        ShowQuestPicture(5, QStringLiteral(".png"), LibraryFixture::png(Qt::green), fmMain);
        ShowQuestPicture(6, QStringLiteral(".png"), LibraryFixture::png(Qt::red), fmMain);
        QVERIFY(QFileInfo::exists(temp + QStringLiteral("Pict/5.png")));
        QVERIFY(QFileInfo::exists(temp + QStringLiteral("Pict/6.png")));

        QVERIFY(fmMain->close());
        // Checked before the window object is deleted, so the cache has to go on closing and not
        // only in a destructor.
        QVERIFY(!QFileInfo::exists(temp + QStringLiteral("Pict")));
        delete fmMain.data();
        delete dm.data();
        QVERIFY(!fmViewPict);
        qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_MAIN(TestQuestPicture)
#include "tst_questpicture.moc"
