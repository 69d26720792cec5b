// Every form of the administration program at its own size on the forms' font, over a seeded
// test-task base.
#include "DialogDriver.h"
#include "Embedded.h"
#include "FormCase.h"

#include "app/Application.h"
#include "common/connect/SetDB_BTZConnect.h"
#include "common/connect/SetDB_PersConnect.h"
#include "common/connect/SetDB_ProtConnect.h"
#include "common/frame/About.h"
#include "dbadmin/Main.h"
#include "dbadmin/ViewMessage.h"
#include "dbadmin/dbuser/ChangePass.h"
#include "dbadmin/dbuser/Pass.h"
#include "dbadmin/dmMain.h"
#include "dbadmin/partialcopy/DBCopyDoc.h"
#include "dbadmin/partialcopy/DBCopyProg.h"
#include "dbadmin/partialcopy/DBCopyTema.h"
#include "fb/Database.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using layoutcase::look;

// Connects the program's main window once to a prepared base, then measures windows against it and
// fails on any problem text that comes back. initTestCase creates the globals dm and fmMain and
// fills a table of factories; forms_data turns that table into test rows and forms builds a window
// from each. mainWindow inspects the shared fmMain, and saveDialog drives a modal file dialog from
// a handler queued beforehand. All tests share the one main window, data module and connection,
// which live until cleanupTestCase.
class TestLayoutDbAdmin : public QObject {
    Q_OBJECT
    layoutcase::Bases m_bases;
    // Keyed by form name, which also serves as the row tag and as the name handed to lookAtOpened.
    // Filled in initTestCase, which Qt Test runs before it calls forms_data; an empty map would
    // give no rows.
    QMap<QString, std::function<QWidget *()>> m_open;

private slots:
    void initTestCase()
    {
        testsupport::useEmbeddedFirebird();
        QVERIFY(m_bases.setUp(QStringLiteral("ВЕЛТ-Администрирование")));
        dm = new Tdm;
        fmMain = new TfmMain;
        // The data module is given the path of the prepared base before ConnectDB is called.
        dm->DB_BTZ->setConnectionString(m_bases.btz->path());
        testsupport::DialogDriver quiet;
        QVERIFY(fmMain->ConnectDB(DbKind::BTZ));
        // Factories rather than ready widgets, because an "again" row needs the form built more
        // than once. The lambdas capture nothing: they read the globals fmMain and dm at the time
        // of the call.
        m_open[QStringLiteral("fmDBCopyTema")] = [] { return new TfmDBCopyTema(fmMain, dm->IBTransaction1, fmMain); };
        m_open[QStringLiteral("fmDBCopyDoc")] = [] { return new TfmDBCopyDoc(fmMain, dm->IBTransaction1, fmMain); };
        m_open[QStringLiteral("fmDBCopyProg")] = [] { return new TfmDBCopyProg(fmMain, dm->IBTransaction1, fmMain); };
        m_open[QStringLiteral("fmPass")] = [] { return new TfmPass(fmMain); };
        m_open[QStringLiteral("fmChangePass")] = [] { return new TfmChangePass(QString(), fmMain); };
        m_open[QStringLiteral("fmViewMessage")] = [] { return new TfmViewMessage(fmMain); };
        m_open[QStringLiteral("fmAbout")] = [] {
            return new TfmAbout(QStringLiteral("Модуль администрирования БД"), fmMain);
        };
        m_open[QStringLiteral("fmSetDB_BTZConnect")] = [] { return new TfmSetDB_BTZConnect(fmMain); };
        m_open[QStringLiteral("fmSetDB_PersConnect")] = [] { return new TfmSetDB_PersConnect(fmMain); };
        m_open[QStringLiteral("fmSetDB_ProtConnect")] = [] { return new TfmSetDB_ProtConnect(fmMain); };
    }
    void cleanupTestCase()
    {
        // Teardown runs in reverse of the setup: the window goes before the data module, and
        // pending deletions are flushed while the bases are still there.
        fmMain->close();
        delete fmMain;
        delete dm;
        layoutcase::flushDeletes();
        m_bases.tearDown();
    }

    void mainWindow()
    {
        const QStringList found = look(fmMain, "dbadmin", "fmMain");
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // The file dialog a copy asks for its new file: Qt's own, in Russian as the program loads it,
    // over a folder holding copies already made.
    void saveDialog()
    {
        // As the program's start does.
        QVERIFY(app::loadQtTranslation());
        app::useRussianLocale();
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        const QDir folder(temporary.filePath(QStringLiteral("velt-copies")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // Empty files are enough, since the dialog lists them by name only.
        for (const char *name : {"btz.fdb", "person.fdb"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        testsupport::DialogDriver driver;
        QStringList found;
        QString accept;
        // Queued before the action is triggered, because the handler has to act on the dialog that
        // the action brings up. Results leave through found and accept, which are checked after
        // the trigger returns. A widget of another class is reported by its class name and closed.
        driver.handleNext([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (!dialog) {
                found << QStringLiteral("not a file dialog: ") + QString::fromLatin1(w->metaObject()->className());
                w->close();
                return;
            }
            dialog->setDirectory(folder.path());
            // The name as a user types it.
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QStringLiteral("prot.fdb"));
            found = look(dialog, "dbadmin", QStringLiteral("dlgSave"));
            if (auto *box = dialog->findChild<QDialogButtonBox *>())
                if (QPushButton *b = box->button(QDialogButtonBox::Save))
                    accept = b->text();
            // Rejected, so the copy is left without a target file.
            dialog->reject();
        });
        fmMain->findChild<QAction *>(QStringLiteral("nnCopyDBBTZ"))->trigger();
        // An empty found could also mean that no dialog came up, so the wait is verified before
        // the list is read.
        QVERIFY(driver.waitFor(1));
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        // The mnemonic marker is stripped first: "&Сохранить" compares as "Сохранить". With no
        // button box or Save button, accept stays empty and the comparison fails.
        QCOMPARE(accept.remove(QLatin1Char('&')), QStringLiteral("Сохранить"));
    }

    // Two rows for each of the ten factories, in key order: fmPass gives "fmPass" with false and
    // "fmPass/again" with true.
    void forms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("again");
        // On a fresh configuration, and again after a session that closed the form.
        for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
            QTest::newRow(qPrintable(it.key())) << it.key() << false;
            QTest::newRow(qPrintable(it.key() + QStringLiteral("/again"))) << it.key() << true;
        }
    }
    void forms()
    {
        QFETCH(QString, form);
        QFETCH(bool, again);
        // The earlier session must succeed before the form is opened for inspection; otherwise the
        // row stops here. The second opening is looked at under its own name, such as
        // fmPass_again.
        if (again)
            QVERIFY(layoutcase::session(m_open.value(form)));
        const QStringList found =
            layoutcase::lookAtOpened(m_open.value(form), "dbadmin", again ? form + QStringLiteral("_again") : form);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }
};

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLayoutDbAdmin)
#include "tst_layout_dbadmin.moc"
