// The two password forms, and the SYSDBA password command on a private server of its own (the
// shared test server keeps its password).
#include "DbUserFixture.h"

#include <QLabel>
#include <QProcess>
#include <QTextEdit>

using testsupport::DialogDriver;
using testsupport::FbServer;
using namespace dbusertest;

namespace {

// Checks the two password forms on their own, then runs the SYSDBA password command from the main
// form against a server started just for this class. A shell script starts and stops that server,
// and the tests reach it through an FbServer built on the same temporary directory. The password
// rows share one server and run in order: each relies on the password the previous rows left
// behind, and the last one stops the server. Outside the forms, the result is confirmed by logging
// in to a small database made during setup.
bool runServerScript(const QString &command, const QString &dir, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
            {testsupport::sourceDir() + QStringLiteral("/tests/support/fbserver.sh"), command, dir});
    // A timeout after 90 seconds, a crash and a nonzero exit code all count as failure. The output
    // is handed over in each case, with error messages mixed in because the channels are merged.
    const bool ok = p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

} // namespace

// Between rows the class carries two facts about the server: the password that currently works and
// whether the server still has to be stopped. The main form and the settings file, by contrast,
// are renewed around each test.
class TestChangeSysdba : public QObject {
    Q_OBJECT

private:
    AdminFixture m_fx;
    QTemporaryDir m_serverDir;
    std::unique_ptr<FbServer> m_server;
    QString m_sysdba; // SYSDBA's password as it stands
    // Cleared by the row that stops the server, so that cleanupTestCase doesn't stop it a second
    // time.
    bool m_running = false;

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(m_serverDir.isValid());
        QString out;
        m_running = runServerScript(QStringLiteral("start"), m_serverDir.path(), &out);
        m_server = std::make_unique<FbServer>(m_serverDir.path());
        // Printed before the availability check below, so the script's output is seen even if the
        // check ends the setup.
        if (!m_running)
            qWarning("%s", qPrintable(out));
        VELT_REQUIRE_FBSERVER(*m_server);
        m_sysdba = m_server->sysdbaPassword();
        // Only the file is needed: logsIn opens its own connection to it after the password rows.
        m_server->createDatabase(QStringLiteral("login.fdb"))->disconnect();
    }
    void cleanupTestCase()
    {
        QString out;
        if (m_running)
            runServerScript(QStringLiteral("stop"), m_serverDir.path(), &out);
    }
    void init() { m_fx.create(); }
    void cleanup()
    {
        m_fx.destroy();
        // Empty content deletes the file, so a password set by one prefill row can't reach the
        // next test.
        writeAccountFile(QByteArray());
    }

    void forms()
    {
        TfmPass pass;
        QCOMPARE(pass.windowTitle(), QStringLiteral("Ввод пароля"));
        QCOMPARE(pass.minimumSize(), QSize(250, 200));
        QCOMPARE(pass.maximumSize(), QSize(250, 200));
        QCOMPARE(pass.edPass->echoMode(), QLineEdit::Password);
        QVERIFY(pass.Memo1->isReadOnly());
        QCOMPARE(pass.Memo1->focusPolicy(), Qt::NoFocus);
        QCOMPARE(pass.bOk->text(), QStringLiteral("ОК"));
        QCOMPARE(pass.bCancel->text(), QStringLiteral("Отмена"));

        TfmChangePass change;
        QCOMPARE(change.windowTitle(), QStringLiteral("Изменение пароля для SYSDBA"));
        QCOMPARE(change.minimumSize(), QSize(305, 244));
        QCOMPARE(change.maximumSize(), QSize(305, 244));
        for (QLineEdit *e : {change.edOldPw, change.edNewPw, change.edNewPw1})
            QCOMPARE(e->echoMode(), QLineEdit::Password);
        QVERIFY(change.edNewPw->text().isEmpty());
        QVERIFY(change.edNewPw1->text().isEmpty());
        QCOMPARE(change.bChange->text(), QStringLiteral("Изменить"));

        change.show();
        // Without an active window QApplication::focusWidget() may be null, and the key clicks
        // below would have no target.
        QVERIFY(QTest::qWaitForWindowActive(&change));
        change.edOldPw->setFocus();
        // Each Tab goes to the widget the previous one reached, so starting from edOldPw the four
        // presses check the whole chain, ending at bCancel.
        const QList<QWidget *> order{change.edNewPw, change.edNewPw1, change.bChange, change.bCancel};
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // The edits start from the setting; the texts name the server's factory default whatever it is.
    void prefill_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("prefilled");
        const QByteArray file = "[Account]\nDefaultSysdbaPassword=Local-Admin-7\n";
        QTest::newRow("no settings file") << QByteArray() << 0600 << "plumtrove";
        QTest::newRow("private settings file") << file << 0600 << "Local-Admin-7";
        // Same content as the row above; only the mode differs. Read access for others, 0644
        // instead of 0600, is therefore what makes the form fall back to "plumtrove".
        QTest::newRow("settings file others may read") << file << 0644 << "plumtrove";
    }
    void prefill()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, mode);
        QFETCH(QString, prefilled);
        writeAccountFile(file, mode_t(mode));
        TfmPass pass;
        TfmChangePass change;
        QCOMPARE(pass.edPass->text(), prefilled);
        QCOMPARE(change.edOldPw->text(), prefilled);
        QCOMPARE(pass.Memo1->toPlainText(),
                 QStringLiteral("\nВведите пароль пользователя:\n      SYSDBA\n(по умолчанию: plumtrove)"));
        QCOMPARE(change.Label4->text(), QStringLiteral("(по умолчанию = \"plumtrove\")"));
    }

    // In order: the rows before "right old" must leave the password as it was.
    void changePassword_data()
    {
        QTest::addColumn<QString>("oldPw"); // "=" stands for SYSDBA's password as it stands
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("newPw1");
        QTest::addColumn<bool>("stopServer");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text"); // empty: the engine's message
        QTest::addColumn<bool>("closes");

        const QString err = QStringLiteral("Ошибка");
        QTest::newRow("empty old") << ""
                                   << "NewPw-1"
                                   << "NewPw-1" << false << err << "Введите старый пароль." << false;
        QTest::newRow("empty new, confirmation differs") << "="
                                                         << ""
                                                         << "x" << false << err << "Введите новый пароль." << false;
        // The entries differ in case alone, so a comparison ignoring case would accept them and
        // change the password under the following rows.
        QTest::newRow("entries differ in letter case")
            << "="
            << "NewPw-1"
            << "newpw-1" << false << err << "Ошибка при вводе нового пароля. Попробуйте ещё раз." << false;
        QTest::newRow("wrong old") << "wrong-old"
                                   << "NewPw-1"
                                   << "NewPw-1" << false << "Внимание"
                                   << "Неверно введен старый пароль пользователя SYSDBA." << false;
        // The one row that changes the password. From here on "=" means "NewPw-1".
        QTest::newRow("right old") << "="
                                   << "NewPw-1"
                                   << "NewPw-1" << false << "Внимание"
                                   << "Пароль пользователя SYSDBA успешно изменён." << true;
        // Has to stay last, since no row after it would find a running server.
        QTest::newRow("server stopped") << "="
                                        << "NewPw-2"
                                        << "NewPw-2" << true << err << QString() << false;
    }
    void changePassword()
    {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, newPw1);
        QFETCH(bool, stopServer);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(bool, closes);
        // Resolved here and not in the data function, because the whole table is built before the
        // first row runs and would hold the initial password even after "right old" had replaced
        // it.
        if (oldPw == QLatin1String("="))
            oldPw = m_sysdba;
        pointIniAt(m_serverDir.path(), QStringLiteral("127.0.0.1/%1").arg(m_server->port()));
        if (stopServer) {
            QString out;
            QVERIFY2(runServerScript(QStringLiteral("stop"), m_serverDir.path(), &out), qPrintable(out));
            m_running = false;
        }

        bool stayedOpen = false;
        bool kept = false;
        DialogDriver driver;
        // Installed before the command is triggered, because the form runs its own loop and
        // trigger() returns only when that ends. The lambdas write to locals of this function,
        // which are read after that return.
        driver.handleNext([&](QWidget *w) {
            auto *form = qobject_cast<TfmChangePass *>(w);
            if (!form) {
                // Some other dialog came first. Closing it lets the command return, and the checks
                // below then fail instead of the test hanging.
                w->close();
                return;
            }
            form->edOldPw->setText(oldPw);
            form->edNewPw->setText(newPw);
            form->edNewPw1->setText(newPw1);
            // Pressed from the form's own loop, so the driver answers the box it shows.
            QTimer::singleShot(0, form, [&, form] {
                form->bChange->click();
                // click() returns after the message box has been answered, so visibility now tells
                // whether the form accepted the change or stayed for another try.
                stayedOpen = form->isVisible();
                // After a refusal the three entries must still be there for the user to correct.
                // The value is checked only for rows that leave the form open.
                kept = form->edOldPw->text() == oldPw && form->edNewPw->text() == newPw
                       && form->edNewPw1->text() == newPw1;
                // A form left open would keep its loop running and trigger() would not return.
                if (stayedOpen)
                    form->bCancel->click();
            });
        });
        fmMain->nSetSYSDBA->trigger();

        // The driver also sees the password form itself, so only message boxes are counted.
        const QList<testsupport::SeenDialog> seen = boxes(driver);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().caption, caption);
        if (text.isEmpty()) {
            QVERIFY(!seen.first().text.isEmpty());
            // The engine's wording isn't fixed here, but a stopped server must not be reported as
            // a wrong old password.
            QVERIFY(!seen.first().text.startsWith(QStringLiteral("Неверно введен")));
        } else {
            QCOMPARE(seen.first().text, text);
        }
        QCOMPARE(stayedOpen, !closes);
        if (!closes)
            QVERIFY(kept);
        QVERIFY(!fmChangePass);
        // The login checks below need a server that answers.
        if (stopServer)
            return;
        if (closes) {
            QVERIFY(logsIn(*m_server, QStringLiteral("login.fdb"), QStringLiteral("SYSDBA"), newPw));
            // Both directions count: the new password must work and the previous one must be
            // refused. logsIn returns false only for login errors and rethrows other failures, so
            // a lost connection can't pass as a refusal.
            QVERIFY(!logsIn(*m_server, QStringLiteral("login.fdb"), QStringLiteral("SYSDBA"), m_sysdba));
            // Updated only after both checks, so the next row's "=" becomes the password just
            // proven to work.
            m_sysdba = newPw;
        } else {
            // A refused change must leave the server as it was, whatever the form displayed.
            QVERIFY(logsIn(*m_server, QStringLiteral("login.fdb"), QStringLiteral("SYSDBA"), m_sysdba));
        }
    }
};

QTEST_MAIN(TestChangeSysdba)
#include "tst_change_sysdba.moc"
