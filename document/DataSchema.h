#pragma once
// The shape of a data set as every part of the program sees it: the names of the elements and
// attributes of the data document, the columns of the two measurement grids (the attribute each
// column edits, the code list behind it, its caption) and the ids of the main form's header
// controls that the plausibility check names. The grids, the check, the export, the batch
// tool's reports and the main form's jump to a fault all take them from here, so that a
// renumbered column or a renamed attribute is changed in one place and every place that names
// a cell keeps naming the same one.

#include <QString>

namespace Schema {

// Elements of the data document and the attributes every element or code-list entry carries.
inline constexpr char kKopf[] = "Kopf";
inline constexpr char kSampling[] = "P";
inline constexpr char kValue[] = "W";
inline constexpr char kAssessment[] = "Beurteilung";
inline constexpr char kID[] = "ID";
inline constexpr char kCode[] = "Code"; // of an entry of a code list
inline constexpr char kText[] = "Text"; // of an entry of a code list

// Attributes of Kopf.
namespace Kopf {
inline constexpr char Schnittstellenversion[] = "Schnittstellenversion";
inline constexpr char ErstesSpeichern[] = "Datum_des_ersten_Speicherns";
inline constexpr char Ueberwachungsdatum[] = "Ueberwachungsdatum";
inline constexpr char Objektart[] = "Art_des_ueberwachten_Objekts";
inline constexpr char Kennzahl[] = "Uebergeordnete_Objektkennzahl";
inline constexpr char Bezeichnung[] = "Bezeichnung";
inline constexpr char UeArt[] = "Art_der_Ueberwachung";
inline constexpr char UeAnlass[] = "Anlass_der_Untersuchung";
inline constexpr char Labor[] = "Labor";
inline constexpr char Betreiber[] = "Name_Betreiber_Traeger_Unternehmen";
inline constexpr char Absender[] = "Absender";
inline constexpr char Empfaenger[] = "Empfaenger";
inline constexpr char Betreff[] = "Betreff";
} // namespace Kopf

// Attributes of a sampling (P).
namespace P {
inline constexpr char Stelle[] = "Mess_und_Probenahmestelle";
inline constexpr char StellenName[] = "Name_der_Mess_und_Probenahmestelle";
inline constexpr char Datum[] = "Probenahme_Datum";
inline constexpr char Uhrzeit[] = "Probenahme_Uhrzeit";
inline constexpr char Probennummer[] = "Proben_ID_des_Labors";
inline constexpr char Medium[] = "Medium";
inline constexpr char Probengewinnung[] = "Probengewinnung";
inline constexpr char Anlagenname[] = "Name_der_Wassergewinnungsanlage";
inline constexpr char Messprogramm[] = "Messprogramm";
inline constexpr char Bemerkung[] = "Bemerkung";
} // namespace P

// Attributes of a measured value (W).
namespace W {
inline constexpr char Parameter[] = "Parameter";
inline constexpr char Sonderzeichen[] = "Sonderzeichen";
inline constexpr char Messwert[] = "Messwert";
inline constexpr char Probenvorbehandlung[] = "Probenvorbehandlung";
} // namespace W

// Code lists of the reference data that the grids and the check read.
namespace List {
inline constexpr char ObjArt[] = "ObjArt";
inline constexpr char Labor[] = "Labor";
inline constexpr char Medium[] = "Medium";
inline constexpr char Probengewinnung[] = "Probengewinnung";
inline constexpr char Parameter[] = "Parameter";
inline constexpr char Probenvorbehandlung[] = "Probenvorbehandlung";
inline constexpr char Vorzeichen[] = "Vorzeichen";
} // namespace List

// A name of this header as a QString.
inline QString Name(const char *pszName)
{
    return QString::fromLatin1(pszName);
}

} // namespace Schema

// Ids of the header controls of the main form that the header check reads and names (the
// dialog template resources/dialogs/102.json gives the controls these ids).
namespace HeaderControl {
constexpr int Ueberwachungsdatum = 1007;
constexpr int Labor = 1008;
constexpr int Betreiber = 1013;
constexpr int Betreff = 1016;
constexpr int Art = 1017;
constexpr int Name = 1018;
constexpr int Kennzahl = 1019;
constexpr int Empfaenger = 1020;
} // namespace HeaderControl

// Columns of the samplings grid. Column 0 shows the running number.
namespace SamplingColumn {
constexpr int Number = 0;
constexpr int Kennzahl = 1;
constexpr int Name = 2;
constexpr int Datum = 3;
constexpr int Uhrzeit = 4;
constexpr int Probennummer = 5;
constexpr int Medium = 6;
constexpr int Probengewinnung = 7;
constexpr int PlantName = 8;
constexpr int Messprogramm = 9;
constexpr int Bemerkung = 10;
constexpr int Count = 11;
} // namespace SamplingColumn

// Columns of the values grid. Column 0 shows the running number.
namespace ValueColumn {
constexpr int Number = 0;
constexpr int Parameter = 1;
constexpr int Sonderzeichen = 2;
constexpr int Messwert = 3;
constexpr int Probenvorbehandlung = 4;
constexpr int Count = 5;
} // namespace ValueColumn

// One column of a measurement grid: the attribute of the row's element it shows and edits,
// how a coded value is shown, the code list behind a drop-down column and the caption.
struct ColumnDef
{
    const char *pszAttribute; // attribute edited in the column; nullptr for the running number
    bool bShowCode;           // a coded value is shown as its code, ": " and its text
    const char *pszList;      // the code list behind the column's drop-down list; nullptr for none
    int nCaption;             // number of the caption in the string table

    QString attribute() const { return pszAttribute ? QString::fromLatin1(pszAttribute) : QString(); }
    QString list() const { return pszList ? QString::fromLatin1(pszList) : QString(); }
    // The caption as the grid's header shows it ("Datum *").
    QString caption() const;
};

namespace Schema {

inline constexpr ColumnDef kSamplingColumns[SamplingColumn::Count] = {
    {nullptr, false, nullptr, 9500},
    {P::Stelle, false, nullptr, 9501},
    {P::StellenName, false, nullptr, 9502},
    {P::Datum, false, nullptr, 9503},
    {P::Uhrzeit, false, nullptr, 9504},
    {P::Probennummer, false, nullptr, 9505},
    {P::Medium, false, List::Medium, 9506},
    {P::Probengewinnung, true, List::Probengewinnung, 9507},
    {P::Anlagenname, false, nullptr, 9508},
    {P::Messprogramm, false, nullptr, 9509},
    {P::Bemerkung, false, nullptr, 9510},
};

inline constexpr ColumnDef kValueColumns[ValueColumn::Count] = {
    {nullptr, false, nullptr, 9500},
    {W::Parameter, true, List::Parameter, 9511},
    {W::Sonderzeichen, false, nullptr, 9512},
    {W::Messwert, false, nullptr, 9513},
    {W::Probenvorbehandlung, true, List::Probenvorbehandlung, 9514},
};

// The column of a grid; column 0 (the running number) for a number outside the grid.
inline const ColumnDef &SamplingColumnDef(int nCol)
{
    return kSamplingColumns[(nCol >= 0 && nCol < SamplingColumn::Count) ? nCol : 0];
}
inline const ColumnDef &ValueColumnDef(int nCol)
{
    return kValueColumns[(nCol >= 0 && nCol < ValueColumn::Count) ? nCol : 0];
}

// The column of a grid that shows an attribute; -1 when no column does.
int SamplingColumnOf(const QString &attribute);
int ValueColumnOf(const QString &attribute);

} // namespace Schema
