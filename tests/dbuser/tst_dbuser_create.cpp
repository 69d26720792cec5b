// The database user command against the private server: the account added or its password set
// again, the right to create databases granted, the grant's fallback on a chosen file, and the
// refusals that leave the server and the window as they were.
#include "DbUserFixture.h"
#include "fb/Services.h"

#include <QSignalSpy>

#include <unistd.h>

using testsupport::DialogDriver;
using testsupport::FbServer;
using namespace dbusertest;

namespace {

// Expected texts are compared whole, so spelling counts: this one has VELT in Latin letters, the
// next three ВЕЛТ in Cyrillic. The name is fixed text and stays the same whatever account
// VELT_DB_USER names.
const QString Created = QStringLiteral("Создан пользователь VELT.");
const QString Granted = QStringLiteral("Права пользователю ВЕЛТ успешно выданы.");
const QString NotGranted = QStringLiteral("Права пользователю ВЕЛТ добавить не удалось.\nПридется повторить");
const QString OpenTitle = QStringLiteral("Выберите любую базу данных для настройки прав пользователя ВЕЛТ");
// An error is shown under one of the programs' own captions, never the title.
const QStringList ErrorCaptions = {QStringLiteral("Внимание!"), QStringLiteral("Ошибка"),
                                   QStringLiteral("Ошибка сервера"), QStringLiteral("Ошибка клиента базы данных")};

} // namespace

// One server and two databases serve all rows, while the windows are made anew for each row.
// Accounts stay on the server after a row, so each row that reaches it needs a user name of its
// own.
class TestDbUserCreate : public QObject {
    Q_OBJECT

private:
    AdminFixture m_fx;
    FbServer m_server;
    QTemporaryDir m_dir;
    // Both names are bare file names: inDbDir() turns them into a path, and the server's
    // connectionString() into a connection string.
    QString m_btzFile;
    QString m_otherFile;

    QString pid() const { return QString::number(::getpid()); }
    QString serverName() const { return QStringLiteral("127.0.0.1/%1").arg(m_server.port()); }
    QString inDbDir(const QString &file) const { return QDir(m_server.databaseDir()).filePath(file); }

    // Only fills in the SYSDBA login. It returns the same object, so a caller can chain attach()
    // to it.
    fb::Services &admin(fb::Services &svc) const
    {
        svc.setServerName(serverName());
        svc.setUser(QStringLiteral("SYSDBA"));
        svc.setPassword(m_server.sysdbaPassword());
        return svc;
    }
    // Asks the server itself over a separate service connection, so the answer does not depend on
    // what the window reported.
    bool userExists(const QString &name) const
    {
        fb::Services svc;
        admin(svc).attach();
        return svc.displayUser(name).has_value();
    }
    // Answers the prompt: OK with the prefilled password, OK with typed, or Отмена.
    void answerPrompt(DialogDriver &driver, bool cancel, const QString &typed = QString())
    {
        // The answer is queued before the command starts, because the tests read the outcome
        // straight after run() returns. cancel and typed are captured by value, as the handler
        // runs after this method has returned.
        driver.handleNext([cancel, typed](QWidget *w) {
            auto *pass = qobject_cast<TfmPass *>(w);
            // A window other than the password prompt is closed, so that the command is not left
            // waiting for an answer.
            if (!pass) {
                w->close();
                return;
            }
            // Empty means "keep the prefilled value", so an empty password cannot be typed through
            // this helper.
            if (!typed.isEmpty())
                pass->edPass->setText(typed);
            (cancel ? pass->bCancel : pass->bOk)->click();
        });
    }
    // The base and the ini file have to be in place before the action is triggered, since the
    // command works with the settings it finds at that moment.
    void run(const QString &btzName)
    {
        dm->DB_BTZ->setConnectionString(btzName);
        pointIniAt(m_dir.path(), serverName());
        fmMain->nSetVELT->trigger();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        VELT_REQUIRE_FBSERVER(m_server);
        QVERIFY(m_dir.isValid());
        // The process number keeps the files of parallel runs apart: process 4711 gets
        // dbuser_btz_4711.fdb.
        m_btzFile = QStringLiteral("dbuser_btz_%1.fdb").arg(pid());
        m_otherFile = QStringLiteral("dbuser_other_%1.fdb").arg(pid());
        // Just the files are needed here, so each new connection is closed at once.
        m_server.createDatabase(m_btzFile)->disconnect();
        m_server.createDatabase(m_otherFile)->disconnect();
        // Confirming the prompt unchanged logs in with the setting's value.
        writeAccountFile("[Account]\nDefaultSysdbaPassword=" + m_server.sysdbaPassword().toUtf8() + "\n");
    }
    void cleanupTestCase()
    {
        // This also runs when initTestCase() stopped early. Without a server there is no database
        // folder to clean.
        if (m_server.available()) {
            QFile::remove(inDbDir(m_btzFile));
            QFile::remove(inDbDir(m_otherFile));
        }
    }
    void init() { m_fx.create(); }
    void cleanup()
    {
        m_fx.destroy();
        // Variables outlive the window, and defaultPassword() depends on VELT_DB_PASSWORD being
        // unset, so both are cleared after each row.
        qunsetenv("VELT_DB_USER");
        qunsetenv("VELT_DB_PASSWORD");
    }

