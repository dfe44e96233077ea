#pragma once

#include <string>
#include <vector>

// A plant type as older data (another program, a change cut off half-way on tables without
// transactions, rows from before the filter's value column) leave it in a catalogue. Its codes
// and ids are used by no demo rule, text, filter or project row, so that the script goes into
// an empty planning database and into a copy of the demo database alike.
//
//   7 Regenbecken (running number 3)
//   7.6 Regenüberlaufbecken
//   7.6.11 Beckenbauwerk, with the part groups by running number
//       1 Rohbau (5): elements 19 Betonarbeiten (a filter row without value),
//                     20 Schalungsarbeiten (hidden by an active filter row)
//       2 Ausrüstung (6)
//       5 Steuerung (7, id 906)      behind the gap of 3 and 4, and a double: a move cut off
//       5 Nachrüstung (8, id 907)    half-way; 8 has the elements
//                     17 Schieber (a filter row of levels 3, 4 and 2 names its codes)
//                     18 Spülkippe (a filter row of value 0; a project amount of 2.500)
//   a project amount of 1.200 on 7.6.11.7.
//
// The standard texts of level 4 add 9 Sonstiges, which no part group of 7.6.11 uses.
namespace testsupport {

inline const char* const kOlderCatalogue = R"SQL(
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (901,1,1,7,'Regenbecken');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (902,1,2,6,'Regenüberlaufbecken');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (903,1,3,11,'Beckenbauwerk');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (904,1,4,5,'Rohbau');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (905,1,4,6,'Ausrüstung');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (906,1,4,7,'Steuerung');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (907,1,4,8,'Nachrüstung');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (908,1,4,9,'Sonstiges');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (909,1,5,17,'Schieber');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (910,1,5,18,'Spülkippe');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (911,1,5,19,'Betonarbeiten');
INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES (912,1,5,20,'Schalungsarbeiten');
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (901,1,1,7,3,'Regenbecken',0,30,30,901);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (902,1,2,6,1,'Regenüberlaufbecken',7,30,30,902);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (903,1,3,11,1,'Beckenbauwerk',6,30,30,903);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (907,1,4,8,5,'Nachrüstung',11,31,30,907);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (906,1,4,7,5,'Steuerung',11,33,30,906);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (905,1,4,6,2,'Ausrüstung',11,32,30,905);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (904,1,4,5,1,'Rohbau',11,31,30,904);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (908,1,5,19,1,'Betonarbeiten',5,31,30,911);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (909,1,5,20,2,'Schalungsarbeiten',5,31,30,912);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (910,1,5,17,1,'Schieber',8,32,30,909);
INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (911,1,5,18,2,'Spülkippe',8,32,30,910);
INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,FLT_ErgebnisCode,FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (901,3,8,4,17,2,11,1);
INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,FLT_ErgebnisCode,FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (902,4,8,5,18,3,11,0);
INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,FLT_ErgebnisCode,FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (903,4,5,5,19,3,11,NULL);
INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,FLT_ErgebnisCode,FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (904,4,5,5,20,3,11,1);
INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (901,'7.6.11.8.18',2500);
INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (902,'7.6.11.7',1200);
)SQL";

// The plant type's codes in the order the tree shows them, and the element the active filter
// row hides.
inline const char* const kOlderCatalogueCodes[] = {
    "7",        "7.6",      "7.6.11",   "7.6.11.5",    "7.6.11.5.19",
    "7.6.11.6", "7.6.11.7", "7.6.11.8", "7.6.11.8.17", "7.6.11.8.18"};
inline const char* const kOlderCatalogueHidden = "7.6.11.5.20";

// Plant elements with several filter rows each, as older data may leave them: level-5 rules of
// the codes 31 to 38 below the parent code 2 (so below the part group 1.1.1.2 of the demo
// catalogue), with their rows for the plant part code 1 written from the highest id down, so
// that no reading may lean on the order of writing. Of an element's rows the first (the lowest
// FLT_ID) decides; below plant parts of other codes every one of them is visible. A value that
// another program stored as text or as a fraction ("abc", 0.4, 0.5) hides nothing, in every
// reading.
struct MehrereFilterZeilen {
    int code;
    std::vector<const char*> werte;  // FLT_Wert in FLT_ID order ("NULL": none)
    bool sichtbar;
};
inline const MehrereFilterZeilen kMehrereFilterZeilen[] = {
    {31, {"0", "1"}, true},     {32, {"1", "0"}, false},     {33, {"NULL", "2"}, true},
    {34, {"2", "NULL"}, false}, {35, {"0", "2", "1"}, true},    {36, {"'abc'", "1"}, true},
    {37, {"0.4", "1"}, true},   {38, {"0.5", "1"}, true},
};
inline std::string MehrereFilterZeilenScript() {
    std::string script;
    int id = 999;
    for (const MehrereFilterZeilen& f : kMehrereFilterZeilen) {
        const std::string code = std::to_string(f.code);
        script +=
            "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
            "MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES (" +
            std::to_string(930 + f.code) + ",1,5," + code + "," + code + ",'Fall " + code +
            "',2,30,30,0);";
        for (auto w = f.werte.rbegin(); w != f.werte.rend(); ++w)
            script +=
                "INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,"
                "FLT_ErgebnisCode,FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (" +
                std::to_string(id--) + ",4,2,5," + code + ",3,1," + *w + ");";
    }
    return script;
}

}  // namespace testsupport
