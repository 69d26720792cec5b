/*
  Protocol base (Prot): one self-contained record per test run, with its themes,
  documents, questions and answers. Names, texts and pictures are copies; the codes
  point back into the other bases without keys.

  The file itself is created by the caller (page size 8192, default character set
  WIN1251); this script only defines the objects. The Sys rows are written by whoever
  creates the base, and the VersionDB row keeps this text so new bases can be made
  from it.
*/

SET SQL DIALECT 3;

/* Identity of the base: VersionDB (with this script), DBType. */
CREATE TABLE Sys (
  Param   VARCHAR(100) CHARACTER SET WIN1251 NOT NULL,
  Content VARCHAR(1000) CHARACTER SET WIN1251,
  Script  BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,
  CONSTRAINT PK_Sys PRIMARY KEY (Param)
);

/*
  Texts are as long as the columns they are copied from: FIO from Person, ProgName
  from Programm, TestName from TestOpt; QCardName is a set name with its ticket number.
  TestInterval is the duration of the test kept as a time of day.
*/
CREATE TABLE Protocol (
  ProtCode     INTEGER NOT NULL,
  CurDate      DATE,
  FIO          VARCHAR(102) CHARACTER SET WIN1251,
  FirmName     VARCHAR(500) CHARACTER SET WIN1251,
  PostName     VARCHAR(500) CHARACTER SET WIN1251,
  ProgName     VARCHAR(100) CHARACTER SET WIN1251,
  QCardName    VARCHAR(600) CHARACTER SET WIN1251,
  flQCardSet   INTEGER,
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
  ShowNextDate INTEGER,
  NextDate     VARCHAR(25) CHARACTER SET WIN1251,
  QuestCnt     INTEGER,
  Mark         DOUBLE PRECISION,
  TestBegin    TIMESTAMP,
  TestEnd      TIMESTAMP,
  TestInterval TIME,
  CONSTRAINT PK_Protocol PRIMARY KEY (ProtCode)
);

/* The protocol list opens at the newest protocol, read through this index. */
CREATE DESCENDING INDEX IX_Protocol_Newest ON Protocol (ProtCode);

/*
  Themes and documents of a protocol go with it: deleting a protocol names only its
  answers, questions and the protocol row. The keys refuse a second row for the same
  theme or document of one protocol.
*/
CREATE TABLE ProtTema (
  ProtCode  INTEGER NOT NULL,
  TemaCode  INTEGER NOT NULL,
  TemaLevel INTEGER NOT NULL,
  TemaName  VARCHAR(500) CHARACTER SET WIN1251,
  CONSTRAINT PK_ProtTema PRIMARY KEY (ProtCode, TemaCode, TemaLevel),
  CONSTRAINT FK_ProtTema_Protocol FOREIGN KEY (ProtCode)
    REFERENCES Protocol (ProtCode) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE ProtDoc (
  ProtCode  INTEGER NOT NULL,
  TemaCode  INTEGER NOT NULL,
  TemaLevel INTEGER NOT NULL,
  DocCode   INTEGER NOT NULL,
  DocLevel  INTEGER NOT NULL,
  DocName   VARCHAR(500) CHARACTER SET WIN1251,
  CONSTRAINT PK_ProtDoc PRIMARY KEY (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel),
  CONSTRAINT FK_ProtDoc_Protocol FOREIGN KEY (ProtCode)
    REFERENCES Protocol (ProtCode) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE ProtQuest (
  ProtCode      INTEGER NOT NULL,
  SysQuestCode  INTEGER NOT NULL,
  SysQuestLevel INTEGER NOT NULL,
  TemaCode      INTEGER,
  TemaLevel     INTEGER,
  DocCode       INTEGER,
  DocLevel      INTEGER,
  QuestType     INTEGER,
  QuestText     BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,
  HelpFile      VARCHAR(1000) CHARACTER SET WIN1251,
  PictFile      VARCHAR(255) CHARACTER SET WIN1251,
  PictComment   VARCHAR(1000) CHARACTER SET WIN1251,
  PictBody      BLOB SUB_TYPE BINARY,
  Correct       INTEGER,
  Ball          DOUBLE PRECISION,
  CorrAnsCnt    INTEGER,
  SelAnsCnt     INTEGER,
  SelCorrAnsCnt INTEGER,
  CONSTRAINT PK_ProtQuest PRIMARY KEY (ProtCode, SysQuestCode, SysQuestLevel),
  CONSTRAINT FK_ProtQuest_Protocol FOREIGN KEY (ProtCode)
    REFERENCES Protocol (ProtCode) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE ProtAns (
  ProtCode      INTEGER NOT NULL,
  SysQuestCode  INTEGER NOT NULL,
  SysQuestLevel INTEGER NOT NULL,
  AnsCode       INTEGER NOT NULL,
  AnsText       BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,
  Correct       INTEGER,
  AnsType       INTEGER,
  AnsNum        INTEGER,
  AnsNumEtalon  DOUBLE PRECISION,
  AnsNumSet     DOUBLE PRECISION,
  AnsNumPrec    DOUBLE PRECISION,
  flCorrAns     INTEGER,
  flSelAns      INTEGER,
  flSelCorrAns  INTEGER,
  CONSTRAINT PK_ProtAns PRIMARY KEY (ProtCode, SysQuestCode, SysQuestLevel, AnsCode),
  CONSTRAINT FK_ProtAns_ProtQuest FOREIGN KEY (ProtCode, SysQuestCode, SysQuestLevel)
    REFERENCES ProtQuest (ProtCode, SysQuestCode, SysQuestLevel) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE GENERATOR GN_PROTCODE;

COMMIT;

/* The system's database account. */
GRANT SELECT, INSERT, UPDATE, DELETE ON Sys TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON Protocol TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON ProtTema TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON ProtDoc TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON ProtQuest TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON ProtAns TO VELT;

GRANT USAGE ON GENERATOR GN_PROTCODE TO VELT;

COMMIT;
