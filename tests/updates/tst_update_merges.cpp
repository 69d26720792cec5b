// Update accepts beyond the main merge, on real bases: failures in mid-merge, each kind of
// removal in the change list, and the list failing to take its name after the commit.
#include "UpdateSuite.h"

using namespace updatetest;

class TestUpdateMerges : public UpdateSuite {
    Q_OBJECT

private slots:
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

};

QTEST_MAIN(TestUpdateMerges)
#include "tst_update_merges.moc"
