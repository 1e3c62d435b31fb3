#pragma once
// The fixed texts of the ASCII exchange format: markers, the header table and the
// data-line field tables. The reader and the export share them.

#include <QString>

namespace ExchangeFormat {

// Markers, in the order in which they stand in a file.
inline QString Identification() { return QStringLiteral("/DATENAUSTAUSCH/V2.0/ASCII/<>/"); }
inline QString HeaderMarker() { return QStringLiteral("<KOPF>"); }
inline QString SubjectLine() { return QStringLiteral("WASSER - ABWASSER - ANALYSE"); }
inline QString HeaderEndMarker() { return QStringLiteral("<KOPFENDE>"); }
inline QString DataMarker() { return QStringLiteral("<DATEI:DATEN:ASC::Daten der Probenahmen und Analysen>"); }
// The reader looks for this prefix to find the end of the data block.
inline QString AssessmentMarkerPrefix() { return QStringLiteral("<DATEI:BEMERKUNG"); }
inline QString AssessmentMarker() { return QStringLiteral("<DATEI:BEMERKUNG:ASC::Beurteilung des Gesamtbefundes>"); }
inline QString EndMarker() { return QStringLiteral("<Ende DATENAUSTAUSCH >"); }

// One row of the header table. Row 9 ("Laborname:") fills no attribute of its own: the reader
// joins it to row 8 (Labor), and the export writes the laboratory's Text there.
struct HeaderRow
{
    const char16_t *label;     // with its colon, spelled exactly as in the file
    int nMaxLength;            // maximum length of the value (Latin-1 characters)
    const char *attribute;     // attribute of Kopf, nullptr for "Laborname:"
    int nMissingMessage;       // message when the label is missing (9010 for "Laborname:")
};

constexpr int kHeaderRowCount = 14;
constexpr int kLaborRow = 7;       // index of "Labor - ID:"
constexpr int kLabornameRow = 8;   // index of "Laborname:"

inline const HeaderRow *HeaderRows()
{
    static const HeaderRow rows[kHeaderRowCount] = {
        {u"Schnittstellenversion:", 3, "Schnittstellenversion", 9011},
        {u"Datum des ersten Speicherns:", 10, "Datum_des_ersten_Speicherns", 9013},
        {u"\u00DCberwachungsdatum:", 10, "Ueberwachungsdatum", 9014},
        {u"Art der \u00DCberwachung:", 1, "Art_der_Ueberwachung", 9015},
        {u"Anla\u00DF der Untersuchung:", 5, "Anlass_der_Untersuchung", 9016},
        {u"Name Betreiber/Tr\u00E4ger/Unternehmen:", 62, "Name_Betreiber_Traeger_Unternehmen", 9017},
        {u"Absender:", 62, "Absender", 9018},
        {u"Labor - ID:", 3, "Labor", 9019},
        {u"Laborname:", 50, nullptr, 9010},
        {u"Empf\u00E4nger:", 50, "Empfaenger", 9021},
        {u"Betreff:", 50, "Betreff", 9022},
        {u"Art des \u00FCberwachten Objekts:", 30, "Art_des_ueberwachten_Objekts", 9023},
        {u"\u00DCbergeordnete Objektkennzahl:", 13, "Uebergeordnete_Objektkennzahl", 9024},
        {u"Bezeichnung:", 50, "Bezeichnung", 9025},
    };
    return rows;
}

inline QString HeaderLabel(int row) { return QString::fromUtf16(HeaderRows()[row].label); }

// One field of a P or W line.
struct DataField
{
    const char *attribute;
    int nMaxLength;
    bool bCode;                // written as "code: " into the built text
};

constexpr int kPFieldCount = 8;
constexpr int kWFieldCount = 4;
constexpr int kPTimeField = 3;          // index of the time field (written minutes first)
constexpr int kWPretreatmentField = 1;  // index of the pretreatment field ("X" = none)
constexpr int kRemarkMaxLength = 70;

inline const DataField *PFields()
{
    static const DataField fields[kPFieldCount] = {
        {"Proben_ID_des_Labors", 30, false},
        {"Medium", 2, true},
        {"Probenahme_Datum", 10, false},
        {"Probenahme_Uhrzeit", 5, false},
        {"Probengewinnung", 1, true},
        {"Mess_und_Probenahmestelle", 13, false},
        {"Name_der_Mess_und_Probenahmestelle", 50, false},
        {"Name_der_Wassergewinnungsanlage", 50, false},
    };
    return fields;
}

inline const DataField *WFields()
{
    static const DataField fields[kWFieldCount] = {
        {"Parameter", 4, true},
        {"Probenvorbehandlung", 1, true},
        {"Sonderzeichen", 1, false},
        {"Messwert", 10, false},
    };
    return fields;
}

// The text that stands for "no value" in P lines and for "no pretreatment" in W lines.
inline QString NotKnown() { return QStringLiteral("nicht bekannt"); }
inline QChar NoPretreatment() { return QLatin1Char('X'); }

} // namespace ExchangeFormat
