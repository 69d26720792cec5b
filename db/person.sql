/*
  Staff base (Person): departments, posts and the people who are trained and tested.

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

CREATE TABLE Firm (
  FirmCode INTEGER NOT NULL,
  FirmName VARCHAR(500) CHARACTER SET WIN1251,
  CONSTRAINT PK_Firm PRIMARY KEY (FirmCode)
);

CREATE TABLE Post (
  PostCode INTEGER NOT NULL,
  PostName VARCHAR(500) CHARACTER SET WIN1251,
  CONSTRAINT PK_Post PRIMARY KEY (PostCode)
);

/*
  A person's department and post may be empty, or 0 in copies, and older bases may hold
  persons whose department or post is gone: the staff list joins them with outer joins, and
  there are no keys on them. A department or post that a person names is not deleted
  (triggers below).
*/
CREATE TABLE Person (
  PersCode INTEGER NOT NULL,
  FIO      VARCHAR(102) CHARACTER SET WIN1251,
  FirmCode INTEGER,
  PostCode INTEGER,
  CONSTRAINT PK_Person PRIMARY KEY (PersCode)
);

CREATE INDEX IX_Person_Firm ON Person (FirmCode);
CREATE INDEX IX_Person_Post ON Person (PostCode);

CREATE GENERATOR GN_FIRMCODE;
CREATE GENERATOR GN_POSTCODE;
CREATE GENERATOR GN_PERSCODE;

CREATE EXCEPTION E_FIRM_IN_PERSON 'Нельзя удалить предприятие, пока в списке сотрудников есть его работники';
CREATE EXCEPTION E_POST_IN_PERSON 'Нельзя удалить должность, пока в списке сотрудников есть такие работники';

SET TERM ^ ;

CREATE TRIGGER Firm_InPerson FOR Firm BEFORE DELETE AS
BEGIN
  IF (EXISTS (SELECT * FROM Person WHERE FirmCode = OLD.FirmCode)) THEN
    EXCEPTION E_FIRM_IN_PERSON;
END^

CREATE TRIGGER Post_InPerson FOR Post BEFORE DELETE AS
BEGIN
  IF (EXISTS (SELECT * FROM Person WHERE PostCode = OLD.PostCode)) THEN
    EXCEPTION E_POST_IN_PERSON;
END^

SET TERM ; ^

COMMIT;

/* The system's database account. */
GRANT SELECT, INSERT, UPDATE, DELETE ON Sys TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON Firm TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON Post TO VELT;
GRANT SELECT, INSERT, UPDATE, DELETE ON Person TO VELT;

GRANT USAGE ON GENERATOR GN_FIRMCODE TO VELT;
GRANT USAGE ON GENERATOR GN_POSTCODE TO VELT;
GRANT USAGE ON GENERATOR GN_PERSCODE TO VELT;

/* Only the triggers raise them. */
GRANT USAGE ON EXCEPTION E_FIRM_IN_PERSON TO TRIGGER Firm_InPerson;
GRANT USAGE ON EXCEPTION E_POST_IN_PERSON TO TRIGGER Post_InPerson;

COMMIT;
