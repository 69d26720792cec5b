#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// The change list of an accepted update: a text for a person to read, built whole in memory and
// written by the accept in one piece. UTF-8 without a byte order mark, LF after every line.
class ChangeList {
public:
    // A question as the receiving base holds it, joined with its document; every value as text
    // (NULL and a missing document row: empty).
    struct Question {
        QString SysQuestCode, SysQuestLevel, DocName, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, GlavaCode,
            ParaCode, QuestCode, QuestType, QuestText;
        // "Код/ур.: code/level) -- name" pieces of the programs holding it, as the base returned them.
        struct Program {
            QString code, level, name;
        };
        QList<Program> programs;
    };

    // The header: the title, the time of the accept, two empty lines.
    ChangeList(const QDateTime &when, const QLocale &locale = QLocale::system());

    void addedTema(const QString &code, const QString &level, const QString &name);
    void removedTema(const QString &code, const QString &level, const QString &name);
    void addedDoc(const QString &code, const QString &level, const QString &name);
    void removedDoc(const QString &code, const QString &level, const QString &name);
    void addedQuest(const Question &q);
    void removedQuest(const Question &q);

    QByteArray bytes() const { return m_text.toUtf8(); }

    // The locale's short date and long time without its time-zone part; the date alone at midnight.
    static QString timeLine(const QDateTime &when, const QLocale &locale);

private:
    void line(const QString &text = QString());
    void questBlock(const QString &head, const Question &q);

    QString m_text;
};
