// Update accepts beyond the main merge, on real bases: failures in mid-merge, each kind of
// removal in the change list, and the names the list may and may not take.
#include "ReadOnlyFolder.h"
#include "UpdateSuite.h"
#include "app/FileReplace.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <sys/stat.h>

using namespace updatetest;

class TestUpdateMerges : public UpdateSuite {
    Q_OBJECT

private slots:
    // A failure in mid-merge: both boxes, the base as before, no list.
    void failureInMidMerge_data()
    {
        QTest::addColumn<QString>("script");  // on the receiving base
        QTest::addColumn<bool>("locked");     // a second connection holds the answer the package rewrites
        QTest::addColumn<QString>("message"); // a piece of the default handler's text
        QTest::newRow("a trigger refusing an update")
            << "CREATE EXCEPTION E_REFUSED 'отклонено';\nSET TERM ^ ;\nCREATE TRIGGER ANS_REFUSE FOR Answer BEFORE "
               "UPDATE AS BEGIN EXCEPTION E_REFUSED; END^\nSET TERM ; ^\n"
            << false << "отклонено";
        QTest::newRow("a row locked by a second connection")
            << "" << true << "Ошибка|Запись изменяется другим пользователем. Повторите попытку позже.";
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
        const QString shared =
            QStringLiteral("INSERT INTO Tema VALUES (1, 1, 'Тема');\n"
                           "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (1, 1, 'Документ', 'd.htm');\n"
                           "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 1, 1);\n")
            + quest(1, 1, 1, 1, 1, "Один");
        const QString secondDoc =
            QStringLiteral("INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (2, 1, 'Второй', 'v.htm');\n");
        const QString secondLink =
            QStringLiteral("INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 2, 1);\n");
        auto block = [](const QString &head, int code, int level, int doc, const QString &docName, int qcode,
                        const QString &text) {
            return QStringList{head + QString::number(code) + " уровня " + QString::number(level),
                               " Документ:" + docName,
                               "",
                               QStringLiteral(" Тема/ур.: 1/1  Документ/ур.: %1/1  Раздел: 0  Глава: 0  Параграф: 0"
                                              "  Вопрос: %2  Тип ТЗ: 1")
                                   .arg(doc)
                                   .arg(qcode),
                               "",
                               text,
                               ""};
        };
        const QString removed = QStringLiteral(" Удален ВОПРОС № ");
        QTest::newRow("nothing added or removed") << shared << shared << QStringList{} << QStringList{"1|1"};
        QTest::newRow("a removed document with its questions of both levels")
            << shared + secondDoc + secondLink + quest(4, 1, 1, 2, 1, "Четыре") + quest(2, 2, 1, 2, 2, "Своя") << shared
            << QStringList{"Удален документ Код/ур.: 2/1 - Второй", ""} + block(removed, 4, 1, 2, "Второй", 1, "Четыре")
                   + block(removed, 2, 2, 2, "Второй", 2, "Своя")
            << QStringList{"1|1"};
        QTest::newRow("a question removed alone")
            << shared + quest(4, 1, 1, 1, 4, "Четыре") << shared << block(removed, 4, 1, 1, "Документ", 4, "Четыре")
            << QStringList{"1|1"};
        QTest::newRow("a removed link takes a question of level 2")
            << shared + secondDoc + secondLink + quest(3, 2, 1, 2, 1, "Своя") << shared + secondDoc
            << block(removed, 3, 2, 2, "Второй", 1, "Своя") << QStringList{"1|1"};
        // The package renames the program that holds the removed question.
        const QString program = QStringLiteral(
            "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (3, 1, 1, 'Старое имя');\n"
            "INSERT INTO QuestProg VALUES (3, 1, 4, 1);\n");
        const QString renamed = QStringLiteral(
            "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (3, 1, 1, 'Новое имя');\n");
        const QStringList programLines = {"", "     Вопрос входит в программы:", "",
                                          "     1. (Код/ур.: 3/1) -- Старое имя", ""};
        QTest::newRow("a removed question names its program as it was")
            << shared + quest(4, 1, 1, 1, 4, "Четыре") + program << shared + renamed
            << block(removed, 4, 1, 1, "Документ", 4, "Четыре").mid(0, 6) + programLines << QStringList{"1|1"};
        QTest::newRow("a question of a removed document names its program as it was")
            << shared + secondDoc + secondLink + quest(4, 1, 1, 2, 1, "Четыре") + program << shared + renamed
            << QStringList{"Удален документ Код/ур.: 2/1 - Второй", ""}
                   + block(removed, 4, 1, 2, "Второй", 1, "Четыре").mid(0, 6) + programLines
            << QStringList{"1|1"};
        QTest::newRow("a package level with blanks")
            << shared << shared + "UPDATE Sys SET Content = ' 2 ' WHERE Param = 'CurLevel';" << QStringList{}
            << QStringList{"1|1"};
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
        QCOMPARE(accept(r->path(), p->path(), list).last(),
                 QStringLiteral("Внимание|Обновление БД выполнено успешно."));
        dm->DB_BTZ->disconnect();
        const QByteArray bytes = readFile(list);
        const QString date = QString::fromUtf8(bytes).section(QLatin1Char('\n'), 1, 1);
        QCOMPARE(
            QString::fromUtf8(bytes),
            (QStringList{"Список изменений в базе тестовых заданий", date, "", ""} + entries).join(QLatin1Char('\n'))
                + QLatin1Char('\n'));
        QCOMPARE(rowsOf(r->path(), "select SysQuestCode, SysQuestLevel from Quest order by 2, 1"), quests);
        QCOMPARE(rowsOf(r->path(), "select Content from Sys where Param = 'CurLevel'"), QStringList{"2"});
        QCOMPARE(moduleState.CurLevel, 2);
    }

