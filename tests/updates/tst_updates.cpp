// Update packages on real bases: what a package holds, the accept's checks, and a merge at
// level 2 against its golden change list with its progress, and the list's date line.
#include "UpdateSuite.h"

#include <sys/stat.h>

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using namespace updatetest;

namespace {

const QStringList Golden = {
    "Список изменений в базе тестовых заданий",
    "%date",
    "",
    "",
    "Добавлена тема Код/ур.: 3/1 - Новая",
    "",
    "Удалена тема Код/ур.: 2/1 - Старая",
    "",
    " Удален ВОПРОС № 3 уровня 1",
    " Документ:Документ",
    "",
    " Тема/ур.: 2/1  Документ/ур.: 1/1  Раздел: 0  Глава: 0  Параграф: 0  Вопрос: 3  Тип ТЗ: 1",
    "",
    "Три",
    "",
    "     Вопрос входит в программы:",
    "",
    "     1. (Код/ур.: 7/2) -- Своя программа",
    "     2. (Код/ур.: 8/2) -- Вторая",
    "",
    " Удален ВОПРОС № 1 уровня 2",
    " Документ:Документ",
    "",
    " Тема/ур.: 2/1  Документ/ур.: 1/1  Раздел: 0  Глава: 0  Параграф: 0  Вопрос: 1  Тип ТЗ: 1",
    "",
    "Свой",
    "",
    "Добавлен документ Код/ур.: 3/1 - Новый док",
    "",
    " Добавлен ВОПРОС № 10 уровня 1",
    " Документ:Документ",
    "",
    " Тема/ур.: 1/1  Документ/ур.: 1/1  Раздел: 0  Глава: 0  Параграф: 0  Вопрос: 10  Тип ТЗ: 1",
    "",
    "Десять",
    "",
    " Добавлен ВОПРОС № 11 уровня 1",
    " Документ:Документ",
    "",
    " Тема/ур.: 1/1  Документ/ур.: 1/1  Раздел: 0  Глава: 0  Параграф: 0  Вопрос: 11  Тип ТЗ: 1",
    "",
    "Одиннадцать",
    "",
    " Добавлен ВОПРОС № 12 уровня 1",
    " Документ:Новый док",
    "",
    " Тема/ур.: 3/1  Документ/ур.: 3/1  Раздел: 0  Глава: 0  Параграф: 0  Вопрос: 1  Тип ТЗ: 1",
    "",
    "а",
    "б",
    "в",
    ""};

// The progress window as a timer sees it during the merge: its texts in turn, the texts its
// label painted, whether it was on screen at every look and its position never went back.
class ShownLog : public QObject {
public:
    QStringList texts, painted;
    bool alwaysVisible = true;
    bool forward = true;

    void sample()
    {
        if (!fmViewMessage)
            return;
        if (fmViewMessage->lbMess != m_label) {
            m_label = fmViewMessage->lbMess;
            m_label->installEventFilter(this);
        }
        alwaysVisible = alwaysVisible && fmViewMessage->isVisible();
        forward = forward && fmViewMessage->pb->value() >= m_position;
        m_position = fmViewMessage->pb->value();
        addChanged(texts, fmViewMessage->lbMess->text());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint)
            addChanged(painted, m_label->text());
        return false;
    }

private:
    static void addChanged(QStringList &list, const QString &text)
    {
        if (list.isEmpty() || list.last() != text)
            list << text;
    }

    QPointer<QLabel> m_label;
    int m_position = 0;
};

} // namespace

