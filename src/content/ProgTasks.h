#pragma once

class Tdm;
namespace fb {
class Transaction;
}

// What a program's templates and ticket sets owe to the program's question set. The statements
// run in the transactions of the data module given: counts in IBTransaction1, writes in
// IBTransaction2.

// When the template clean-up runs relative to the removal it follows.
enum class TaskCleanUp {
    AfterCommit, // the removal is committed: the pair is empty when no question of it is left;
                 // the TaskList rows are deleted and committed at once
    BeforeApply, // exactly one question of the pair is still pending removal in IBTransaction2:
                 // the pair is empty when that one is all that is left; the delete joins the
                 // pending transaction and is committed with it
};

// Deletes the theme-document pair from every template of the program when the program holds no
// question of the pair any more. Asks and shows nothing; errors reach the caller (the after-commit
// form rolls IBTransaction2 back first).
void DelTemaDocFromTasks(Tdm &dataModule, int progCode, int progLevel, int temaCode, int temaLevel, int docCode,
                         int docLevel, TaskCleanUp form);

// The delete of the clean-up without counting, in IBTransaction2, not committed.
void deleteTemaDocTasks(Tdm &dataModule, int progCode, int progLevel, int temaCode, int temaLevel, int docCode,
                        int docLevel);

// A program's dependents (its QuestProg rows, templates and ticket sets with their rows), deleted
// in the given transaction, not committed: no key binds them to the program.
void deleteProgramDependents(fb::Transaction *tr, int progCode, int progLevel);