    // What the schema takes with a row the merge removes: a question leaves the tickets that
    // held it, a program takes its ticket sets and templates; the receiving base's own rows stay.
    void removedRowsTakeTheirDependents_data()
    {
        QTest::addColumn<QString>("receiving");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QStringList>("rows"); // sets, tickets, ticket rows and templates afterwards
        const QString shared =
            QStringLiteral("INSERT INTO Tema VALUES (1, 1, 'Тема');\n"
                           "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile) VALUES (1, 1, 'Документ', 'd.htm');\n"
                           "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) VALUES (1, 1, 1, 1);\n")
            + quest(1, 1, 1, 1, 1, "Один")
            + QStringLiteral(
                "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (3, 1, 1, 'Общая');\n"
                "INSERT INTO QuestProg VALUES (3, 1, 1, 1);\n");
        // The receiving base's own program, sets and templates at its level, and one of each on
        // the package's program.
        const QString own = QStringLiteral(
            "INSERT INTO Programm (ProgCode, ProgLevel, ProgNum, ProgName) VALUES (7, 2, 2, 'Своя');\n"
            "INSERT INTO QuestProg VALUES (7, 2, 1, 1);\n"
            "INSERT INTO QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) VALUES (1, 'На общей', 3, 1);\n"
            "INSERT INTO QCardSet (QCardSetCode, QCardSetName, ProgCode, ProgLevel) VALUES (2, 'На своей', 7, 2);\n"
            "INSERT INTO QCard (QCardSetCode, QCardCode, QCardName) VALUES (1, 1, 'Билет');\n"
            "INSERT INTO QCard (QCardSetCode, QCardCode, QCardName) VALUES (2, 1, 'Билет');\n"
            "INSERT INTO QCardList VALUES (1, 1, 1, 1);\n"
            "INSERT INTO QCardList VALUES (2, 1, 1, 1);\n"
            "INSERT INTO Task (TaskCode, TaskName, ProgCode, ProgLevel) VALUES (1, 'На общей', 3, 1);\n"
            "INSERT INTO Task (TaskCode, TaskName, ProgCode, ProgLevel) VALUES (2, 'На своей', 7, 2);\n"
            "INSERT INTO TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp)"
            " VALUES (1, 1, 1, 1, 1, 1, 0);\n"
            "INSERT INTO TaskList (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp)"
            " VALUES (2, 1, 1, 1, 1, 1, 0);\n");
        const QString second = quest(4, 1, 1, 1, 4, "Четыре");
        const QString secondInTickets =
            QStringLiteral("INSERT INTO QCardList VALUES (1, 1, 4, 1);\nINSERT INTO QCardList VALUES (2, 1, 4, 1);\n");
        QTest::newRow("nothing removed") << shared + second + own + secondInTickets << shared + second
                                         << QStringList{"sets 1,2", "tickets 1-1,2-1", "rows 1-1-1,1-1-4,2-1-1,2-1-4",
                                                        "templates 1,2", "template rows 1,2"};
        QTest::newRow("a removed question")
            << shared + second + own + secondInTickets << shared
            << QStringList{"sets 1,2", "tickets 1-1,2-1", "rows 1-1-1,2-1-1", "templates 1,2", "template rows 1,2"};
        QTest::newRow("a removed program")
            << shared + own
            << QStringLiteral("INSERT INTO Tema VALUES (1, 1, 'Тема');\n"
                              "INSERT INTO Doc (DocCode, DocLevel, DocName, DocFile)"
                              " VALUES (1, 1, 'Документ', 'd.htm');\n"
                              "INSERT INTO TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel)"
                              " VALUES (1, 1, 1, 1);\n")
                   + quest(1, 1, 1, 1, 1, "Один")
            << QStringList{"sets 2", "tickets 2-1", "rows 2-1-1", "templates 2", "template rows 2"};
    }

