#pragma once

// The learning program's data module and main window as its start-up creates them, around one
// real test-task base made once per test program, in a process with a private configuration
// folder. The module INI file beside the test program is written for each case.

#include "DialogDriver.h"
#include "TempBase.h"

#include "app/Application.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "learning/Main.h"
#include "learning/dmMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace learningtest {

inline void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class LearningFixture {
public:
    static QString title() { return QStringLiteral("ВЕЛТ - Модуль обучения"); }

    bool setUp()
    {
        if (!m_config.isValid())
            return false;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        app::setTitle(title());
        m_btz = std::make_unique<testsupport::TempBase>(DbKind::BTZ, 1);
        return true;
    }

    QString settingsFile() const
    {
        return m_config.path() + QLatin1Char('/') + title() + QLatin1Char('/') + title() + QStringLiteral(".cfg");
    }
    static QString iniFile() { return QCoreApplication::applicationFilePath() + QStringLiteral(".INI"); }

    // The INI file naming the base, with extra lines; then the program's frame.
    void start(const QString &extra = QString())
    {
        QFile f(iniFile());
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[DB_BTZ]\nName=%1\n%2\n").arg(m_btz->path(), extra).toUtf8());
        f.close();
        dm = new Tdm;
        fmMain = new TfmMain;
    }

    void stop()
    {
        if (fmMain) {
            fmMain->close();
            delete fmMain;
        }
        delete dm;
        flushDeletes();
        QFile::remove(iniFile());
        QFile::remove(settingsFile());
    }

    const testsupport::TempBase &base() const { return *m_btz; }

    // A script on a connection of its own, committed.
    void run(const QString &script) const
    {
        auto c = m_btz->connect();
        fb::ScriptRunner(&c->db, &c->tr).run(script);
        if (c->tr.isActive())
            c->tr.commit();
    }

private:
    QTemporaryDir m_config;
    std::unique_ptr<testsupport::TempBase> m_btz;
};

} // namespace learningtest
