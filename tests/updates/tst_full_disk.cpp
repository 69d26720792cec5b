// The administration program's files where the disk itself fails: a new base and a copy onto a
// full file system, and the change list's name taken by a mount. The suite runs itself in a
// user and mount namespace of its own (unshare -rm), where it may mount a small tmpfs and bind a
// file over a name as an unprivileged user can nowhere else.
#include "UpdateSuite.h"
#include "dbadmin/JobTables.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

using namespace updatetest;

namespace {

const char *const InNamespace = "VELT_IN_MOUNT_NAMESPACE";

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
}

bool mountTmpfs(const QString &dir, qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) == 0;
}

} // namespace

class TestFullDisk : public UpdateSuite {
    Q_OBJECT

    bool inNamespace() const { return qEnvironmentVariableIsSet(InNamespace) && ::geteuid() == 0; }

private slots:
    // The engine's create fails on a disk too small for the new file, the copy when the rows no
    // longer fit: the box as ever, and nothing of the job left on the disk.
    void jobsOntoFullDisk_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<qint64>("room"); // bytes beyond an empty base's size; negative: less
        QTest::addColumn<QString>("box");
        QTest::newRow("a new base") << "nnNewDBBTZ" << qint64(-256 * 1024) << "Ошибка|Ошибка экспорта БД";
        QTest::newRow("a whole copy") << "nnCopyDBBTZ" << qint64(512 * 1024) << "Ошибка|Ошибка экспорта БД";
    }

    void jobsOntoFullDisk()
    {
        QFETCH(QString, item);
        QFETCH(qint64, room);
        QFETCH(QString, box);
        if (!inNamespace())
            QSKIP("no mount namespace here (unshare -rm)");
        auto source = base(2, Receiving);
        {
            // Pictures the copy must carry: more than the disk has room for.
            auto c = source->connect();
            fb::Query q(&c->tr, QStringLiteral("update Quest set PictFile = '.png', PictBody = :PictBody"));
            q.setParam(QStringLiteral("PictBody"), QByteArray(2 * 1024 * 1024, 'x'));
            q.execute();
            c->tr.commit();
        }
        dm->DB_BTZ->setConnectionString(source->path());
        const qint64 empty = QFileInfo(TempBase(DbKind::BTZ, 1).path()).size();
        QTemporaryDir dir;
        QVERIFY(mountTmpfs(dir.path(), empty + room));
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH); });

        const auto seen = runJobCommand(item, dir.filePath(QStringLiteral("full.fdb")));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().caption + QLatin1Char('|') + seen.first().text, box);
        QCOMPARE(filesIn(dir.path()), QStringList());
        dm->DB_BTZ->disconnect();
    }

    // The list's name is a mount point: the rename is refused as busy after the commit, and the
    // whole list stays under the visible name the box gives, through later jobs and a restart.
    void listNameIsAMountPoint()
    {
        if (!inNamespace())
            QSKIP("no mount namespace here (unshare -rm)");
        auto receiving = base(2, Receiving);
        auto package = base(2, Package);
        QTemporaryDir dir, elsewhere;
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        const QString other = elsewhere.filePath(QStringLiteral("other.txt"));
        for (const QString &name : {list, other}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier\n");
        }
        QCOMPARE(::mount(QFile::encodeName(other).constData(), QFile::encodeName(list).constData(), nullptr, MS_BIND,
                         nullptr),
                 0);
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(list).constData(), MNT_DETACH); });

        const QStringList seen = accept(receiving->path(), package->path(), list);
        fmMain->accept->Imp_DB->disconnect();
        QStringList left = filesIn(dir.path());
        left.removeOne(QStringLiteral("list.txt"));
        QCOMPARE(left.size(), 1);
        const QString kept = dir.filePath(left.first());
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last(), "Внимание|Обновление БД выполнено, но список изменений остался в файле " + kept
                                  + " и не переименован в " + list + ":\nфайл или устройство занято.");
        const QByteArray whole = readFile(kept);
        QVERIFY(whole.contains("Удалена тема Код/ур.: 2/1 - Старая\n"));
        QCOMPARE(readFile(other), QByteArray("earlier\n"));

        for (const char *item : {"nnCopyDBBTZ", "nnNewDBBTZ", "nnPrepareUpdateBTZ"}) {
            const QString target = dir.filePath(QString::fromLatin1(item) + QStringLiteral(".fdb"));
            runJobCommand(QString::fromLatin1(item), target);
            QVERIFY2(QFileInfo::exists(target), item);
        }
        dm->DB_BTZ->disconnect();
        m_fx.destroy();
        DialogDriver restart;
        m_fx.create();
        QCoreApplication::processEvents();
        QCOMPARE(restart.count(), 0);
        QCOMPARE(readFile(kept), whole);
    }
};

int main(int argc, char **argv)
{
    // Once more inside a namespace of its own, where this user may mount; without one the cases
    // that need it are skipped.
    if (!qEnvironmentVariableIsSet(InNamespace)) {
        qputenv(InNamespace, "1");
        std::vector<char *> args{const_cast<char *>("unshare"), const_cast<char *>("-rm")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("unshare", args.data());
        qunsetenv(InNamespace);
    }
    QApplication application(argc, argv);
    TestFullDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_full_disk.moc"
