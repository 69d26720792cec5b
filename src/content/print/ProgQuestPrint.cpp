/*
 * Turns a question list into a report that is handed to the caller and not shown here. The
 * headings take the current rows of prog, tema and doc, while the body runs through every row of
 * quests. The sources are only read, so the caller must already have placed the first three on the
 * rows that the list belongs to.
 */
#include "content/print/ProgQuestPrint.h"

#include "content/print/PrintFonts.h"
#include "data/Dataset.h"
#include "report/Report.h"

std::unique_ptr<report::Report> questListPrintout(const Dataset *prog, const Dataset *tema, const Dataset *doc,
                                                  Dataset *quests, bool nonMembers)
{
    // Tested before a report is made: a closed or empty list gives a null pointer, which callers
    // must check.
    if (!quests->isActive() || quests->isEmpty())
        return nullptr;
    auto r = std::make_unique<report::Report>();
    r->setDefaultFont(arialFont(10));
    r->setTitle(QStringLiteral("Список тестовых заданий"));
    report::Block centred;
    centred.align = Qt::AlignHCenter;
    r->paragraph(nonMembers ? QStringLiteral("Список тестовых заданий, не входящих в программу:")
                            : QStringLiteral("Список тестовых заданий, входящих в программу:"),
                 timesFont(14, true), centred);
    r->paragraph(prog->value(QStringLiteral("PROGNAME")).toString(), timesFont(14), centred);
    using report::Cell;
    using report::Row;
    r->table({3.0, 16.0}, {Row{Cell(QStringLiteral("по теме:"), timesFont(12, true, true)),
                               Cell(tema->value(QStringLiteral("TEMANAME")).toString(), timesFont(12))},
                           Row{Cell(QStringLiteral("по документу:"), timesFont(12, true, true)),
                               Cell(doc->value(QStringLiteral("DOCNAME")).toString(), timesFont(12, false, true))}});

    report::Block codes;
    // Five stops for the five tabs below: each code but the last ends in a tab, so the six codes
    // line up in columns from question to question.
    codes.tabsCm = {2.1, 4.2, 6.3, 14.4, 16.4};
    codes.spaceBeforeCm = 0.3;
    report::Block questText;
    questText.below = report::Rule::Solid;
    const QString tab = QStringLiteral("\t");
    Dataset *q = quests;
    // Reads the rest of the rows first, because rowCount() bounds the loop.
    q->fetchAll();
    // Field positions are looked up once here, not by name for every row.
    const int fRazd = q->fieldIndex(QStringLiteral("RAZDCODE"));
    const int fGlava = q->fieldIndex(QStringLiteral("GLAVACODE"));
    const int fPara = q->fieldIndex(QStringLiteral("PARACODE"));
    const int fQuest = q->fieldIndex(QStringLiteral("QUESTCODE"));
    const int fLevel = q->fieldIndex(QStringLiteral("SYSQUESTLEVEL"));
    const int fCode = q->fieldIndex(QStringLiteral("SYSQUESTCODE"));
    const int fText = q->fieldIndex(QStringLiteral("QUESTTEXT"));
    for (int row = 0; row < q->rowCount(); ++row) {
        // Reads by row number, so the loop does not move the current row of quests.
        auto v = [&](int f) { return q->value(row, f).toString(); };
        r->paragraph(report::Runs{{QStringLiteral("Разд: ") + v(fRazd) + tab},
                                  {QStringLiteral("Глава: ") + v(fGlava) + tab},
                                  {QStringLiteral("Пар.: ") + v(fPara) + tab},
                                  {QStringLiteral("Вопр.: ") + v(fQuest) + tab},
                                  {QStringLiteral("Ур: ") + v(fLevel) + tab, true},
                                  {QStringLiteral("Код: ") + v(fCode), true}},
                     arialFont(10, false, true), codes);
        // The rule under the text closes the question; the code line above it has none, so both
        // read as one entry.
        r->paragraph(v(fText), arialFont(10), questText);
    }
    return r;
}
