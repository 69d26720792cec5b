#pragma once

#include "DialogDriver.h"
#include "Embedded.h"
#include "app/Application.h"
#include "dbadmin/Main.h"
#include "dbadmin/dmMain.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

// The administration program's data module and main window as its start-up creates them, in a
// test process whose configuration folder (database account) is a private one.
class AdminFixture {
public:
    bool setUp()
    {
        if (!m_config.isValid())
            return false;
        testsupport::useEmbeddedFirebird();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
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
};

// Answers the save dialog of the next job with file, or cancels it when file is empty.
inline void answerSaveDialog(testsupport::DialogDriver &driver, const QString &file)
{
    driver.handleNext([file](QWidget *w) {
        auto *fd = qobject_cast<QFileDialog *>(w);
        if (!fd || file.isEmpty()) {
            w->close();
            return;
        }
        // As the user does it: into the folder, the name typed, the save button pressed.
        fd->setDirectory(QFileInfo(file).absolutePath());
        auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *box = fd->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (!name || !box) {
            fd->close();
            return;
        }
        name->setText(QFileInfo(file).fileName());
        box->button(QDialogButtonBox::Save)->click();
    });
}

// Runs SQL statements (a script) in a connected base and commits.
inline void runScript(fb::Database &db, fb::Transaction &tr, const QString &script)
{
    fb::ScriptRunner(&db, &tr).run(script);
    if (tr.isActive())
        tr.commit();
}
