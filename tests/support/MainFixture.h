#pragma once

#include "app/Application.h"
#include "content/Main.h"
#include "content/dmMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The content program's data module and main window as its start-up creates them, in a test
// process whose configuration folder (per-user settings, database account) is a private one.
class MainFixture {
public:
    static QString title() { return QStringLiteral("ВЕЛТ - Модуль управления контентом"); }

    // Call once, before anything reads the configuration folder.
    bool setUp()
    {
        if (!m_config.isValid())
            return false;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        app::setTitle(title());
        return true;
    }

    QString configDir() const { return m_config.path(); }
    QString settingsFile() const
    {
        return m_config.path() + QLatin1Char('/') + title() + QLatin1Char('/') + title() + QStringLiteral(".cfg");
    }
    static QString iniFile() { return QCoreApplication::applicationFilePath() + QStringLiteral(".INI"); }

    static bool writeIni(const QByteArray &text)
    {
        QFile f(iniFile());
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

    void create()
    {
        dm = new Tdm;
        fmMain = new TfmMain;
    }

    // Closes the window as the user would, then frees both.
    void destroy()
    {
        if (fmMain) {
            fmMain->close();
            delete fmMain;
        }
        delete dm;
        QFile::remove(iniFile());
    }

private:
    QTemporaryDir m_config;
};
