#pragma once

#include <QString>

// The statements of the question editor's lists, for the editor and for what reads its lists
// again without it (the benchmarks). Read at run time only, never by another static's start.
namespace questsql {

extern const QString Tema;           // every theme with its question count
extern const QString TemaRefresh;    // one of them, by TemaCode, TemaLevel
extern const QString TemaDoc;        // the documents of a theme (TemaCode, TemaLevel) with their counts
extern const QString TemaDocRefresh; // one of them, by DocCode, DocLevel as well
extern const QString Quest;          // the questions of a pair (TemaCode, DocCode, TemaLevel, DocLevel)
extern const QString Answer;         // the answers of a question (SysQuestCode, SysQuestLevel)
extern const QString Statement;      // its statements, AnsType 1
extern const QString Associative;    // its associations, AnsType 2

} // namespace questsql
