/*
  Test-task base (BTZ): themes, documents and their links, questions with answers,
  training programs, ticket sets, testing regulations and test templates.

  The file itself is created by the caller (page size 8192, default character set
  WIN1251); this script only defines the objects. The Sys rows are written by whoever
  creates the base, and the VersionDB row keeps this text so new bases can be made
  from it.

  Themes, documents, questions and programs are keyed by code and level: the same
  code at another level is another row.
*/

SET SQL DIALECT 3;

/* Identity of the base: VersionDB (with this script), DBType, CurLevel. */
CREATE TABLE Sys (
  Param   VARCHAR(100) CHARACTER SET WIN1251 NOT NULL,
  Content VARCHAR(1000) CHARACTER SET WIN1251,
  Script  BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,
  CONSTRAINT PK_Sys PRIMARY KEY (Param)
);

CREATE TABLE Tema (
  TemaCode  INTEGER NOT NULL,
  TemaLevel INTEGER NOT NULL,
  TemaName  VARCHAR(500) CHARACTER SET WIN1251,
  CONSTRAINT PK_Tema PRIMARY KEY (TemaCode, TemaLevel)
);

CREATE TABLE Doc (
  DocCode  INTEGER NOT NULL,
  DocLevel INTEGER NOT NULL,
  DocName  VARCHAR(500) CHARACTER SET WIN1251,
  DocFile  VARCHAR(1000) CHARACTER SET WIN1251,
  CONSTRAINT PK_Doc PRIMARY KEY (DocCode, DocLevel)
);

/* A link goes with its theme and with its document. */
CREATE TABLE TemaDoc (
  TemaCode  INTEGER NOT NULL,
  TemaLevel INTEGER NOT NULL,
  DocCode   INTEGER NOT NULL,
  DocLevel  INTEGER NOT NULL,
  CONSTRAINT PK_TemaDoc PRIMARY KEY (TemaCode, TemaLevel, DocCode, DocLevel),
  CONSTRAINT FK_TemaDoc_Tema FOREIGN KEY (TemaCode, TemaLevel)
    REFERENCES Tema (TemaCode, TemaLevel) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT FK_TemaDoc_Doc FOREIGN KEY (DocCode, DocLevel)
    REFERENCES Doc (DocCode, DocLevel) ON DELETE CASCADE ON UPDATE CASCADE
);

/*
  A question hangs on its theme-document link: removing the link (or the document,
  or the theme) removes the questions of that pair, and through them their answers.
*/
CREATE TABLE Quest (
  SysQuestCode  INTEGER NOT NULL,
  SysQuestLevel INTEGER NOT NULL,
  TemaCode      INTEGER NOT NULL,
  TemaLevel     INTEGER NOT NULL,
  DocCode       INTEGER NOT NULL,
  DocLevel      INTEGER NOT NULL,
  RazdCode      INTEGER NOT NULL,
  GlavaCode     INTEGER NOT NULL,
  ParaCode      INTEGER NOT NULL,
  QuestCode     INTEGER NOT NULL,
  QuestType     INTEGER,
  QuestText     BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,
  HelpFile      VARCHAR(1000) CHARACTER SET WIN1251,
  PictFile      VARCHAR(255) CHARACTER SET WIN1251,
  PictComment   VARCHAR(1000) CHARACTER SET WIN1251,
  PictBody      BLOB SUB_TYPE BINARY,
  CONSTRAINT PK_Quest PRIMARY KEY (SysQuestCode, SysQuestLevel),
  CONSTRAINT FK_Quest_TemaDoc FOREIGN KEY (TemaCode, TemaLevel, DocCode, DocLevel)
    REFERENCES TemaDoc (TemaCode, TemaLevel, DocCode, DocLevel) ON DELETE CASCADE ON UPDATE CASCADE
);

/* Questions of a document, of any theme (update merges, document lists). */
CREATE INDEX IX_Quest_Doc ON Quest (DocCode, DocLevel);

