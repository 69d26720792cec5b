#pragma once

#include <QString>

class QWidget;

// The system's database account: the settings DbUserName and DbPassword.
//
// Each value comes from the environment (VELT_DB_USER, VELT_DB_PASSWORD) when it is set
// there and not empty, else from the settings file, else from the default. The file is
// $XDG_CONFIG_HOME/velt/dbaccount.ini (~/.config/velt/dbaccount.ini without it), section
// [Account], keys DbUserName and DbPassword. It is read only when it is a regular file of
// the running user, with no other name (hard link), that no one but its owner may read;
// otherwise it is ignored and fileError() says why.
//
// The same section holds DefaultSysdbaPassword, the server administrator's password that the
// administration program offers in its password prompts (shipped value: the server's factory
// default); it comes from the file only.
//
// The passwords are held in memory only: nothing here logs, prints or shows them.
class DbAccount {
public:
    static QString defaultUserName();
    static QString defaultPassword();
    static QString settingsFilePath();
    static QString shippedSysdbaPassword();

    // The account as the environment, the settings file and the defaults give it.
    static DbAccount load();

    const QString &userName() const { return m_userName; }
    const QString &password() const { return m_password; }
    const QString &defaultSysdbaPassword() const { return m_defaultSysdbaPassword; }
    // Why the settings file was not used; empty when it was used or does not exist.
    const QString &fileError() const { return m_fileError; }
    // The line a failed connection adds to its message: fileError() when the file was to give
    // a value that the environment did not; empty otherwise. It names the file and the reason,
    // never a value of the file.
    QString ignoredFileNote() const { return m_fileNeeded ? m_fileError : QString(); }
    // Says once per program run, in a message box, which file was ignored and why, when
    // ignoredFileNote() is not empty: a refused file must not pass for a login failure.
    void reportIgnoredFileOnce(QWidget *parent = nullptr) const;

    // Writes the settings file (its folder is made with mode 0700 when missing). The file
    // is created with mode 0600 under a temporary name and renamed over the old one, so
    // it is never readable by others, not even for a moment; a DefaultSysdbaPassword of the
    // old file, when it was usable, is kept. Values holding a line break are refused. Returns false
    // and, when error is given, the reason.
    static bool save(const QString &userName, const QString &password, QString *error = nullptr);

private:
    QString m_userName;
    QString m_password;
    QString m_defaultSysdbaPassword;
    QString m_fileError;
    bool m_fileNeeded = true;
};
