#pragma once
// The fixed texts of the ASCII exchange format: markers, the header table and the
// data-line field tables. The reader and the export share them.

#include "document/DataSchema.h"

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
        {u"Schnittstellenversion:", 3, Schema::Kopf::Schnittstellenversion, 9011},
        {u"Datum des ersten Speicherns:", 10, Schema::Kopf::ErstesSpeichern, 9013},
        {u"\u00DCberwachungsdatum:", 10, Schema::Kopf::Ueberwachungsdatum, 9014},
        {u"Art der \u00DCberwachung:", 1, Schema::Kopf::UeArt, 9015},
        {u"Anla\u00DF der Untersuchung:", 5, Schema::Kopf::UeAnlass, 9016},
        {u"Name Betreiber/Tr\u00E4ger/Unternehmen:", 62, Schema::Kopf::Betreiber, 9017},
        {u"Absender:", 62, Schema::Kopf::Absender, 9018},
        {u"Labor - ID:", 3, Schema::Kopf::Labor, 9019},
        {u"Laborname:", 50, nullptr, 9010},
        {u"Empf\u00E4nger:", 50, Schema::Kopf::Empfaenger, 9021},
        {u"Betreff:", 50, Schema::Kopf::Betreff, 9022},
        {u"Art des \u00FCberwachten Objekts:", 30, Schema::Kopf::Objektart, 9023},
        {u"\u00DCbergeordnete Objektkennzahl:", 13, Schema::Kopf::Kennzahl, 9024},
        {u"Bezeichnung:", 50, Schema::Kopf::Bezeichnung, 9025},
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
        {Schema::P::Probennummer, 30, false},
        {Schema::P::Medium, 2, true},
        {Schema::P::Datum, 10, false},
        {Schema::P::Uhrzeit, 5, false},
        {Schema::P::Probengewinnung, 1, true},
        {Schema::P::Stelle, 13, false},
        {Schema::P::StellenName, 50, false},
        {Schema::P::Anlagenname, 50, false},
    };
    return fields;
}

inline const DataField *WFields()
{
    static const DataField fields[kWFieldCount] = {
        {Schema::W::Parameter, 4, true},
        {Schema::W::Probenvorbehandlung, 1, true},
        {Schema::W::Sonderzeichen, 1, false},
        {Schema::W::Messwert, 10, false},
    };
    return fields;
}

// The text that stands for "no value" in P lines and for "no pretreatment" in W lines.
inline QString NotKnown() { return QStringLiteral("nicht bekannt"); }
inline QChar NoPretreatment() { return QLatin1Char('X'); }

} // namespace ExchangeFormat
