/*
 * Composes the change list as text in memory. The constructor writes the header, and each added or
 * removed item then appends its own block, so the text follows the order of the calls. All text
 * goes through line(), and bytes() can be taken once the last item is in.
 */
#include "dbadmin/updates/ChangeList.h"

ChangeList::ChangeList(const QDateTime &when, const QLocale &locale)
{
    line(QStringLiteral("Список изменений в базе тестовых заданий"));
    line(timeLine(when, locale));
    line();
    line();
}

QString ChangeList::timeLine(const QDateTime &when, const QLocale &locale)
{
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    // An exact midnight is taken as a date without a time.
    if (when.time() == QTime(0, 0))
        return date;
    // Drop the zone letters (outside quoted text) and the blanks they leave.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    // For example, "HH:mm:ss t" loses the t and becomes "HH:mm:ss " with a blank at the end, which
    // simplified() removes. It also reduces inner runs of blanks to one.
    QString kept;
    bool quoted = false;
    for (const QChar ch : format) {
        // Quotes enclose literal text in a time format, so a t between them is an ordinary letter
        // and stays. The quotes are kept too, since toString() needs them.
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && ch == QLatin1Char('t'))
            continue;
        kept += ch;
    }
    return date + QLatin1Char(' ') + locale.toString(when.time(), kept.simplified());
}

void ChangeList::line(const QString &text)
{
    m_text += text;
    m_text += QLatin1Char('\n');
}

void ChangeList::addedTema(const QString &code, const QString &level, const QString &name)
{
    line(QStringLiteral("Добавлена тема Код/ур.: ") + code + QLatin1Char('/') + level + QStringLiteral(" - ") + name);
    line();
}

void ChangeList::removedTema(const QString &code, const QString &level, const QString &name)
{
    line(QStringLiteral("Удалена тема Код/ур.: ") + code + QLatin1Char('/') + level + QStringLiteral(" - ") + name);
    line();
}

void ChangeList::addedDoc(const QString &code, const QString &level, const QString &name)
{
    line(QStringLiteral("Добавлен документ Код/ур.: ") + code + QLatin1Char('/') + level + QStringLiteral(" - ")
         + name);
    line();
}

void ChangeList::removedDoc(const QString &code, const QString &level, const QString &name)
{
    line(QStringLiteral("Удален документ Код/ур.: ") + code + QLatin1Char('/') + level + QStringLiteral(" - ") + name);
    line();
}

void ChangeList::addedQuest(const Question &q)
{
    questBlock(QStringLiteral(" Добавлен ВОПРОС № "), q);
}

void ChangeList::removedQuest(const Question &q)
{
    questBlock(QStringLiteral(" Удален ВОПРОС № "), q);
}

// Shared by added and removed questions, which differ just in the head; the head brings its own
// leading blank.
void ChangeList::questBlock(const QString &head, const Question &q)
{
    line(head + q.SysQuestCode + QStringLiteral(" уровня ") + q.SysQuestLevel);
    line(QStringLiteral(" Документ:") + q.DocName);
    line();
    line(QStringLiteral(" Тема/ур.: ") + q.TemaCode + QLatin1Char('/') + q.TemaLevel
         + QStringLiteral("  Документ/ур.: ") + q.DocCode + QLatin1Char('/') + q.DocLevel + QStringLiteral("  Раздел: ")
         + q.RazdCode + QStringLiteral("  Глава: ") + q.GlavaCode + QStringLiteral("  Параграф: ") + q.ParaCode
         + QStringLiteral("  Вопрос: ") + q.QuestCode + QStringLiteral("  Тип ТЗ: ") + q.QuestType);
    line();
    // Written as stored: a text with line breaks keeps them.
    line(q.QuestText);
    // A question in no program gets no heading either, just the closing empty line.
    if (!q.programs.isEmpty()) {
        line();
        line(QStringLiteral("     Вопрос входит в программы:"));
        line();
        // Raised before use, so numbering starts at 1 in each question: "1. (Код/ур.: 12/1) --
        // name".
        int n = 0;
        for (const Question::Program &p : q.programs)
            line(QStringLiteral("     ") + QString::number(++n) + QStringLiteral(". (Код/ур.: ") + p.code
                 + QLatin1Char('/') + p.level + QStringLiteral(") -- ") + p.name);
    }
    line();
}