    void removedRowsTakeTheirDependents()
    {
        QFETCH(QString, receiving);
        QFETCH(QString, package);
        QFETCH(QStringList, rows);
        auto r = base(2, receiving);
        auto p = base(2, package);
        QTemporaryDir dir;
        QCOMPARE(accept(r->path(), p->path(), dir.filePath(QStringLiteral("list.txt"))).last(),
                 QStringLiteral("Внимание|Обновление БД выполнено успешно."));
        dm->DB_BTZ->disconnect();
        auto keys = [&](const QString &what, const QString &sql) {
            return what + QLatin1Char(' ') + rowsOf(r->path(), sql).join(QLatin1Char(','));
        };
        QCOMPARE((QStringList{keys("sets", "select QCardSetCode from QCardSet order by 1"),
                              keys("tickets", "select QCardSetCode || '-' || QCardCode from QCard order by 1"),
                              keys("rows", "select QCardSetCode || '-' || QCardCode || '-' || SysQuestCode "
                                           "from QCardList order by 1"),
                              keys("templates", "select TaskCode from Task order by 1"),
                              keys("template rows", "select TaskCode from TaskList order by 1")}),
                 rows);
    }

    // The change list's name: a base the program has open is refused and the dialog comes
    // again (cancelled here); any other name takes the list once the merge is committed, and a
    // name that cannot take the list rolls the merge back and says why.
    void listNames_data()
    {
        QTest::addColumn<QString>("name");    // what the name is
        QTest::addColumn<QString>("outcome"); // "refused", "written", or the reason it was not
        const QString refused = QStringLiteral("refused");
        const QString written = QStringLiteral("written");
        QTest::newRow("the connected base") << "base" << refused;
        QTest::newRow("the package") << "package" << refused;
        QTest::newRow("a link to the connected base") << "link to base" << refused;
        QTest::newRow("a link to the package") << "link to package" << refused;
        QTest::newRow("another open base") << "staff base" << refused;
        // Named by the program as its base, though not connected: refused all the same.
        QTest::newRow("the staff base, not connected") << "named staff base"
                                                       << "named";
        QTest::newRow("a .txt link to the protocol base, not connected") << "named protocol base, through a link"
                                                                         << "named";
        QTest::newRow("a plain new file") << "new" << written;
        QTest::newRow("an existing text file") << "existing" << written;
        // The dialog adds ".txt" to a name without one: /dev/full is reached through a link.
        QTest::newRow("/dev/full") << "/dev/full"
                                   << "Не является обычным файлом";
        QTest::newRow("a FIFO") << "fifo"
                                << "Не является обычным файлом";
        QTest::newRow("a read-only folder") << "read-only"
                                            << "*";
        QTest::newRow("a folder takes the name during the merge") << "folder"
                                                                  << "это папка, а не файл";
    }

