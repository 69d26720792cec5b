#pragma once

#include "DialogDriver.h"
#include "Embedded.h"
#include "TempBase.h"
#include "app/Application.h"
#include "common/account/DbAccount.h"
#include "dbadmin/Main.h"
#include "dbadmin/dmMain.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The administration program's data module and main window as its start-up creates them, in a
// test process whose configuration folder (database account) and data folder (the notes of
// running jobs) are private ones.
class AdminFixture {
public:
    bool setUp()
    {
        if (!m_config.isValid() || !m_data.isValid())
            return false;
        testsupport::useEmbeddedFirebird();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        app::setTitle(QStringLiteral("ВЕЛТ-Администрирование"));
        return true;
    }
    void create()
    {
        dm = new Tdm;
        fmMain = new TfmMain;
    }
    void destroy()
    {
        if (fmMain) {
            fmMain->close();
            delete fmMain;
        }
        delete dm;
    }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

// Every row of a query on a base file, its values as text ("NULL" for NULL, bytes in hex after
// "0x") joined by "|".
inline QStringList rowsOf(const QString &file, const QString &sql)
{
    testsupport::BaseConnection c;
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
                      : v.typeId() == QMetaType::QByteArray
                          ? QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex())
                          : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Answers a file dialog (a job's save dialog or an open dialog) with file as the user does it:
// into the folder, the name typed, the button pressed; cancels it when file is empty. Any other
// window is closed.
inline void answerFileDialog(QWidget *w, const QString &file)
{
    auto *fd = qobject_cast<QFileDialog *>(w);
    if (!fd || file.isEmpty()) {
        w->close();
        return;
    }
    fd->setDirectory(QFileInfo(file).absolutePath());
    auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *box = fd->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!name || !box) {
        fd->close();
        return;
    }
    name->setText(QFileInfo(file).fileName());
    QPushButton *save = box->button(QDialogButtonBox::Save);
    (save ? save : box->button(QDialogButtonBox::Open))->click();
}

// Answers the next modal window, a file dialog, with answerFileDialog.
inline void answerSaveDialog(testsupport::DialogDriver &driver, const QString &file)
{
    driver.handleNext([file](QWidget *w) { answerFileDialog(w, file); });
}

// Triggers the main window's job command item, answering its save dialog with target and the
// boxes after it with answers; returns what those boxes showed.
inline QList<testsupport::SeenDialog> runJobCommand(const QString &item, const QString &target,
                                                    const QList<QMessageBox::StandardButton> &answers = {})
{
    testsupport::DialogDriver driver;
    answerSaveDialog(driver, target);
    for (auto a : answers)
        driver.pressNext(a);
    fmMain->findChild<QAction *>(item)->trigger();
    QList<testsupport::SeenDialog> seen = driver.seen();
    if (!seen.isEmpty())
        seen.removeFirst(); // the save dialog
    return seen;
}

// Runs SQL statements (a script) in a connected base and commits.
inline void runScript(fb::Database &db, fb::Transaction &tr, const QString &script)
{
    fb::ScriptRunner(&db, &tr).run(script);
    if (tr.isActive())
        tr.commit();
}
