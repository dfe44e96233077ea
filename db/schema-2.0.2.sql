-- Planning database, schema version 2.0.2, in SQL that the file database and a MySQL or
-- MariaDB server both read (see platform/sql/README.md): texts VARCHAR(n), Booleans BIT,
-- date-times as text literals 'yyyy-mm-dd hh:nn:ss', no backslash in a text literal.
--
-- This is the base the client's schema upgrade starts from: the client refuses a database
-- below 2.0.2 and adds what later versions need itself (FLT_Filter, MSV_Verweise and
-- PSR_ProjektStruktur in 2.0.3, FLT_Wert in 2.0.4, the removal of the MSR_Ausnahme columns
-- in 2.0.5, SYL_Logging in 2.0.6). Those tables must therefore not be created here.
-- Statements end with a semicolon, and comments hold none, so that the script can be split.

-- Settings: one row per group, code and user number (SYI_MA_ID, 0 for everybody).
CREATE TABLE syi_systemini (
  SYI_ID INTEGER NOT NULL,
  SYI_ID_Perm VARCHAR(50),
  SYI_MA_ID INTEGER,
  SYI_Group VARCHAR(50),
  SYI_Code VARCHAR(50),
  SYI_Value VARCHAR(255),
  SYI_Memo LONGTEXT,
  SYI_Standkorr DATETIME,
  SYI_KrzKorr VARCHAR(20),
  PRIMARY KEY (SYI_ID)
);

-- Standard texts per structure and level, numbered by MST_Code within both.
CREATE TABLE MST_MasterTexte (
  MST_ID INTEGER NOT NULL,
  MST_Nr_Struktur INTEGER,
  MST_Ebene INTEGER,
  MST_Code INTEGER,
  MST_Text VARCHAR(80),
  MST_Standkorr DATETIME,
  MST_KrzKorr VARCHAR(20),
  PRIMARY KEY (MST_ID)
);
-- The texts of one level, which a new text is numbered within.
CREATE INDEX IX_MST_Ebene ON MST_MasterTexte (MST_Nr_Struktur, MST_Ebene, MST_Code);

-- The cost rules of the five-level master structure. A rule hangs below the rule of the
-- level above whose MSR_MST_IX equals its MSR_MST_IX_Parent, at place MSR_Lfd. The four
-- exception columns belong to this version only.
CREATE TABLE MSR_MasterRegeln (
  MSR_ID INTEGER NOT NULL,
  MSR_Nr_Struktur INTEGER,
  MSR_Ebene INTEGER,
  MSR_MST_IX INTEGER,
  MSR_Lfd INTEGER,
  MSR_Text VARCHAR(80),
  MSR_MST_IX_Parent INTEGER,
  MSR_IX_Kostenart INTEGER,
  MSR_IX_Kostenart2 INTEGER,
  MSR_MST_ID INTEGER,
  MSR_Ausnahme_E1 VARCHAR(50),
  MSR_Ausnahme_E2 VARCHAR(50),
  MSR_Ausnahme_E3 VARCHAR(50),
  MSR_Ausnahme_E4 VARCHAR(50),
  MSR_Standkorr DATETIME,
  MSR_KrzKorr VARCHAR(20),
  PRIMARY KEY (MSR_ID)
);
-- A rule's sibling group, which every change of the catalogue reads (and on a server holds),
-- and a rule of it by its code (a path, an element).
CREATE INDEX IX_MSR_Gruppe ON MSR_MasterRegeln (MSR_Nr_Struktur, MSR_Ebene, MSR_MST_IX_Parent,
  MSR_MST_IX);

-- Value lists for choice fields: list LIX_LIV_Kuerzel, entries LIX_LIS_ID in LIX_Lfd order.
CREATE TABLE LIX_Listen (
  LIX_ID INTEGER NOT NULL,
  LIX_LIV_Kuerzel VARCHAR(20),
  LIX_LIV_Beschriftung VARCHAR(80),
  LIX_Lfd INTEGER,
  LIX_LIS_ID INTEGER,
  LIX_LIS_Kurzbeschreibung VARCHAR(80),
  LIX_LIS_Wert VARCHAR(50),
  LIX_Standkorr DATETIME,
  LIX_KrzKorr VARCHAR(20),
  PRIMARY KEY (LIX_ID)
);

-- Whether the stored valuation of a project is still current.
CREATE TABLE PRW_Projektbewertungen (
  PRW_ID INTEGER NOT NULL,
  PRW_IstAktuell BIT,
  PRW_Datum_Stichtag DATETIME,
  PRW_Standkorr DATETIME,
  PRW_KrzKorr VARCHAR(20),
  PRIMARY KEY (PRW_ID)
);

-- Organisational units of the staff.
CREATE TABLE ORG_Organisationseinheiten (
  ORG_ID INTEGER NOT NULL,
  ORG_Kuerzel VARCHAR(20),
  ORG_Text VARCHAR(80),
  ORG_Standkorr DATETIME,
  ORG_KrzKorr VARCHAR(20),
  PRIMARY KEY (ORG_ID)
);

-- Staff with login name, enciphered password, rights and labour type (MA_KSTLA_IX, an entry
-- of value list KSTLA).
CREATE TABLE ma_mitarbeiter (
  MA_ID INTEGER NOT NULL,
  MA_ORG_ID INTEGER,
  MA_MA_ID INTEGER,
  MA_SYU_Login VARCHAR(20),
  MA_Password VARCHAR(255),
  MA_Name VARCHAR(50),
  MA_Vorname VARCHAR(50),
  MA_Telefon VARCHAR(50),
  MA_EMail VARCHAR(80),
  MA_Aktiv BIT,
  MA_IstGast BIT,
  MA_IstLeitung BIT,
  MA_IstQelAdmin BIT,
  MA_IstSysAdmin BIT,
  MA_IstExperte BIT,
  MA_KSTLA_IX INTEGER,
  MA_Standkorr DATETIME,
  MA_KrzKorr VARCHAR(20),
  PRIMARY KEY (MA_ID)
);

-- Staff assigned to a project (PB_MC_ID).
CREATE TABLE pb_projektbearbeiter (
  PB_ID INTEGER NOT NULL,
  PB_MA_ID INTEGER,
  PB_MC_ID INTEGER,
  PB_Standkorr DATETIME,
  PB_KrzKorr VARCHAR(20),
  PRIMARY KEY (PB_ID)
);

INSERT INTO syi_systemini (SYI_ID, SYI_ID_Perm, SYI_MA_ID, SYI_Group, SYI_Code, SYI_Value,
  SYI_Standkorr, SYI_KrzKorr)
VALUES (1, '{6F1C2A0E-5B7D-4E21-9C3A-2D8E4B7F1A60}', 0, 'DB', 'VERSION', '2.0.2',
  '2024-03-14 09:30:00', 'W260');