    void listNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, outcome);
        const QString refused = QStringLiteral("refused");
        const QString written = QStringLiteral("written");
        auto receiving = base(2, Receiving);
        auto package = base(2, Package);
        testsupport::TempBase staff(DbKind::Person, 2);
        testsupport::TempBase protocols(DbKind::Prot, 2);
        QTemporaryDir dir;
        QString list = dir.filePath(QStringLiteral("list.txt"));
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (name == QLatin1String("base") || name == QLatin1String("package")) {
            list = name == QLatin1String("base") ? receiving->path() : package->path();
        } else if (name.startsWith(QLatin1String("link to "))) {
            QVERIFY(QFile::link(name.endsWith(QLatin1String("base")) ? receiving->path() : package->path(), list));
        } else if (name == QLatin1String("staff base")) {
            list = staff.path();
            dm->DB_Person->setConnectionString(list);
            QVERIFY(fmMain->ConnectDB(DbKind::Person));
        } else if (name == QLatin1String("named staff base")) {
            list = staff.path();
            dm->DB_Person->setConnectionString(list);
        } else if (name == QLatin1String("named protocol base, through a link")) {
            QVERIFY(QFile::link(protocols.path(), list));
            dm->DB_Prot->setConnectionString(protocols.path());
        } else if (name == QLatin1String("existing")) {
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("older text\n");
        } else if (name == QLatin1String("/dev/full")) {
            QVERIFY(QFile::link(name, list));
        } else if (name == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
        } else if (name == QLatin1String("read-only")) {
            readOnly = std::make_unique<ReadOnlyFolder>(dir.path());
            if (!readOnly->ok())
                QSKIP("no way to make a folder read-only here");
        }
        const auto blocker = connect(fmMain->accept, &UpdateAccept::progressStep, this, [&] {
            if (name == QLatin1String("folder"))
                QDir().mkpath(list);
        });
        const QStringList tables =
            rowsOf(receiving->path(), "select TemaCode, TemaLevel, TemaName from Tema order by 2, 1");

        dm->DB_BTZ->setConnectionString(receiving->path());
        DialogDriver driver;
        driver.pressNext(QMessageBox::Yes);
        answerSaveDialog(driver, package->path());
        answerSaveDialog(driver, list);
        const bool named = outcome == QLatin1String("named");
        if (outcome == refused || named)
            answerSaveDialog(driver, QString()); // offered again: cancelled
        action("nnAcceptUpdateBTZ")->trigger();
        disconnect(blocker);
        readOnly.reset();
        QStringList boxes;
        int dialogs = 0;
        for (const auto &d : driver.seen()) {
            if (d.className == QLatin1String("QFileDialog"))
                ++dialogs;
            else
                boxes << d.caption + QLatin1Char('|') + d.text;
        }
        boxes.removeFirst(); // the warning
        fmMain->accept->Imp_DB->disconnect();
        dm->DB_Person->disconnect();

        const QStringList merged = {"1|1|Тема новая", "3|1|Новая", "5|2|Своя"};
        if (outcome == refused || named) {
            QCOMPARE(dialogs, 3);
            QCOMPARE(boxes, QStringList{"Внимание|Файл " + list
                                        + (named ? " является базой данных комплекса.\nВыберите другой файл."
                                                 : " является подключенной базой данных.\nВыберите другой файл.")});
            QVERIFY(!fmViewMessage);
            dm->DB_BTZ->disconnect();
            QCOMPARE(QFileInfo(list).isSymLink(), name.contains(QLatin1String("link")));
            QCOMPARE(rowsOf(receiving->path(), "select TemaCode, TemaLevel, TemaName from Tema order by 2, 1"), tables);
        } else if (outcome == written) {
            QCOMPARE(dialogs, 2);
            QCOMPARE(boxes, QStringList{"Внимание|Обновление БД выполнено успешно."});
            QVERIFY(QFileInfo(list).isFile() && !QFileInfo(list).isSymLink());
            QVERIFY(readFile(list).startsWith("Список изменений в базе тестовых заданий\n"));
            QVERIFY(readFile(list).contains("Удалена тема Код/ур.: 2/1 - Старая\n"));
        } else {
            QCOMPARE(dialogs, 2);
            QCOMPARE(boxes.size(), 2);
            QCOMPARE(boxes.first(), QStringLiteral("Ошибка|Ошибка при попытке обновления БД."));
            // Under the caption of a failed file, the reason in Russian whatever the locale.
            const QString head = "Ошибка файла|Не удалось записать список изменений в файл " + list + ": ";
            QVERIFY2(boxes.last().startsWith(head) && boxes.last().endsWith(QLatin1Char('.')),
                     qPrintable(boxes.last()));
            const QString reason = boxes.last().mid(head.size()).chopped(1);
            QVERIFY(!reason.isEmpty());
            QVERIFY2(!reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(reason));
            if (outcome != QLatin1String("*"))
                QCOMPARE(reason, outcome);
            QVERIFY(!QFileInfo(list).isFile());
            QVERIFY(!fmViewMessage);
            dm->DB_BTZ->disconnect();
            QCOMPARE(rowsOf(receiving->path(), "select TemaCode, TemaLevel, TemaName from Tema order by 2, 1"), tables);
            QCOMPARE(rowsOf(receiving->path(), "select count(*) from Quest"), QStringList{"5"});
        }
        if (name == QLatin1String("/dev/full")) {
            struct stat st;
            QVERIFY(::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode));
        }
        // Nothing of the list's writing is left beside its name.
        for (const QString &f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QVERIFY2(f == QLatin1String("list.txt"), qPrintable(f));
        if (outcome == written) {
            dm->DB_BTZ->disconnect();
            QCOMPARE(rowsOf(receiving->path(), "select TemaCode, TemaLevel, TemaName from Tema order by 2, 1"), merged);
        }
        // The package and the program's other bases are bases still.
        QCOMPARE(rowsOf(package->path(), "select count(*) from Quest"), QStringList{"6"});
        QCOMPARE(rowsOf(staff.path(), "select Content from Sys where Param = 'DBType'"), QStringList{"Person"});
        QCOMPARE(rowsOf(protocols.path(), "select Content from Sys where Param = 'DBType'"), QStringList{"Prot"});
        // The base opens as the program's test-task base.
        DialogDriver quiet;
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        QCOMPARE(quiet.count(), 0);
        dm->DB_BTZ->disconnect();
    }

    // An accept killed with its change list written and the merge not committed: the base is as
    // it was, no list stands at the chosen name, and the list waits under a visible name that the
    // next start gives, saying the accept was cut short.
    void killedBeforeCommit()
    {
        auto receiving = base(2, Receiving);
        auto package = base(2, Package);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        const QString themes = QStringLiteral("select TemaCode, TemaLevel, TemaName from Tema order by 2, 1");
        const QStringList before = rowsOf(receiving->path(), themes);

        QCoreApplication::processEvents();
        QProcess child;
        QVERIFY(startChild(child, receiving->path(), package->path(), list, false));
        const QStringList waiting = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(waiting.size(), 1);
        QVERIFY2(isKeptName(waiting.first()), qPrintable(waiting.first()));
        const QString kept = dir.filePath(waiting.first());
        QVERIFY(readFile(kept).contains("Удалена тема Код/ур.: 2/1 - Старая\n"));
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QVERIFY(!QFileInfo::exists(list));
        QCOMPARE(rowsOf(receiving->path(), themes), before);
        QCOMPARE(rowsOf(receiving->path(), "select count(*) from Quest"), QStringList{"5"});
        app::removeDeadTemporaries(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), waiting);
        QCOMPARE(restart(), QStringList{"Внимание|Прием обновления БД был прерван при подтверждении изменений базы. "
                                        "Список изменений остался в файле "
                                        + kept + " и не переименован в " + list
                                        + ".\nЕсли обновление не было принято, список не соответствует базе."});
        QCOMPARE(restart(), QStringList());
    }

    // The merge is committed and the list cannot take its name (a folder took it meanwhile, the
    // rename is refused, the program is killed before it): the whole list stays under the
    // visible name the box or the next start gives, and no later job into that folder nor a
    // restart takes it away.
    void listKeptAfterCommit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a folder takes the name") << "folder";
        QTest::newRow("the rename refused (EPERM)") << "eperm";
        QTest::newRow("killed before the rename") << "kill";
    }

    void listKeptAfterCommit()
    {
        QFETCH(QString, how);
        auto receiving = base(2, Receiving);
        auto package = base(2, Package);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        const auto unhook = qScopeGuard([] {
            UpdateAccept::setBeforeCommitForTest({});
            app::failRenamesOntoForTest(QString(), 0);
        });
        QStringList seen;
        if (how == QLatin1String("kill")) {
            // This program's own start has looked for kept lists before the child is killed.
            QCoreApplication::processEvents();
            QProcess child;
            QVERIFY(startChild(child, receiving->path(), package->path(), list, true));
            child.kill();
            QVERIFY(child.waitForFinished());
        } else {
            if (how == QLatin1String("folder"))
                UpdateAccept::setBeforeCommitForTest([&] { QDir().mkpath(list + QStringLiteral("/inside")); });
            else
                app::failRenamesOntoForTest(list, EPERM);
            seen = accept(receiving->path(), package->path(), list);
            fmMain->accept->Imp_DB->disconnect();
        }
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(left.size(), 1);
        QVERIFY2(isKeptName(left.first()), qPrintable(left.first()));
        const QString kept = dir.filePath(left.first());
        const QByteArray whole = readFile(kept);
        QVERIFY(whole.startsWith("Список изменений в базе тестовых заданий\n"));
        QVERIFY(whole.contains("Удалена тема Код/ур.: 2/1 - Старая\n"));
        if (how != QLatin1String("kill")) {
            QCOMPARE(seen.size(), 2);
            const QString reason = how == QLatin1String("eperm") ? "операция не разрешена" : "это папка, а не файл";
            QCOMPARE(seen.last(), "Внимание|Обновление БД выполнено, но список изменений остался в файле " + kept
                                      + " и не переименован в " + list + ":\n" + reason + ".");
        }
        dm->DB_BTZ->disconnect();
        QCOMPARE(rowsOf(receiving->path(), "select TemaCode, TemaLevel, TemaName from Tema order by 2, 1"),
                 (QStringList{"1|1|Тема новая", "3|1|Новая", "5|2|Своя"}));

        // A whole copy, a new base and a package into the same folder.
        dm->DB_BTZ->setConnectionString(receiving->path());
        for (const char *item : {"nnCopyDBBTZ", "nnNewDBBTZ", "nnPrepareUpdateBTZ"}) {
            DialogDriver driver;
            answerSaveDialog(driver, dir.filePath(QString::fromLatin1(item) + QStringLiteral(".fdb")));
            action(QString::fromLatin1(item))->trigger();
            QVERIFY2(QFileInfo::exists(dir.filePath(QString::fromLatin1(item) + QStringLiteral(".fdb"))), item);
        }
        dm->DB_BTZ->disconnect();
        const QStringList restarted = restart();
        if (how == QLatin1String("kill"))
            QCOMPARE(restarted, QStringList{"Внимание|Обновление БД было выполнено, но программа завершилась до "
                                            "переименования списка изменений: он остался в файле "
                                            + kept + " и не переименован в " + list + "."});
        else
            QCOMPARE(restarted, QStringList());
        QCOMPARE(readFile(kept), whole);
        left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QVERIFY2(left.size() == 4, qPrintable(left.join(QLatin1Char(' '))));
        QVERIFY(left.contains(QFileInfo(kept).fileName()));
    }