class TestUpdates : public UpdateSuite {
    Q_OBJECT

private slots:
    void prepare_data()
    {
        QTest::addColumn<QString>("sys");      // script changing the source's Sys rows
        QTest::addColumn<QStringList>("rows"); // the package's Sys rows but VersionDB; empty: failure, no file
        QTest::addColumn<bool>("connected");   // the source connected before its level was spoilt
        QTest::newRow("3 -> 4") << "UPDATE Sys SET Content = '3' WHERE Param = 'CurLevel';"
                                << QStringList{"CurLevel|4", "DBType|BTZ"} << false;
        QTest::newRow("other case copied unchanged") << "INSERT INTO Sys (Param, Content) VALUES ('curlevel', '7');"
                                                     << QStringList{"CurLevel|2", "DBType|BTZ", "curlevel|7"} << false;
        QTest::newRow("no CurLevel, none added")
            << "DELETE FROM Sys WHERE Param = 'CurLevel';" << QStringList{"DBType|BTZ"} << false;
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
            answerFileDialog(w, target);
        });
        action("nnPrepareUpdateBTZ")->trigger();
        QCOMPARE(connectedAtDialog, connected);
        QCOMPARE(driver.count(), 2);
        if (rows.isEmpty()) {
            QCOMPARE(driver.last().caption + "|" + driver.last().text,
                     QStringLiteral("Ошибка|Ошибка подготовки обновления БД"));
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
                                  << QStringList{warn, failed, "Ошибка клиента базы данных|*"} << "" << true;
        QTest::newRow("junk file") << "junk" << int(QMessageBox::Yes) << QStringList{warn, failed, "Ошибка файла|*"}
                                   << "" << true;
        QTest::newRow("a question of level 2")
            << "INSERT INTO Tema VALUES (1, 1, 'т');\nINSERT INTO Doc (DocCode, DocLevel) VALUES (1, 1);\n"
               "INSERT INTO TemaDoc VALUES (1, 1, 1, 1);\n"
                   + quest(1, 2, 1, 1, 1, "x")
            << int(QMessageBox::Yes)
            << QStringList{warn,
                           "Внимание|Неправильный формат обновления. \nОбновление содержит ТЗ текущего уровня (2)."
                           "\nОбновление невозможно."}
            << "" << true;
        QTest::newRow("list dialog cancelled") << Package << int(QMessageBox::Yes) << QStringList{warn} << "" << false;
        // The engine is never handed what no base can be: nothing waits on a pipe or reads a device.
        // (A folder the dialog opens instead of choosing it.)
        const QString refused = QStringLiteral("Внимание|Файл %path не прочитан: ");
        QTest::newRow("FIFO") << "fifo" << int(QMessageBox::Yes)
                              << QStringList{warn, refused + "это канал (FIFO), а не обычный файл."} << "" << true;
        QTest::newRow("link to /dev/zero")
            << "device" << int(QMessageBox::Yes) << QStringList{warn, refused + "это устройство, а не обычный файл."}
            << "" << true;
        QTest::newRow("too large") << "large" << int(QMessageBox::Yes)
                                   << QStringList{warn, refused + "он слишком велик (больше 64 ГБ)."} << "" << true;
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
        } else if (package == QLatin1String("fifo")) {
            path = dir.filePath(QStringLiteral("fifo.fdb"));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (package == QLatin1String("device")) {
            path = dir.filePath(QStringLiteral("zero.fdb"));
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (package == QLatin1String("large")) {
            // One byte over the bound, as a sparse file.
            path = dir.filePath(QStringLiteral("large.fdb"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (!f.resize((qint64(64) << 30) + 1))
                QSKIP("no sparse file of 64 GB here");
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
        const QString all =
            "select SysQuestCode, SysQuestLevel, TemaCode, QuestCode, QuestText from Quest order by 2, 1";
        const QStringList before = rowsOf(receiving->path(), "select TemaCode, TemaName from Tema order by 1")
                                   + rowsOf(receiving->path(), all);
        QFileDialog *dlgSave = fmMain->job->saveDialog();
        const QStringList saveDialog = {dlgSave->nameFilters().join(";"), dlgSave->defaultSuffix(),
                                        dlgSave->windowTitle()};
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
                QCOMPARE(seen[i], "Внимание|Версия обновления (" + theirs
                                      + ") не соотвествует версии текущей базы данных (" + own
                                      + ").\nОбновление невозможно.");
                seen[i] = boxes[i];
                QVERIFY(!fmMain->accept->Imp_DB->isConnected());
            }
        }
        boxes.replaceInStrings(QStringLiteral("%path"), path);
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
        const QString filterBefore = fmMain->job->saveDialog()->nameFilters().join(";");
        QStringList progress;
        const auto recorder =
            connect(fmMain->accept, &UpdateAccept::progressStep, this, [&progress](const QString &text, int position) {
                progress << text.section(QLatin1Char(' '), -1) + QLatin1Char(' ') + QString::number(position);
            });
        // What the window shows and paints while the merge runs, seen from a timer.
        ShownLog shown;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&shown] { shown.sample(); });
        sampler.start(0);
        const QStringList seen = accept(receiving->path(), package->path(), list);
        sampler.stop();
        disconnect(recorder);
        // Each stage's pass 1 and pass 2 by their rows: 2 documents and 2 kept, 6 questions and
        // 6 of 7 kept, 1 answer kept.
        QCOMPARE(progress,
                 QStringList({"темах 0",       "документах 1",  "документах 3", "документах 6", "документах 7",
                              "документах 10", "документах 10", "вопросах 15",  "вопросах 19",  "вопросах 23",
                              "вопросах 27",   "вопросах 32",   "вопросах 36",  "вопросах 40",  "вопросах 43",
                              "вопросах 46",   "вопросах 51",   "вопросах 54",  "вопросах 57",  "вопросах 60",
                              "ответах 60",    "ответах 80",    "ответах 95",   "программах 95"}));
        const QStringList stages = {
            "Перенос сведений о темах",    "Перенос сведений о документах", "Перенос сведений о темах и документах",
            "Перенос сведений о вопросах", "Перенос сведений об ответах",   "Перенос сведений о программах"};
        QCOMPARE(shown.texts, stages);
        QCOMPARE(shown.painted, stages);
        QVERIFY(shown.alwaysVisible);
        QVERIFY(shown.forward);
        QCOMPARE(seen.last(), QStringLiteral("Внимание|Обновление БД выполнено успешно."));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(fmMain->job->saveDialog()->nameFilters().join(";"), filterBefore);
        QCOMPARE(fmMain->job->saveDialog()->defaultSuffix(), QStringLiteral("fdb"));
        QVERIFY(!fmViewMessage);
        dm->DB_BTZ->disconnect();

        const QString r = receiving->path();
        QCOMPARE(rowsOf(r, "select TemaCode, TemaLevel, TemaName from Tema order by 2, 1"),
                 QStringList({"1|1|Тема новая", "3|1|Новая", "5|2|Своя"}));
        QCOMPARE(
            rowsOf(r, "select SysQuestCode, SysQuestLevel, TemaCode, QuestCode, PictBody from Quest order by 2, 1"),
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