    void createUser_data()
    {
        QTest::addColumn<QString>("user");     // DbUserName
        QTest::addColumn<QString>("existing"); // made on the server first with "old-pw"
        QTest::addColumn<QString>("typed");    // typed into the prompt; empty: the prefilled value
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("plainPath");    // DB_BTZ named by its path, not host:path
        QTest::addColumn<QStringList>("texts"); // the message boxes, in order; "*" the default error box
        QTest::addColumn<bool>("done");         // the account works and may create databases

        const QString p = pid();
        // A plain path carries no host, so the server name has to come from the ini file written
        // by run().
        QTest::newRow("new user, base named by its path")
            << "VNEW" + p << QString() << QString() << false << true << QStringList{Created, Granted} << true;
        // Firebird folds unquoted names to upper case, so "vold4711" means the existing account
        // VOLD4711. Its password is replaced, and the same "created" message is expected as for a
        // new account.
        QTest::newRow("existing user named in lower case")
            << "vold" + p << "VOLD" + p << QString() << false << false << QStringList{Created, Granted} << true;
        QTest::newRow("wrong SYSDBA password")
            << "VWRONG" + p << QString() << "not-the-password" << false << false << QStringList{"*"} << false;
        // Cancelling the prompt ends the command silently: no message box, no account, and the
        // program stays open.
        QTest::newRow("cancelled") << "VCANCEL" + p << QString() << QString() << true << false << QStringList()
                                   << false;
        // An invalid name is refused with a message that quotes it. The next row does the same for
        // a leading digit.
        QTest::newRow("quote in the name") << "VE\"LT" << QString() << QString() << false << false
                                           << QStringList{"Недопустимое имя пользователя базы данных: VE\"LT"} << false;
        QTest::newRow("name starting with a digit")
            << "1ABC" << QString() << QString() << false << false
            << QStringList{"Недопустимое имя пользователя базы данных: 1ABC"} << false;
    }

    void createUser()
    {
        QFETCH(QString, user);
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(bool, plainPath);
        QFETCH(QStringList, texts);
        QFETCH(bool, done);

        // Built from the upper-case name, so "vold4711" gives "pw-VOLD4711", which differs from
        // the "old-pw" the account starts with.
        const QString password = QStringLiteral("pw-%1").arg(user.toUpper());
        if (!existing.isEmpty()) {
            fb::Services svc;
            admin(svc).attach();
            svc.addUser(existing, QStringLiteral("old-pw"));
            svc.detach();
            // The account must lack the right beforehand. Otherwise the check after the command
            // would pass without any grant.
            QVERIFY(!canCreateDatabase(m_server, existing, QStringLiteral("old-pw")));
        }
        qputenv("VELT_DB_USER", user.toUtf8());
        qputenv("VELT_DB_PASSWORD", password.toUtf8());

        // The spy has to exist before the command runs, or the signal would be missed. It is made
        // per row because init() creates a new main window each time.
        QSignalSpy closed(fmMain.data(), &TfmMain::closed);
        DialogDriver driver;
        answerPrompt(driver, cancel, typed);
        run(plainPath ? inDbDir(m_btzFile) : m_server.connectionString(m_btzFile));

        // The password prompt is not among these boxes: the cancelled row answers it and still
        // expects an empty list.
        const QList<testsupport::SeenDialog> seen = boxes(driver);
        // Comparing the sizes first stops the test before the loop could index past the end of the
        // shorter list.
        QCOMPARE(seen.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            if (texts.at(i) == QLatin1String("*")) {
                // The server's wording is left open here; caption and icon show that it is an
                // error. The typed password must not appear in it. A "*" row needs a typed value,
                // because contains() is true for an empty string.
                QVERIFY2(ErrorCaptions.contains(seen.at(i).caption), qPrintable(seen.at(i).caption));
                QCOMPARE(seen.at(i).icon, QMessageBox::Critical);
                QVERIFY(!seen.at(i).text.contains(typed));
            } else {
                QCOMPARE(seen.at(i).text, texts.at(i));
                // The two success messages share one caption; another exact text in the table is a
                // refusal and carries the error caption.
                QCOMPARE(seen.at(i).caption, texts.at(i) == Created || texts.at(i) == Granted
                                                 ? QStringLiteral("Внимание")
                                                 : QStringLiteral("Ошибка"));
            }
        }
        // The prompt is gone with the command; the program ends only after the server's part.
        QVERIFY(!fmPass);
        // The main window reports closing once after success and not at all after a refusal or a
        // cancel.
        QCOMPARE(closed.count(), done ? 1 : 0);

        if (done) {
            // Success is proved by using the account: it logs in with the new password and creates
            // a database. For an existing user the old password must also have stopped working.
            QVERIFY(logsIn(m_server, m_btzFile, user, password));
            QVERIFY(canCreateDatabase(m_server, user, password));
            if (!existing.isEmpty())
                QVERIFY(!logsIn(m_server, m_btzFile, existing, QStringLiteral("old-pw")));
        } else if (texts.isEmpty() || texts.first() == QLatin1String("*")) {
            // Covers the cancelled and wrong-password rows. Rows with an invalid name have their
            // message as the first text and skip the lookup.
            QVERIFY(!userExists(user));
        }
    }