CREATE TABLE Answer (
  SysQuestCode  INTEGER NOT NULL,
  SysQuestLevel INTEGER NOT NULL,
  AnsCode       INTEGER NOT NULL,
  AnsText       BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,
  Correct       INTEGER,
  AnsType       INTEGER,
  AnsNumber     DOUBLE PRECISION,
  Prec          DOUBLE PRECISION,
  CONSTRAINT PK_Answer PRIMARY KEY (SysQuestCode, SysQuestLevel, AnsCode),
  CONSTRAINT FK_Answer_Quest FOREIGN KEY (SysQuestCode, SysQuestLevel)
    REFERENCES Quest (SysQuestCode, SysQuestLevel) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE Programm (
  ProgCode  INTEGER NOT NULL,
  ProgLevel INTEGER NOT NULL,
  ProgNum   INTEGER,
  ProgName  VARCHAR(100) CHARACTER SET WIN1251,
  CONSTRAINT PK_Programm PRIMARY KEY (ProgCode, ProgLevel)
);

/*
  No key to Programm: a base may hold links of programs that are gone, and copies bring them
  over as they are. A deleted program takes its links by the trigger below; a deleted question
  takes them by the key.
*/
CREATE TABLE QuestProg (
  ProgCode      INTEGER NOT NULL,
  ProgLevel     INTEGER NOT NULL,
  SysQuestCode  INTEGER NOT NULL,
  SysQuestLevel INTEGER NOT NULL,
  CONSTRAINT PK_QuestProg PRIMARY KEY (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel),
  CONSTRAINT FK_QuestProg_Quest FOREIGN KEY (SysQuestCode, SysQuestLevel)
    REFERENCES Quest (SysQuestCode, SysQuestLevel) ON DELETE CASCADE ON UPDATE CASCADE
);

/* The program of a set may be empty; a deleted program takes its sets (trigger below). */
CREATE TABLE QCardSet (
  QCardSetCode INTEGER NOT NULL,
  QCardSetName VARCHAR(500) CHARACTER SET WIN1251,
  ProgCode     INTEGER,
  ProgLevel    INTEGER,
  CONSTRAINT PK_QCardSet PRIMARY KEY (QCardSetCode)
);

CREATE INDEX IX_QCardSet_Prog ON QCardSet (ProgCode, ProgLevel);

CREATE TABLE QCard (
  QCardSetCode INTEGER NOT NULL,
  QCardCode    INTEGER NOT NULL,
  QCardName    VARCHAR(500) CHARACTER SET WIN1251,
  CONSTRAINT PK_QCard PRIMARY KEY (QCardSetCode, QCardCode),
  CONSTRAINT FK_QCard_QCardSet FOREIGN KEY (QCardSetCode)
    REFERENCES QCardSet (QCardSetCode) ON DELETE CASCADE ON UPDATE CASCADE
);

/*
  Ticket rows follow their ticket, also when it is renumbered. They name questions by
  code and level only: a copy by programs carries ticket rows whose questions stay behind.
  A deleted question takes its ticket rows by the trigger below.
*/
CREATE TABLE QCardList (
  QCardSetCode  INTEGER NOT NULL,
  QCardCode     INTEGER NOT NULL,
  SysQuestCode  INTEGER NOT NULL,
  SysQuestLevel INTEGER NOT NULL,
  CONSTRAINT PK_QCardList PRIMARY KEY (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel),
  CONSTRAINT FK_QCardList_QCard FOREIGN KEY (QCardSetCode, QCardCode)
    REFERENCES QCard (QCardSetCode, QCardCode) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE INDEX IX_QCardList_Quest ON QCardList (SysQuestCode, SysQuestLevel);

/* Shares (Ex, Good, Satisf) and points are doubles: 0.3 stays 0.3. */
CREATE TABLE TestOpt (
  TestCode     INTEGER NOT NULL,
  TestName     VARCHAR(200) CHARACTER SET WIN1251,
  TestType     INTEGER,
  Correct      DOUBLE PRECISION,
  Wrong        DOUBLE PRECISION,
  Missed       DOUBLE PRECISION,
  Ex           DOUBLE PRECISION,
  Good         DOUBLE PRECISION,
  Satisf       DOUBLE PRECISION,
  TestTime     INTEGER,
  Examiner     BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,
  KeepQuest    INTEGER,
  ShowAnsCnt   INTEGER,
  NextDate     DOUBLE PRECISION,
  ShowNextDate INTEGER,
  CONSTRAINT PK_TestOpt PRIMARY KEY (TestCode)
);

/*
  Program and regulation may be empty (or 0 in partial copies): no keys on them. A deleted
  program takes its templates, and a regulation that templates name is not deleted (triggers
  below).
*/
CREATE TABLE Task (
  TaskCode  INTEGER NOT NULL,
  TaskName  VARCHAR(500) CHARACTER SET WIN1251,
  ProgCode  INTEGER,
  ProgLevel INTEGER,
  TestCode  INTEGER,
  CONSTRAINT PK_Task PRIMARY KEY (TaskCode)
);

CREATE INDEX IX_Task_Prog ON Task (ProgCode, ProgLevel);
CREATE INDEX IX_Task_Test ON Task (TestCode);

/* Template rows go with their template; the pair they name need not be in the base. */
CREATE TABLE TaskList (
  TaskCode  INTEGER NOT NULL,
  TemaCode  INTEGER NOT NULL,
  TemaLevel INTEGER NOT NULL,
  DocCode   INTEGER NOT NULL,
  DocLevel  INTEGER NOT NULL,
  QuestCnt  INTEGER,
  Grp       INTEGER,
  CONSTRAINT PK_TaskList PRIMARY KEY (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel),
  CONSTRAINT FK_TaskList_Task FOREIGN KEY (TaskCode)
    REFERENCES Task (TaskCode) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE GENERATOR GN_TEMACODE;
CREATE GENERATOR GN_DOCCODE;
CREATE GENERATOR GN_SYSQUESTCODE;
CREATE GENERATOR GN_PROGCODE;
CREATE GENERATOR GN_QCARDSET;
CREATE GENERATOR GN_TESTCODE;
CREATE GENERATOR GN_TASKCODE;

/*
  Dependents without a key: copies and update packages insert them in their own order and may
  bring some whose parent stays behind, so these relations act on deletes alone.
*/
CREATE EXCEPTION E_TESTOPT_IN_TASK 'Нельзя удалить регламент тестирования, пока его называет шаблон теста';

SET TERM ^ ;

/* A ticket loses the question that is gone, also when a document, link or theme takes it. */
CREATE TRIGGER Quest_QCardList FOR Quest AFTER DELETE AS
BEGIN
  DELETE FROM QCardList WHERE SysQuestCode = OLD.SysQuestCode AND SysQuestLevel = OLD.SysQuestLevel;
END^

/* A program takes its links, its templates (with their rows) and its ticket sets (with their tickets). */
CREATE TRIGGER Programm_Dependents FOR Programm AFTER DELETE AS
BEGIN
  DELETE FROM QuestProg WHERE ProgCode = OLD.ProgCode AND ProgLevel = OLD.ProgLevel;
  DELETE FROM Task WHERE ProgCode = OLD.ProgCode AND ProgLevel = OLD.ProgLevel;
  DELETE FROM QCardSet WHERE ProgCode = OLD.ProgCode AND ProgLevel = OLD.ProgLevel;
END^

/* A regulation stays while a template names it; the message names the template. */
CREATE TRIGGER TestOpt_InTask FOR TestOpt BEFORE DELETE AS
  DECLARE TaskTitle VARCHAR(500) CHARACTER SET WIN1251;
BEGIN
  FOR SELECT FIRST 1 TaskName FROM Task WHERE TestCode = OLD.TestCode ORDER BY TaskCode INTO :TaskTitle DO
    EXCEPTION E_TESTOPT_IN_TASK 'Нельзя удалить регламент тестирования, пока его называет шаблон теста "'
      || COALESCE(TaskTitle, '') || '"';
END^

SET TERM ; ^

COMMIT;

/* The system's database account. */
GRANT SELECT, INSERT, UPDATE, DELETE ON Sys TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON Tema TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON Doc TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON TemaDoc TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON Quest TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON Answer TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON Programm TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON QuestProg TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON QCardSet TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON QCard TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON QCardList TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON TestOpt TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON Task TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON TaskList TO VELT;

GRANT USAGE ON GENERATOR GN_TEMACODE TO VELT;
GRANT USAGE ON GENERATOR GN_DOCCODE TO VELT;
GRANT USAGE ON GENERATOR GN_SYSQUESTCODE TO VELT;
GRANT USAGE ON GENERATOR GN_PROGCODE TO VELT;
GRANT USAGE ON GENERATOR GN_QCARDSET TO VELT;
GRANT USAGE ON GENERATOR GN_TESTCODE TO VELT;
GRANT USAGE ON GENERATOR GN_TASKCODE TO VELT;

/* Only the trigger raises it. */
GRANT USAGE ON EXCEPTION E_TESTOPT_IN_TASK TO TRIGGER TestOpt_InTask;

COMMIT;