private:
    // The visible name a waiting list takes beside list.txt: "list-<date>-<time>[-n].txt".
    static bool isKeptName(const QString &name)
    {
        static const QRegularExpression form(
            QStringLiteral("\\Alist-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}(-[0-9]+)?\\.txt\\z"));
        return form.match(name).hasMatch();
    }

    // Starts accept_child with this test's data folder and waits until it stops before or after
    // the commit.
    static bool startChild(QProcess &child, const QString &receiving, const QString &package, const QString &list,
                           bool afterCommit)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELT_CHILD_DATA_HOME"), qEnvironmentVariable("XDG_DATA_HOME"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{receiving, package, list};
        if (afterCommit)
            args << QStringLiteral("after");
        child.start(QStringLiteral(ACCEPT_CHILD_EXE), args);
        if (!child.waitForStarted())
            return false;
        QByteArray out;
        while (!out.contains("ready\n") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        return out.contains("ready\n");
    }

    // The program closed and started again; the boxes its start showed, as caption|text.
    QStringList restart()
    {
        m_fx.destroy();
        DialogDriver driver;
        m_fx.create();
        QCoreApplication::processEvents();
        QStringList out;
        for (const auto &d : driver.seen())
            out << d.caption + QLatin1Char('|') + d.text;
        return out;
    }
};

QTEST_MAIN(TestUpdateMerges)
#include "tst_update_merges.moc"
