#pragma once

namespace fb {
class Database;
class Transaction;
} // namespace fb

// A test-task base made while its script kept the composers' counts in a table (QuestProgCnt,
// filled by two triggers on QuestProg and Quest) still has them. Nothing reads them: the
// composers count the questions. Their triggers are dropped first, so the table stops growing
// even while another program still has it open; the table itself goes when nobody uses it.
class LegacyCountTable {
public:
    // Whether the base still has the table or one of its triggers.
    static bool isIn(fb::Transaction *tr);
    // Drops what is left of them, each step in a transaction of its own that waits for nobody.
    // A step the base refuses (another user at work in the table, a user without the right) is
    // left for the next connection and loses nothing. True when none of them is left.
    static bool dropFrom(fb::Database &db);
};
