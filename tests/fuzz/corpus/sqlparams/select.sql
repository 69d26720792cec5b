select q.SysQuestCode, q.QuestText from Quest q
where q.DocCode = :DocCode and q.QuestLevel >= :CurLevel -- :NotAParam
  and q.QuestText <> ':not' and "Col:x" = :x1 /* :y */ order by 1