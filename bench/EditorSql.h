#pragma once

// Statements of the question editor's lists, as the bare sides of the benchmarks run them.
namespace bench {

// The answers of a question: all of them, the statements, the associations. Parameters: the
// question's key.
inline constexpr const char *kAnswerLists[] = {
    "select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec from Answer"
    " where SysQuestCode = ? and SysQuestLevel = ? order by SysQuestCode, AnsCode",
    "select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec from Answer"
    " where SysQuestCode = ? and SysQuestLevel = ? and AnsType = 1 order by SysQuestCode, AnsCode",
    "select SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNumber, Prec from Answer"
    " where SysQuestCode = ? and SysQuestLevel = ? and AnsType = 2 order by SysQuestCode, AnsCode",
};

} // namespace bench
