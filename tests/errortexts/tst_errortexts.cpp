// Engine errors a user can meet, raised against real bases, as the default error box shows them.
#include "DialogDriver.h"
#include "TempBase.h"

#include "app/Application.h"
#include "common/frame/BaseNames.h"
#include "fb/Errors.h"
#include "fb/ObjectNames.h"
#include "fb/Query.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace testsupport;

namespace {

// Nothing is committed here: a case whose rows must be visible to another connection, or whose new
// table must be usable, commits by itself. An engine error leaves as an exception and ends the
// case.
void run(BaseConnection &c, const QString &sql)
{
    fb::Query q(&c.tr, sql);
    q.execute();
}

} // namespace

class TestErrorTexts : public QObject {
    Q_OBJECT

    std::unique_ptr<TempBase> m_btz;
    // A second base, since the tables Firm and Person and the trigger between them are not part of
    // the first.
    std::unique_ptr<TempBase> m_person;
    // Holds the files of the cases that need a broken or absent base. QTemporaryDir removes the
    // folder together with the test object.
    QTemporaryDir m_dir;

    // Raises the error of one row against the bases; the exception it ends with.
    std::exception_ptr raise(const QString &kind)
    {
        try {
            if (kind == QLatin1String("duplicate")) {
                auto c = m_btz->connect();
                run(*c, QStringLiteral("insert into Tema values (1, 1, 'Тема')"));
                // The name differs but the key (1, 1) is the same, so it is the key that refuses
                // the row.
                run(*c, QStringLiteral("insert into Tema values (1, 1, 'Другая')"));
            } else if (kind == QLatin1String("missing parent")) {
                auto c = m_btz->connect();
                run(*c, QStringLiteral("insert into TemaDoc values (5, 1, 5, 1)"));
            } else if (kind == QLatin1String("still named")) {
                // The schema's own keys all cascade; a key that does not shows what a refused delete says.
                auto c = m_btz->connect();
                run(*c, QStringLiteral("create table Extra (TemaCode integer, TemaLevel integer, constraint "
                                       "FK_Extra_Tema foreign key (TemaCode, TemaLevel) references Tema)"));
                // Firebird lets a new table be used only once the transaction that created it is
                // committed; without this the insert into Extra would fail with another error.
                c->tr.commit();
                run(*c, QStringLiteral("insert into Tema values (2, 1, 'Тема')"));
                run(*c, QStringLiteral("insert into Extra values (2, 1)"));
                run(*c, QStringLiteral("delete from Tema where TemaCode = 2"));
            } else if (kind == QLatin1String("trigger")) {
                auto c = m_person->connect();
                run(*c, QStringLiteral("insert into Firm values (1, 'Цех')"));
                run(*c, QStringLiteral("insert into Person values (1, 'Иванов', 1, null)"));
                // The employee inserted above still refers to firm 1, so the trigger stops the
                // delete with its own message.
                run(*c, QStringLiteral("delete from Firm"));
            } else if (kind == QLatin1String("conflict")) {
                auto a = m_btz->connect();
                run(*a,
                    QStringLiteral("update or insert into Tema values (3, 1, 'Тема') matching (TemaCode, TemaLevel)"));
                // The second connection can see row 3 only after this commit; otherwise its update
                // would find no row and raise nothing.
                a->tr.commit();
                auto b = m_btz->connect();
                // Left uncommitted on purpose, so that the next update meets a row held by another
                // transaction. Both run in this one thread: an update that waited for the first to
                // finish would never return.
                run(*a, QStringLiteral("update Tema set TemaName = 'а' where TemaCode = 3"));
                run(*b, QStringLiteral("update Tema set TemaName = 'б' where TemaCode = 3"));
            } else if (kind == QLatin1String("right")) {
                // Connects under a name without rights to the table, so a plain select is enough
                // to be refused.
                auto c = m_btz->connect(QStringLiteral("NOBODY"));
                run(*c, QStringLiteral("select * from Tema"));
            } else if (kind == QLatin1String("too long")) {
                auto c = m_btz->connect();
                // One character more than the 500 the expected text allows. The letter is Cyrillic
                // and takes two bytes in UTF-8, so the case shows a limit counted in characters.
                run(*c, QStringLiteral("insert into Tema values (4, 1, '%1')").arg(QString(501, QChar(0x44F))));
            } else if (kind == QLatin1String("empty")) {
                auto c = m_btz->connect();
                // TemaLevel is left out and so is null, which is the column the expected message
                // names.
                run(*c, QStringLiteral("insert into Tema (TemaCode) values (5)"));
            } else if (kind == QLatin1String("full disk")) {
                // Every write to /dev/full fails as on a full disk.
                const QString path = m_dir.filePath(QStringLiteral("full.fdb"));
                QFile::link(QStringLiteral("/dev/full"), path);
                fb::Database db;
                db.setConnectionString(path);
                db.create();
            } else if (kind == QLatin1String("no file")) {
                fb::Database db;
                // No case creates this file, so the connection fails on a missing one.
                db.setConnectionString(m_dir.filePath(QStringLiteral("none.fdb")));
                db.connect();
            } else if (kind == QLatin1String("not a base")) {
                const QString path = m_dir.filePath(QStringLiteral("text.fdb"));
                QFile f(path);
                // qFatal ends the program instead of throwing, so a failure to prepare the file
                // cannot be taken for the engine error the case is after.
                if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(8192, 'x')) != 8192)
                    qFatal("cannot write %s", qPrintable(path));
                // Closed before the engine opens the file, so that all 8192 bytes are really in it
                // and not in a buffer.
                f.close();
                fb::Database db;
                db.setConnectionString(path);
                db.connect();
            } else if (kind == QLatin1String("other")) {
                auto c = m_btz->connect();
                // Names no columns, which makes it a syntax error, a kind without a Russian text
                // of its own.
                run(*c, QStringLiteral("select from Tema"));
            }
        } catch (...) {
            // Keeps the exception alive after the connections of the case have been destroyed, so
            // that the caller can rethrow it and catch it by type.
            return std::current_exception();
        }
        // Reached when the engine accepted everything, and also for a kind that matches no branch.
        // Callers must test for it, since rethrowing a null pointer is undefined.
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_btz = std::make_unique<TempBase>(DbKind::BTZ);
        m_person = std::make_unique<TempBase>(DbKind::Person);
        app::setTitle(QStringLiteral("ВЕЛТ - Проверка"));
        // Supplies the Russian table names the expected texts contain, such as «Темы». A table it
        // does not know keeps the engine's name, as EXTRA does.
        fb::ObjectNames::use(baseObjectNames());
    }

    void cleanupTestCase()
    {
        m_btz.reset();
        m_person.reset();
    }

    void shownInRussian_data()
    {
        QTest::addColumn<QString>("kind");
        // Checked before the texts, so that a case failing for some other reason is reported with
        // the engine's message and not as a wrong wording.
        QTest::addColumn<qint64>("code");  // the engine's code the text is chosen by
        QTest::addColumn<QString>("text"); // "%1": this run's folder
        QTest::addColumn<QString>("caption");
        const QString error = QStringLiteral("Ошибка");
        const QString server = QStringLiteral("Ошибка сервера");
        const QString file = QStringLiteral("Ошибка файла");
        QTest::newRow("duplicate key") << "duplicate" << qint64(fb::codes::unique_key)
                                       << "Такая запись уже есть в таблице «Темы»: запись не сохранена." << error;
        QTest::newRow("a row naming one that is gone")
            << "missing parent" << qint64(fb::codes::fk_target_missing)
            << "Запись таблицы «Документы тем» не сохранена: запись таблицы «Темы», на которую она ссылается, "
               "удалена из базы данных (возможно, другим пользователем)."
            << error;
        // The table was created without quotes, so Firebird stores its name in capitals and the
        // text shows «EXTRA».
        QTest::newRow("a row another table still names, table without a name of its own")
            << "still named" << qint64(fb::codes::fk_references)
            << "Запись нельзя удалить: на неё ссылаются записи таблицы «EXTRA»." << error;
        QTest::newRow("a trigger's refusal")
            << "trigger" << qint64(fb::codes::user_exception)
            << "Нельзя удалить предприятие, пока в списке сотрудников есть его работники" << error;
        QTest::newRow("update conflict") << "conflict" << qint64(fb::codes::concurrent_update)
                                         << "Запись изменяется другим пользователем. Повторите попытку позже." << error;
        // The only row with a caption of its own kind, a warning, although the box still has the
        // critical icon.
        QTest::newRow("no right") << "right" << qint64(fb::codes::no_priv)
                                  << "Нет прав доступа к таблице «Темы» (чтение).\nОбратитесь к Администратору БД."
                                  << "Внимание!";
        QTest::newRow("text too long")
            << "too long" << qint64(fb::codes::string_truncation)
            << "Текст длиннее, чем вмещает поле базы данных (не более 500 знаков): запись не сохранена." << error;
        QTest::newRow("required column empty")
            << "empty" << qint64(fb::codes::not_valid)
            << "Не заполнено обязательное поле TEMALEVEL таблицы «Темы»: запись не сохранена." << error;
        // This row and the next share the code io_error yet expect different texts, so the code
        // alone cannot decide the wording. The path shown is the target of the link, not the link
        // itself.
        QTest::newRow("full disk") << "full disk" << qint64(fb::codes::io_error)
                                   << "Не удалось записать файл базы данных «/dev/full»: на диске нет свободного места."
                                   << file;
        QTest::newRow("no such file") << "no file" << qint64(fb::codes::io_error)
                                      << "Не удалось открыть файл базы данных «%1/none.fdb»: файл не найден." << file;
        QTest::newRow("not a base") << "not a base" << qint64(fb::codes::bad_db_format)
                                    << "Файл «%1/text.fdb» не является базой данных." << server;
    }

    void shownInRussian()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, code);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        // Texts without the mark pass through unchanged, where QString::arg would warn about a
        // missing place.
        text.replace(QStringLiteral("%1"), m_dir.path());
        const std::exception_ptr raised = raise(kind);
        QVERIFY2(raised, "the base took it");
        try {
            std::rethrow_exception(raised);
        } catch (const fb::ServerError &e) {
            QVERIFY2(e.hasCode(code), qPrintable(e.message()));
            QCOMPARE(fb::userMessage(e), text);
            QCOMPARE(fb::userCaption(e), caption);
            // The default error box says the same under that caption.
            DialogDriver driver;
            // The driver has to exist by now, as it is what counts the boxes and records their
            // content. Exactly one box may appear for one error.
            app::showError(e);
            QCOMPARE(driver.count(), 1);
            QCOMPARE(driver.last().caption, caption);
            QCOMPARE(driver.last().text, text);
            QCOMPARE(driver.last().icon, QMessageBox::Critical);
        } catch (const std::exception &e) {
            // An exception of another type means that the case failed outside the server's own
            // errors; its text goes into the failure report.
            QFAIL(qPrintable(fb::userMessage(e)));
        }
    }

    // An error no Russian text covers: a Russian line with its code, then the engine's own words.
    void otherErrorsKeepTheEngineText()
    {
        const std::exception_ptr raised = raise(QStringLiteral("other"));
        QVERIFY(raised);
        try {
            std::rethrow_exception(raised);
        } catch (const fb::ServerError &e) {
            // The text is built from the exception itself, so the test fixes the Russian line and
            // the order of the parts but not the engine's wording, which belongs to the server.
            QCOMPARE(fb::userMessage(e),
                     QStringLiteral("Сервер базы данных сообщил об ошибке (код %1):\n").arg(e.errorCode())
                         + e.message());
            QCOMPARE(fb::userCaption(e), QStringLiteral("Ошибка сервера"));
        } catch (const std::exception &e) {
            QFAIL(qPrintable(fb::userMessage(e)));
        }
    }
};

// Message boxes need a running application object, so this main is used and not the one without an
// application.
QTEST_MAIN(TestErrorTexts)
#include "tst_errortexts.moc"
