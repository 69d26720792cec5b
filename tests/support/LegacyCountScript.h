#pragma once

// The count table, its index and its two triggers as the test-task base's script once made them,
// for a base of that time: run on a base made by today's script, under its owner.
inline const char *const LegacyCountScript = R"(
CREATE TABLE QuestProgCnt (
  ProgCode  INTEGER NOT NULL,
  ProgLevel INTEGER NOT NULL,
  TemaCode  INTEGER NOT NULL,
  TemaLevel INTEGER NOT NULL,
  DocCode   INTEGER NOT NULL,
  DocLevel  INTEGER NOT NULL,
  Cnt       INTEGER NOT NULL
);

CREATE INDEX IX_QuestProgCnt_Prog ON QuestProgCnt (ProgCode, ProgLevel);

SET TERM ^ ;
ALTER TRIGGER Programm_Dependents AS
BEGIN
  DELETE FROM QuestProg WHERE ProgCode = OLD.ProgCode AND ProgLevel = OLD.ProgLevel;
  DELETE FROM QuestProgCnt WHERE ProgCode = OLD.ProgCode AND ProgLevel = OLD.ProgLevel;
  DELETE FROM Task WHERE ProgCode = OLD.ProgCode AND ProgLevel = OLD.ProgLevel;
  DELETE FROM QCardSet WHERE ProgCode = OLD.ProgCode AND ProgLevel = OLD.ProgLevel;
END^

CREATE TRIGGER QuestProg_Cnt FOR QuestProg AFTER INSERT OR UPDATE OR DELETE AS
BEGIN
  IF (UPDATING OR DELETING) THEN
  BEGIN
    INSERT INTO QuestProgCnt (ProgCode, ProgLevel, TemaCode, TemaLevel, DocCode, DocLevel, Cnt)
      SELECT OLD.ProgCode, OLD.ProgLevel, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, -1 FROM Quest q
      WHERE q.SysQuestCode = OLD.SysQuestCode AND q.SysQuestLevel = OLD.SysQuestLevel;
    IF (ROW_COUNT = 0 AND UPDATING) THEN
      INSERT INTO QuestProgCnt (ProgCode, ProgLevel, TemaCode, TemaLevel, DocCode, DocLevel, Cnt)
        SELECT OLD.ProgCode, OLD.ProgLevel, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, -1 FROM Quest q
        WHERE q.SysQuestCode = NEW.SysQuestCode AND q.SysQuestLevel = NEW.SysQuestLevel;
  END
  IF (INSERTING OR UPDATING) THEN
    INSERT INTO QuestProgCnt (ProgCode, ProgLevel, TemaCode, TemaLevel, DocCode, DocLevel, Cnt)
      SELECT NEW.ProgCode, NEW.ProgLevel, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, 1 FROM Quest q
      WHERE q.SysQuestCode = NEW.SysQuestCode AND q.SysQuestLevel = NEW.SysQuestLevel;
END^

CREATE TRIGGER Quest_QuestProgCnt FOR Quest BEFORE DELETE OR UPDATE AS
BEGIN
  IF (DELETING) THEN
    INSERT INTO QuestProgCnt (ProgCode, ProgLevel, TemaCode, TemaLevel, DocCode, DocLevel, Cnt)
      SELECT qp.ProgCode, qp.ProgLevel, OLD.TemaCode, OLD.TemaLevel, OLD.DocCode, OLD.DocLevel, -1 FROM QuestProg qp
      WHERE qp.SysQuestCode = OLD.SysQuestCode AND qp.SysQuestLevel = OLD.SysQuestLevel;
  ELSE IF (OLD.TemaCode <> NEW.TemaCode OR OLD.TemaLevel <> NEW.TemaLevel OR OLD.DocCode <> NEW.DocCode
           OR OLD.DocLevel <> NEW.DocLevel) THEN
  BEGIN
    INSERT INTO QuestProgCnt (ProgCode, ProgLevel, TemaCode, TemaLevel, DocCode, DocLevel, Cnt)
      SELECT qp.ProgCode, qp.ProgLevel, OLD.TemaCode, OLD.TemaLevel, OLD.DocCode, OLD.DocLevel, -1 FROM QuestProg qp
      WHERE qp.SysQuestCode = OLD.SysQuestCode AND qp.SysQuestLevel = OLD.SysQuestLevel;
    INSERT INTO QuestProgCnt (ProgCode, ProgLevel, TemaCode, TemaLevel, DocCode, DocLevel, Cnt)
      SELECT qp.ProgCode, qp.ProgLevel, NEW.TemaCode, NEW.TemaLevel, NEW.DocCode, NEW.DocLevel, 1 FROM QuestProg qp
      WHERE qp.SysQuestCode = OLD.SysQuestCode AND qp.SysQuestLevel = OLD.SysQuestLevel;
  END
END^
SET TERM ; ^
GRANT SELECT, INSERT, UPDATE, DELETE ON QuestProgCnt TO VELT;
COMMIT;
)";
