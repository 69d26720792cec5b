// Update packages on real bases: what a package holds, the accept's checks, a merge at level 2
// against its golden change list, a failure in mid-merge, and the list's date line.
#include "../dbadmin/AdminFixture.h"
#include "TempBase.h"
#include "common/DbAccount.h"
#include "common/SharedState.h"
#include "dbadmin/ChangeList.h"
#include "dbadmin/DatabaseJob.h"
#include "dbadmin/UpdatePackage.h"
#include "dbadmin/ViewMessage.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QDir>

#include <memory>

using testsupport::BaseConnection;
using testsupport::DialogDriver;
using testsupport::TempBase;

namespace {

QStringList rowsOf(const QString &file, const QString &sql)
{
    BaseConnection c;
    c.db.setConnectionString(file);
    c.db.setUser(DbAccount::load().userName());
    c.db.connect();
    fb::Query q(&c.tr, sql);
    q.execute();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            cells << (v.isNull() ? QStringLiteral("NULL")
                      : v.typeId() == QMetaType::QByteArray ? QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex())
                                                            : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

std::unique_ptr<TempBase> base(int level, const QString &script)
{
    auto b = std::make_unique<TempBase>(DbKind::BTZ, level);
    if (!script.isEmpty()) {
        auto c = b->connect();
        runScript(c->db, c->tr, script);
    }
    return b;
}

// Answers the next file dialog with file (typed as the user does), or cancels it when empty.
void answerFile(DialogDriver &driver, const QString &file)
{
    driver.handleNext([file](QWidget *w) {
        auto *fd = qobject_cast<QFileDialog *>(w);
        if (!fd || file.isEmpty()) {
            w->close();
            return;
        }
        fd->setDirectory(QFileInfo(file).absolutePath());
        auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *box = fd->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        name->setText(QFileInfo(file).fileName());
        QPushButton *b = box->button(QDialogButtonBox::Save);
        (b ? b : box->button(QDialogButtonBox::Open))->click();
    });
}

QString quest(int code, int level, int tema, int doc, int qcode, const QString &text, const QString &pict = QString())
{
    return QStringLiteral("INSERT INTO Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel,"
                          " RazdCode, GlavaCode, ParaCode, QuestCode, QuestType, QuestText, PictFile, PictBody)"
                          " VALUES (%1, %2, %3, 1, %4, 1, 0, 0, 0, %5, 1, '%6', '%7', X'0102');\n")
        .arg(code).arg(level).arg(tema).arg(doc).arg(qcode).arg(text, pict);
}

// The receiving base at level 2: theme 2 and its questions go, question 2 moves to theme 1.
const QString Receiving = QStringLiteral(
    "INSERT INTO Tema VALUES (1, 1, 'Тема');\n"
    "INSERT INTO Tema VALUES (2, 1, 'Старая');\n"
    "INSERT INTO Tema VALUES (5, 2, 'Своя');\n"
    "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (1, 1, 'Документ', 'd.htm');\n"
    "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 1, 1);\n"
    "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (2, 1, 1, 1);\n")
    + quest(1, 1, 1, 1, 5, "Один") + quest(2, 1, 2, 1, 1, "Два") + quest(3, 1, 2, 1, 3, "Три")
    + quest(1, 2, 2, 1, 1, "Свой") + quest(9, 1, 1, 1, 9, "Девять")
    + QStringLiteral(
        "INSERT INTO Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct) VALUES (1, 2, 1, 'старый', 0);\n"
        "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (7, 2, 1, 'Своя программа');\n"
        "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (8, 2, 2, 'Вторая');\n"
        "INSERT INTO QuestProg VALUES (7, 2, 2, 1);\n"
        "INSERT INTO QuestProg VALUES (7, 2, 3, 1);\n"
        "INSERT INTO QuestProg VALUES (8, 2, 3, 1);\n"
        "INSERT INTO QuestProg VALUES (7, 2, 9, 1);\n"
        "INSERT INTO TestOpt (TestCode, TestName, TestType) VALUES (1, 'Регламент', 1);\n");

const QString Package = QStringLiteral(
    "INSERT INTO Tema VALUES (1, 1, 'Тема новая');\n"
    "INSERT INTO Tema VALUES (3, 1, 'Новая');\n"
    "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (1, 1, 'Документ', 'd.htm');\n"
    "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (3, 1, 'Новый док', 'n.htm');\n"
    "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 1, 1);\n"
    "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (3, 1, 3, 1);\n")
    + quest(1, 1, 1, 1, 5, "Один") + quest(2, 1, 1, 1, 2, "Два", "p.png") + quest(9, 1, 1, 1, 9, "Девять")
    + quest(10, 1, 1, 1, 5, "Десять") + quest(11, 1, 1, 1, 5, "Одиннадцать") + quest(12, 1, 3, 3, 1, "а\nб\nв")
    + QStringLiteral(
        "INSERT INTO Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, Correct, AnsType, AnsNumber, Prec)"
        " VALUES (1, 2, 1, 'новый', 1, 2, 1.5, 0.1);\n");

const QStringList Golden = {
    "Список изменений в базе тестовых заданий", "%date", "", "",
    "Добавлена тема Код/ур.: 3/1 - Новая", "",
    "Удалена тема Код/ур.: 2/1 - Старая", "",
    " Удален ВОПРОС № 3 уровня 1", " Документ:Документ", "",
    " Тема/ур.: 2/1  Документ/ур.: 1/1  Раздел: 0  Глава: 0  Параграф: 0  Вопрос: 3  Тип ТЗ: 1", "", "Три", "",
    "     Вопрос входит в программы:", "", "     1. (Код/ур.: 7/2) -- Своя программа", "     2. (Код/ур.: 8/2) -- Вторая", "",
    " Удален ВОПРОС № 1 уровня 2", " Документ:Документ", "",
    " Тема/ур.: 2/1  Документ/ур.: 1/1  Раздел: 0  Глава: 0  Параграф: 0  Вопрос: 1  Тип ТЗ: 1", "", "Свой", "",
    "Добавлен документ Код/ур.: 3/1 - Новый док", "",
    " Добавлен ВОПРОС № 10 уровня 1", " Документ:Документ", "",
    " Тема/ур.: 1/1  Документ/ур.: 1/1  Раздел: 0  Глава: 0  Параграф: 0  Вопрос: 10  Тип ТЗ: 1", "", "Десять", "",
    " Добавлен ВОПРОС № 11 уровня 1", " Документ:Документ", "",
    " Тема/ур.: 1/1  Документ/ур.: 1/1  Раздел: 0  Глава: 0  Параграф: 0  Вопрос: 11  Тип ТЗ: 1", "", "Одиннадцать", "",
    " Добавлен ВОПРОС № 12 уровня 1", " Документ:Новый док", "",
    " Тема/ур.: 3/1  Документ/ур.: 3/1  Раздел: 0  Глава: 0  Параграф: 0  Вопрос: 1  Тип ТЗ: 1", "", "а", "б", "в", ""};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

} // namespace

class TestUpdates : public QObject {
    Q_OBJECT

private:
    AdminFixture m_fx;

