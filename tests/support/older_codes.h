#pragma once

// Codes as older data hold them, for the demo catalogue: rules of code 0 on every level, and
// project rows whose codes are written otherwise than the trees write them. Ids and codes are
// used by no demo rule, text or project row, nor by the older catalogue (older_catalogue.h), so
// that the scripts go into a copy of the demo database beside it.
//
// The rules of code 0, each with a child (the one of level 5 stands under every part group of
// code 4, so in four places):
//
//   0 Allgemeine Kosten (behind 2)        0.8 Baustelleneinrichtung
//   1.0 Vorarbeiten (behind 1.3)          1.0.12 Vermessung
//   1.1.0 Provisorien (behind 1.1.2)      1.1.0.10 Wasserhaltung
//   1.1.1.0 Sonstige Technik (last)       1.1.1.0.21 Schutzanstrich
//   1.1.1.4.0 Inbetriebnahme (last), also 1.2.3.4.0, 1.3.5.4.0 and 2.4.7.4.0
namespace testsupport {

inline const char* const kCodeNull = R"SQL(
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (950,1,1,0,'Allgemeine Kosten');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (951,1,2,8,'Baustelleneinrichtung');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (952,1,2,0,'Vorarbeiten');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (953,1,3,12,'Vermessung');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (954,1,3,0,'Provisorien');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (955,1,4,10,'Wasserhaltung');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (956,1,4,0,'Sonstige Technik');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (957,1,5,21,'Schutzanstrich');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (958,1,5,0,'Inbetriebnahme');
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (950,1,1,0,3,'Allgemeine Kosten',0,30,30,950);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (951,1,2,8,1,'Baustelleneinrichtung',0,30,30,951);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (952,1,2,0,4,'Vorarbeiten',1,30,30,952);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (953,1,3,12,1,'Vermessung',0,30,30,953);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (954,1,3,0,3,'Provisorien',1,30,30,954);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (955,1,4,10,1,'Wasserhaltung',0,30,30,955);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (956,1,4,0,5,'Sonstige Technik',1,30,30,956);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (957,1,5,21,1,'Schutzanstrich',0,30,30,957);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (958,1,5,0,4,'Inbetriebnahme',4,30,30,958);
)SQL";

// A rule of code 0 as the trees show it: its level, its code, its parent's, its text, and the
// code of its first child ("" for none).
struct CodeNullRegel {
    int ebene;
    const char* code;
    const char* parent;
    const char* text;
    const char* kind;
};
inline const CodeNullRegel kCodeNullRegeln[] = {
    {1, "0", "", "Allgemeine Kosten", "0.8"},
    {2, "1.0", "1", "Vorarbeiten", "1.0.12"},
    {3, "1.1.0", "1.1", "Provisorien", "1.1.0.10"},
    {4, "1.1.1.0", "1.1.1", "Sonstige Technik", "1.1.1.0.21"},
    {5, "1.1.1.4.0", "1.1.1.4", "Inbetriebnahme", ""},
};

// A project row of older data on the demo catalogue with kCodeNull: its code as stored, the
// element it names ("" for none: the page lists it under "Nicht im Katalog" as "kein gültiger
// Code"), and, for a row that names none, the element that its first five parts would be taken
// for: that element is free, the row stands in no one's way.
struct AlterCode {
    const char* art;
    const char* gespeichert;
    const char* element;
    const char* frei;
};
inline const AlterCode kAlteCodes[] = {
    {"leading zeros", "01.1.1.2.0000000008", "1.1.1.2.8", ""},
    {"blanks", " 1. 1 .1.2.9 ", "1.1.1.2.9", ""},
    {"a sign", "1.1.1.3.+11", "", "1.1.1.3.11"},
    {"six parts", "1.1.1.4.13.1", "", "1.1.1.4.13"},
    {"38 parts", "1.1.2.2.6.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1", "",
     "1.1.2.2.6"},
    {"a number beyond an int", "1.1.2.1.12345678901234567890", "", "1.1.2.1"},
    {"one past the largest int", "1.1.2.3.2147483648", "", "1.1.2.3"},
    {"code 0 on level 1", "0", "0", ""},
    {"code 0 on level 2", "1.0", "1.0", ""},
    {"code 0 on level 3", "1.1.0", "1.1.0", ""},
    {"code 0 on level 4", "1.1.1.0", "1.1.1.0", ""},
    {"code 0 on level 5", "1.1.1.4.0", "1.1.1.4.0", ""},
};

}  // namespace testsupport