    // The main base is missing in these rows, so the user is asked for another file. The chosen
    // column holds a tag that the test turns into a path: "other" is the second database, "junk" a
    // file written on the spot.
    void grantFallback_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("chosen"); // empty: the dialog cancelled
        QTest::addColumn<QStringList>("texts");
        const QString p = pid();
        // The account is created before the file is asked for, so cancelling leaves it in place
        // and adds no second message.
        QTest::newRow("cancelled") << "VFBA" + p << QString() << QStringList{Created};
        QTest::newRow("existing base chosen") << "VFBB" + p << "other" << QStringList{Created, Granted};
        QTest::newRow("chosen file is no base") << "VFBC" + p << "junk" << QStringList{Created, NotGranted};
    }

    void grantFallback()
    {
        QFETCH(QString, user);
        QFETCH(QString, chosen);
        QFETCH(QStringList, texts);

        const QString password = QStringLiteral("fallback-pw");
        qputenv("VELT_DB_USER", user.toUtf8());
        qputenv("VELT_DB_PASSWORD", password.toUtf8());
        // Stays empty for the cancelled row, and the file dialog handler takes that as the order
        // to reject.
        QString file;
        if (chosen == QLatin1String("other")) {
            file = inDbDir(m_otherFile);
        } else if (chosen == QLatin1String("junk")) {
            file = inDbDir(QStringLiteral("junk_%1.fdb").arg(pid()));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        // Runs on each way out, a failed check included, so the junk file does not stay in the
        // server's folder. It captures by reference and is declared after file and chosen, hence
        // destroyed before them.
        const auto removeJunk = qScopeGuard([&] {
            if (chosen == QLatin1String("junk"))
                QFile::remove(file);
        });

        QSignalSpy closed(fmMain.data(), &TfmMain::closed);
        DialogDriver driver;
        // Answers are queued in the order the windows appear: the password prompt, the "created"
        // message, then the file dialog.
        answerPrompt(driver, false);
        driver.pressNext(QMessageBox::Ok);
        QString title, folder;
        driver.handleNext([&](QWidget *w) {
            auto *fd = qobject_cast<QFileDialog *>(w);
            if (!fd) {
                w->close();
                return;
            }
            // Title and folder are recorded before the dialog is answered, so they can be checked
            // for the cancelled row too.
            title = fd->windowTitle();
            folder = fd->directory().absolutePath();
            if (file.isEmpty()) {
                fd->reject();
                return;
            }
            // As the user does it: into the folder, the name typed, the open button pressed.
            fd->setDirectory(QFileInfo(file).absolutePath());
            // These are the object names inside Qt's own file dialog; a native dialog has no such
            // children. If one is missing, the dialog is rejected and the rows that expect a grant
            // message fail on the count.
            auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *box = fd->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            if (!name || !box) {
                fd->reject();
                return;
            }
            name->setText(QFileInfo(file).fileName());
            box->button(QDialogButtonBox::Open)->click();
        });
        // The test-task base names a file that does not exist.
        run(m_server.connectionString(QStringLiteral("missing_%1.fdb").arg(pid())));

        QCOMPARE(title, OpenTitle);
        // Canonical paths resolve symbolic links, so two spellings of the same folder compare
        // equal.
        QCOMPARE(QDir(folder).canonicalPath(), QDir(m_server.databaseDir()).canonicalPath());
        const QList<testsupport::SeenDialog> seen = boxes(driver);
        QCOMPARE(seen.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(seen.at(i).text, texts.at(i));
        if (texts.last() == NotGranted)
            QCOMPARE(seen.last().caption, QStringLiteral("Ошибка"));
        // The right must exist exactly when the last message says so: after a cancel or a junk
        // file the account is there without it.
        QCOMPARE(canCreateDatabase(m_server, user, password), texts.last() == Granted);
        // Closing depends on the account, not on the grant, so one signal is expected in all three
        // rows.
        QCOMPARE(closed.count(), 1);
    }

    // The public default password never reaches a server unasked: the command says so, names the
    // ignored account file when there is one, and stops on "Нет".
    void defaultPassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("refusedFile"); // the account file is readable by others
        const QString p = pid();
        // "no" is the question's default: Enter answers it.
        QTest::newRow("Enter") << "VDEFN" + p << false << false;
        QTest::newRow("yes") << "VDEFY" + p << true << false;
        QTest::newRow("no, with a refused account file") << "VDEFR" + p << false << true;
    }

    void defaultPassword()
    {
        QFETCH(QString, user);
        QFETCH(bool, yes);
        QFETCH(bool, refusedFile);
        // Only the name is set. With no password in the environment or in an accepted file, the
        // command falls back to the default one.
        qputenv("VELT_DB_USER", user.toUtf8());
        const QByteArray own = "[Account]\nDefaultSysdbaPassword=" + m_server.sysdbaPassword().toUtf8() + "\n";
        // The file is shared by all tests of the class, so its usual content is put back even when
        // a check fails.
        const auto restore = qScopeGuard([&] { writeAccountFile(own); });
        // The refused file holds a password of its own. The question about the default one must
        // appear all the same, which shows that the file was not used.
        if (refusedFile)
            writeAccountFile(own + "DbPassword=Velt3013\n", 0644);

        QSignalSpy closed(fmMain.data(), &TfmMain::closed);
        DialogDriver driver;
        // A refused file does not give the prompt its value either.
        answerPrompt(driver, false, refusedFile ? m_server.sysdbaPassword() : QString());
        // Remains false in the "yes" row, where the default button is not examined; hence the
        // comparison with !yes after the run.
        bool noByDefault = false;
        if (yes)
            driver.pressNext(QMessageBox::Yes);
        else
            driver.handleNext([&](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                // A failed check here leaves just the handler, not the test. noByDefault then
                // stays false, and the comparison after run() fails as well.
                QVERIFY(box);
                noByDefault = box->defaultButton() == box->button(QMessageBox::No);
                QTest::keyClick(box, Qt::Key_Return);
            });
        run(m_server.connectionString(m_btzFile));
        QCOMPARE(noByDefault, !yes);

        const QList<testsupport::SeenDialog> seen = boxes(driver);
        QVERIFY(!seen.isEmpty());
        const testsupport::SeenDialog &question = seen.first();
        QCOMPARE(question.caption, QStringLiteral("Внимание!"));
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.buttons, (QStringList{"Yes", "No"}));
        // The text is checked in pieces, start, end and content, because the note on the refused
        // file appears in one row only.
        QVERIFY2(question.text.startsWith(QStringLiteral("Пользователю VELT на сервере %1 будет установлен "
                                                         "общеизвестный пароль по умолчанию")
                                              .arg(serverName())),
                 qPrintable(question.text));
        QVERIFY(question.text.endsWith(QStringLiteral("\nУстановить пароль по умолчанию?")));
        // The question announces a default password without showing it.
        QVERIFY(!question.text.contains(DbAccount::defaultPassword()));
        QCOMPARE(question.text.contains(QStringLiteral("Файл учётной записи БД %1 не используется: доступ к нему есть "
                                                       "не только у владельца (права 644, нужны 600).")
                                            .arg(DbAccount::settingsFilePath())),
                 refusedFile);
        QVERIFY(!fmPass);
        // A "no" must leave nothing behind: one box seen, the window still open, no account on the
        // server.
        if (!yes) {
            QCOMPARE(seen.size(), 1);
            QCOMPARE(closed.count(), 0);
            QVERIFY(!userExists(user));
            return;
        }
        // The question is itself a message box, so it counts as the first of three.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(1).text, Created);
        QCOMPARE(seen.at(2).text, Granted);
        QCOMPARE(closed.count(), 1);
        QVERIFY(logsIn(m_server, m_btzFile, user, DbAccount::defaultPassword()));
    }
};

// The test drives real widgets, which need the QApplication this macro creates.
QTEST_MAIN(TestDbUserCreate)
#include "tst_dbuser_create.moc"