    QAction *action(const QString &name) { return fmMain->findChild<QAction *>(name); }

    // Runs the accept of package into receiving with these answers; the boxes as caption|text.
    QStringList accept(const QString &receiving, const QString &package, const QString &list,
                       QMessageBox::StandardButton warning = QMessageBox::Yes)
    {
        dm->DB_BTZ->setConnectionString(receiving);
        DialogDriver driver;
        driver.pressNext(warning);
        if (warning == QMessageBox::Yes) {
            answerFile(driver, package);
            driver.handleNext([this, list](QWidget *w) {
                if (qobject_cast<QFileDialog *>(w))
                    return answerFileOn(w, list);
                w->close();
            });
        }
        action("nnAcceptUpdateBTZ")->trigger();
        QStringList out;
        for (const auto &d : driver.seen())
            if (d.className != QLatin1String("QFileDialog"))
                out << d.caption + QLatin1Char('|') + d.text;
        return out;
    }
    static void answerFileOn(QWidget *w, const QString &file)
    {
        auto *fd = qobject_cast<QFileDialog *>(w);
        if (file.isEmpty()) {
            fd->reject();
            return;
        }
        fd->setDirectory(QFileInfo(file).absolutePath());
        fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(file).fileName());
        fd->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.setUp()); }
    void init() { m_fx.create(); }
    void cleanup() { m_fx.destroy(); }

    void prepare_data()
    {
        QTest::addColumn<QString>("sys");    // script changing the source's Sys rows
        QTest::addColumn<QStringList>("rows"); // the package's Sys rows but VersionDB; empty: failure, no file
        QTest::addColumn<bool>("connected");   // the source connected before its level was spoilt
        QTest::newRow("3 -> 4") << "UPDATE Sys SET Content = '3' WHERE Param = 'CurLevel';"
                                << QStringList{"CurLevel|4", "DBType|BTZ"} << false;
        QTest::newRow("other case copied unchanged")
            << "INSERT INTO Sys (Param, Content) VALUES ('curlevel', '7');"
            << QStringList{"CurLevel|2", "DBType|BTZ", "curlevel|7"} << false;
        QTest::newRow("no CurLevel") << "DELETE FROM Sys WHERE Param = 'CurLevel';" << QStringList{} << false;
        QTest::newRow("not an integer") << "UPDATE Sys SET Content = 'x' WHERE Param = 'CurLevel';" << QStringList{}
                                        << true;
    }

    void prepare()
    {
        QFETCH(QString, sys);
        QFETCH(QStringList, rows);
        QFETCH(bool, connected);
        auto source = base(1, Receiving + (connected ? QString() : sys)
                                  + "\nSET GENERATOR GN_TEMACODE TO 57;\nSET GENERATOR GN_TESTCODE TO 4;\n"
                                    "SET GENERATOR GN_QCARDSET TO 3;\nSET GENERATOR GN_PROGCODE TO 99;");
        dm->DB_BTZ->setConnectionString(source->path());
        if (connected) {
            // The connection routine refuses such a level itself; the job meets it on a base already open.
            QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
            auto c = source->connect();
            runScript(c->db, c->tr, sys);
        }
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("upd.fdb"));
        DialogDriver driver;
        bool connectedAtDialog = true;
        driver.handleNext([&](QWidget *w) {
            connectedAtDialog = dm->DB_BTZ->isConnected();
            answerFileOn(w, target);
        });
        action("nnPrepareUpdateBTZ")->trigger();
        QCOMPARE(connectedAtDialog, connected);
        QCOMPARE(driver.count(), 2);
        if (rows.isEmpty()) {
            QCOMPARE(driver.last().caption + "|" + driver.last().text, QStringLiteral("Ошибка|Ошибка подготовки обновления БД"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        QCOMPARE(driver.last().caption, QStringLiteral("Экспорт"));
        QCOMPARE(driver.last().text, "Подготовка обновления БД завершена. Сформирован файл\n" + target);
        QCOMPARE(rowsOf(target, "select Param, Content from Sys where Param <> 'VersionDB' order by Param"), rows);
        QCOMPARE(rowsOf(target, "select Script from Sys where Param = 'VersionDB'"),
                 rowsOf(source->path(), "select Script from Sys where Param = 'VersionDB'"));
        QCOMPARE(rowsOf(target, "select count(*) from Quest"), QStringList{"5"});
        QCOMPARE(rowsOf(target, "select gen_id(GN_TEMACODE, 0), gen_id(GN_PROGCODE, 0), gen_id(GN_TESTCODE, 0),"
                                " gen_id(GN_QCARDSET, 0) from rdb$database"),
                 QStringList{"0|0|4|3"});
    }

    void checks_data()
    {
        QTest::addColumn<QString>("package"); // script on a level-2 package; "missing", "junk": no base
        QTest::addColumn<int>("warning");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("connected"); // script on the receiving base once it is connected
        QTest::addColumn<bool>("chooseList");   // false: the change list dialog is cancelled
        const QString warn = QStringLiteral("Внимание!|При приеме обновления содержимое текущей (обновляемой) базы "
                                            "изменяется безвозвратно и не подлежит восстановлению.\nПеред обновлением "
                                            "необходимо сделать резервную копию БД.\nПродолжить обновление?");
        const QString failed = QStringLiteral("Ошибка|Ошибка при попытке обновления БД.");
        const QString version = QStringLiteral("Внимание|version");
        QTest::newRow("no to the warning") << "" << int(QMessageBox::No) << QStringList{warn} << "" << true;
        QTest::newRow("missing file") << "missing" << int(QMessageBox::Yes)
                                      << QStringList{warn, "Внимание|Выбран несуществующий файл"} << "" << true;
        QTest::newRow("version with a trailing space")
            << "UPDATE Sys SET Content = Content || ' ' WHERE Param = 'VersionDB';" << int(QMessageBox::Yes)
            << QStringList{warn, version} << "" << true;
        QTest::newRow("version differing in one character")
            << "UPDATE Sys SET Content = '3.0.1.4' WHERE Param = 'VersionDB';" << int(QMessageBox::Yes)
            << QStringList{warn, version} << "" << true;
        // The connection routine takes only the build's own version, which has no letter: the
        // receiving base gets one after it is connected.
        QTest::newRow("version differing in letter case")
            << "UPDATE Sys SET Content = '3.0.1.3A' WHERE Param = 'VersionDB';" << int(QMessageBox::Yes)
            << QStringList{warn, version} << "UPDATE Sys SET Content = '3.0.1.3a' WHERE Param = 'VersionDB';" << true;
        QTest::newRow("level 3") << "UPDATE Sys SET Content = '3' WHERE Param = 'CurLevel';" << int(QMessageBox::Yes)
                                 << QStringList{warn, "Внимание|Уровень доступа, устанавливаемый обновлением (3), не "
                                                      "соотвествует текущему уровню доступа к базе данных (2).\n"
                                                      "Обновление невозможно."}
                                 << "" << true;
        QTest::newRow("no level") << "DELETE FROM Sys WHERE Param = 'CurLevel';" << int(QMessageBox::Yes)
                                  << QStringList{warn, failed, "ВЕЛТ-Администрирование|*"} << "" << true;
        QTest::newRow("junk file") << "junk" << int(QMessageBox::Yes)
                                   << QStringList{warn, failed, "ВЕЛТ-Администрирование|*"} << "" << true;
        QTest::newRow("a question of level 2")
            << "INSERT INTO Tema VALUES (1, 1, 'т');\nINSERT INTO Doc (DocCode, DocLevel) VALUES (1, 1);\n"
               "INSERT INTO TemaDoc VALUES (1, 1, 1, 1);\n" + quest(1, 2, 1, 1, 1, "x")
            << int(QMessageBox::Yes)
            << QStringList{warn, "Внимание|Неправильный формат обновления. \nОбновление содержит ТЗ текущего уровня (2)."
                                 "\nОбновление невозможно."}
            << "" << true;
        QTest::newRow("list dialog cancelled") << Package << int(QMessageBox::Yes) << QStringList{warn} << "" << false;
    }

    void checks()
    {
        QFETCH(QString, package);
        QFETCH(int, warning);
        QFETCH(QStringList, boxes);
        QFETCH(QString, connected);
        QFETCH(bool, chooseList);
        auto receiving = base(2, Receiving);
        QTemporaryDir dir;
        std::unique_ptr<TempBase> pkg;
        QString path = dir.filePath(QStringLiteral("missing.fdb"));
        if (package == QLatin1String("junk")) {
            path = dir.filePath(QStringLiteral("junk.fdb"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a base");
        } else if (package != QLatin1String("missing")) {
            pkg = base(2, package);
            path = pkg->path();
        }
        if (!connected.isEmpty()) {
            dm->DB_BTZ->setConnectionString(receiving->path());
            QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
            auto c = receiving->connect();
            runScript(c->db, c->tr, connected);
        }
        const QString all = "select SysQuestCode, SysQuestLevel, TemaCode, QuestCode, QuestText from Quest order by 2, 1";
        const QStringList before = rowsOf(receiving->path(), "select TemaCode, TemaName from Tema order by 1")
                                   + rowsOf(receiving->path(), all);
        QFileDialog *dlgSave = fmMain->job->dlgSave;
        const QStringList saveDialog = {dlgSave->nameFilters().join(";"), dlgSave->defaultSuffix(), dlgSave->windowTitle()};
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        QStringList seen =
            accept(receiving->path(), path, chooseList ? list : QString(), QMessageBox::StandardButton(warning));
        for (int i = 0; i < seen.size() && i < boxes.size(); ++i) {
            if (boxes[i].endsWith(QLatin1String("|*")))
                seen[i] = seen[i].section(QLatin1Char('|'), 0, 0) + QStringLiteral("|*");
            if (boxes[i] == QStringLiteral("Внимание|version")) {
                const QString sql = "select Content from Sys where Param = 'VersionDB'";
                const QString own = rowsOf(receiving->path(), sql).value(0);
                const QString theirs = rowsOf(path, sql).value(0);
                QVERIFY(own != theirs);
                QCOMPARE(seen[i], "Внимание|Версия обновления (" + theirs + ") не соотвествует версии текущей базы данных ("
                                      + own + ").\nОбновление невозможно.");
                seen[i] = boxes[i];
                QVERIFY(!fmMain->accept->Imp_DB->isConnected());
            }
        }
        QCOMPARE(seen, boxes);
        QVERIFY(!QFileInfo::exists(list));
        QCOMPARE(QStringList({dlgSave->nameFilters().join(";"), dlgSave->defaultSuffix(), dlgSave->windowTitle()}),
                 saveDialog);
        fmMain->accept->Imp_DB->disconnect();
        dm->DB_BTZ->disconnect();
        QCOMPARE(rowsOf(receiving->path(), "select TemaCode, TemaName from Tema order by 1")
                     + rowsOf(receiving->path(), all),
                 before);
    }

    void merge()
    {
        auto receiving = base(2, Receiving);
        auto package = base(2, Package);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        const QString filterBefore = fmMain->job->dlgSave->nameFilters().join(";");
        QStringList progress;
        const auto recorder = connect(fmMain->accept, &UpdateAccept::progressStep, this,
                                      [&progress](const QString &text, int position) {
                                          progress << text.section(QLatin1Char(' '), -1) + QLatin1Char(' ')
                                                          + QString::number(position);
                                      });
        const QStringList seen = accept(receiving->path(), package->path(), list);
        disconnect(recorder);
        // Pass 1 by its stages and rows (2 documents, 6 questions, 1 answer), then the deletions
        // bottom-up from 95 to 100.
        QCOMPARE(progress, QStringList({"темах 0", "темах 0", "документах 1", "документах 3", "документах 6",
                                        "документах 10", "вопросах 15", "вопросах 19", "вопросах 23", "вопросах 27",
                                        "вопросах 32", "вопросах 36", "вопросах 40", "ответах 60", "ответах 80",
                                        "программах 95", "программах 95", "программах 95", "программах 96",
                                        "ответах 97", "вопросах 97", "документах 98", "документах 99", "темах 100"}));
        QCOMPARE(seen.last(), QStringLiteral("Внимание|Обновление БД выполнено успешно."));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(fmMain->job->dlgSave->nameFilters().join(";"), filterBefore);
        QCOMPARE(fmMain->job->dlgSave->defaultSuffix(), QStringLiteral("fdb"));
        QVERIFY(!fmViewMessage);
        dm->DB_BTZ->disconnect();

        const QString r = receiving->path();
        QCOMPARE(rowsOf(r, "select TemaCode, TemaLevel, TemaName from Tema order by 2, 1"),
                 QStringList({"1|1|Тема новая", "3|1|Новая", "5|2|Своя"}));
        QCOMPARE(rowsOf(r, "select SysQuestCode, SysQuestLevel, TemaCode, QuestCode, PictBody from Quest order by 2, 1"),
                 QStringList({"1|1|1|5|NULL", "2|1|1|2|0x0102", "9|1|1|9|NULL", "10|1|1|10|NULL", "11|1|1|11|NULL",
                              "12|1|3|1|NULL"}));
        QCOMPARE(rowsOf(r, "select AnsText, Correct, AnsType, AnsNumber, Prec from Answer"),
                 QStringList{"новый|1|2|1.5|0.1"});
        QCOMPARE(rowsOf(r, "select ProgCode, SysQuestCode from QuestProg order by 1, 2"), QStringList({"7|2", "7|9"}));
        QCOMPARE(rowsOf(r, "select TestName from TestOpt"), QStringList{"Регламент"});
        QCOMPARE(rowsOf(r, "select Content from Sys where Param = 'CurLevel'"), QStringList{"2"});

        QStringList golden = Golden;
        const QString date = QString::fromUtf8(readFile(list)).section(QLatin1Char('\n'), 1, 1);
        golden[1] = date;
        QCOMPARE(QString::fromUtf8(readFile(list)), golden.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QVERIFY(!readFile(list).startsWith("\xEF\xBB\xBF"));
    }

    // A failure in mid-merge: both boxes, the base as before, no list.
    void failureInMidMerge_data()
    {
        QTest::addColumn<QString>("script"); // on the receiving base
        QTest::addColumn<bool>("locked");    // a second connection holds the answer the package rewrites
        QTest::addColumn<QString>("message"); // a piece of the default handler's text
        QTest::newRow("a trigger refusing an update")
            << "CREATE EXCEPTION E_REFUSED 'отклонено';\nSET TERM ^ ;\nCREATE TRIGGER ANS_REFUSE FOR Answer BEFORE "
               "UPDATE AS BEGIN EXCEPTION E_REFUSED; END^\nSET TERM ; ^\n"
            << false << "отклонено";
        QTest::newRow("a row locked by a second connection") << "" << true << "update conflicts with concurrent update";
    }

    void failureInMidMerge()
    {
        QFETCH(QString, script);
        QFETCH(bool, locked);
        QFETCH(QString, message);
        auto receiving = base(2, Receiving + script);
        auto package = base(2, Package);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        const QStringList tables = {"Tema", "Doc", "TemaDoc", "Quest", "Answer", "Programm", "QuestProg", "Sys"};
        auto everything = [&] {
            QStringList rows;
            for (const QString &t : tables)
                rows << t + ":" << rowsOf(receiving->path(), "select * from " + t + " order by 1, 2");
            return rows;
        };
        const QStringList before = everything();
        std::unique_ptr<BaseConnection> holder;
        if (locked) {
            holder = receiving->connect();
            fb::Query q(&holder->tr, "UPDATE Answer SET AnsText = 'занято' WHERE SysQuestCode = 2 AND AnsCode = 1");
            q.execute();
        }
        const QStringList seen = accept(receiving->path(), package->path(), list);
        if (holder)
            holder->tr.rollback();
        holder.reset();
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(1), QStringLiteral("Ошибка|Ошибка при попытке обновления БД."));
        QVERIFY2(seen.at(2).contains(message), qPrintable(seen.at(2)));
        QVERIFY(!fmViewMessage);
        dm->DB_BTZ->disconnect();
        QCOMPARE(everything(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Each kind of removal as the change list shows it; the golden lines follow the date line.
    void changeList_data()
    {
        QTest::addColumn<QString>("receiving");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("quests"); // the receiving base's questions afterwards
        const QString shared = QStringLiteral(
            "INSERT INTO Tema VALUES (1, 1, 'Тема');\n"
            "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (1, 1, 'Документ', 'd.htm');\n"
            "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 1, 1);\n")
            + quest(1, 1, 1, 1, 1, "Один");
        const QString secondDoc = QStringLiteral(
            "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (2, 1, 'Второй', 'v.htm');\n");
        const QString secondLink =
            QStringLiteral("INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 2, 1);\n");
        auto block = [](const QString &head, int code, int level, int doc, const QString &docName, int qcode,
                        const QString &text) {
            return QStringList{head + QString::number(code) + " уровня " + QString::number(level), " Документ:" + docName,
                               "",
                               QStringLiteral(" Тема/ур.: 1/1  Документ/ур.: %1/1  Раздел: 0  Глава: 0  Параграф: 0"
                                              "  Вопрос: %2  Тип ТЗ: 1").arg(doc).arg(qcode),
                               "", text, ""};
        };
        const QString removed = QStringLiteral(" Удален ВОПРОС № ");
        QTest::newRow("nothing added or removed") << shared << shared << QStringList{} << QStringList{"1|1"};
        QTest::newRow("a removed document with its questions of both levels")
            << shared + secondDoc + secondLink + quest(4, 1, 1, 2, 1, "Четыре") + quest(2, 2, 1, 2, 2, "Своя") << shared
            << QStringList{"Удален документ Код/ур.: 2/1 - Второй", ""} + block(removed, 4, 1, 2, "Второй", 1, "Четыре")
                   + block(removed, 2, 2, 2, "Второй", 2, "Своя")
            << QStringList{"1|1"};
        QTest::newRow("a question removed alone") << shared + quest(4, 1, 1, 1, 4, "Четыре") << shared
                                                  << block(removed, 4, 1, 1, "Документ", 4, "Четыре")
                                                  << QStringList{"1|1"};
        QTest::newRow("a removed link takes a question of level 2")
            << shared + secondDoc + secondLink + quest(3, 2, 1, 2, 1, "Своя") << shared + secondDoc
            << block(removed, 3, 2, 2, "Второй", 1, "Своя") << QStringList{"1|1"};
    }

    void changeList()
    {
        QFETCH(QString, receiving);
        QFETCH(QString, package);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, quests);
        auto r = base(2, receiving);
        auto p = base(2, package);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        QCOMPARE(accept(r->path(), p->path(), list).last(), QStringLiteral("Внимание|Обновление БД выполнено успешно."));
        dm->DB_BTZ->disconnect();
        const QByteArray bytes = readFile(list);
        const QString date = QString::fromUtf8(bytes).section(QLatin1Char('\n'), 1, 1);
        QCOMPARE(QString::fromUtf8(bytes),
                 (QStringList{"Список изменений в базе тестовых заданий", date, "", ""} + entries).join(QLatin1Char('\n'))
                     + QLatin1Char('\n'));
        QCOMPARE(rowsOf(r->path(), "select SysQuestCode, SysQuestLevel from Quest order by 2, 1"), quests);
    }

    // The list cannot take its name after the commit: the merge stays, the user is told both.
    void listRenameFails()
    {
        auto receiving = base(2, Receiving);
        auto package = base(2, Package);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        // Once the list is open beside its name, a folder takes the name.
        const auto blocker = connect(fmMain->accept, &UpdateAccept::progressStep, this,
                                     [list] { QDir().mkpath(list); });
        const QStringList seen = accept(receiving->path(), package->path(), list);
        disconnect(blocker);
        QCOMPARE(seen.mid(1), QStringList({"Ошибка|Не удалось записать список изменений в файл " + list,
                                           "Внимание|Обновление БД выполнено успешно."}));
        dm->DB_BTZ->disconnect();
        QCOMPARE(rowsOf(receiving->path(), "select TemaCode, TemaLevel, TemaName from Tema order by 2, 1"),
                 QStringList({"1|1|Тема новая", "3|1|Новая", "5|2|Своя"}));
        QVERIFY(QFileInfo(list).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void dateLine_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("line");
        QTest::newRow("time") << QDateTime(QDate(2025, 3, 7), QTime(9, 5, 7)) << "07.03.2025 09:05:07";
        QTest::newRow("midnight") << QDateTime(QDate(2025, 3, 7), QTime(0, 0)) << "07.03.2025";
    }

    void dateLine()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, line);
        QCOMPARE(ChangeList::timeLine(when, QLocale(QStringLiteral("ru_RU"))), line);
        QCOMPARE(ChangeList(when, QLocale(QStringLiteral("ru_RU"))).bytes(),
                 ("Список изменений в базе тестовых заданий\n" + line + "\n\n\n").toUtf8());
    }
};

QTEST_MAIN(TestUpdates)
#include "tst_updates.moc"
