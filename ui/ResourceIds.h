#pragma once
// Ids of the dialog templates in resources/dialogs/ and of the controls of the main form and
// the about box. A control id of a push button is also the number of its command. The header
// fields that the plausibility check names take their ids from the data schema (HeaderControl).

#include "document/DataSchema.h"

namespace ids {

// Dialog templates.
constexpr int IDD_INFO = 100;                   // about box CInfoDlg
constexpr int IDD_UEBERWACHUNG = 102;           // main form CUeberwachungDlg
constexpr int IDD_ANSICHT_DRUCKEN = 131;        // view/print dialog
constexpr int IDD_BEURTEILUNG = 148;            // assessment dialog
constexpr int IDD_PARAMETER_SUCHE = 149;        // parameter search dialog
constexpr int IDD_UNTERSCHLUESSEL = 150;        // sub-key dialog
constexpr int IDD_ZWISCHENABLAGE_IMPORT = 151;  // clipboard import dialog

// Standard buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Main form: header fields and their labels.
constexpr int IDC_UEBERWACHUNGSDATUM = HeaderControl::Ueberwachungsdatum;  // edit, limit 10
constexpr int IDC_UEBERWACHUNGSDATUM_HINT = 1035;  // "(TT.MM.JJJJ)"
constexpr int IDC_LABEL_AUFTRAGGEBER = 1036;
constexpr int IDC_ART_DER_UEBERWACHUNG = 1005;     // drop-down list, list UeArt
constexpr int IDC_LABEL_ART_DER_UNTERSUCHUNG = 1037;
constexpr int IDC_ANLASS_DER_UNTERSUCHUNG = 1006;  // drop-down list, list UeAnlass
constexpr int IDC_LABEL_LABOR = 1038;
constexpr int IDC_LABOR = HeaderControl::Labor;  // drop-down list, list Labor
constexpr int IDC_GROUP_ANLAGE = 1049;             // group "Anlage / Messnetz"
constexpr int IDC_LABEL_OBJEKTART = 1048;          // "Art"
constexpr int IDC_OBJEKTART = HeaderControl::Art;  // drop-down list, list ObjArt
constexpr int IDC_LABEL_NAME = 1026;               // "Name"
constexpr int IDC_BEZEICHNUNG = HeaderControl::Name;  // edit, limit 50
constexpr int IDC_LABEL_KENNZAHL = 1025;           // "Kennzahl *"
constexpr int IDC_KENNZAHL = HeaderControl::Kennzahl;  // edit, limit 15
constexpr int IDC_LABEL_BETREIBER = 1039;
constexpr int IDC_BETREIBER = HeaderControl::Betreiber;  // edit, limit 62
constexpr int IDC_LABEL_EMPFAENGER = 1040;
constexpr int IDC_EMPFAENGER = HeaderControl::Empfaenger;  // combo box with edit field, limit 50
constexpr int IDC_LABEL_BETREFF = 1041;
constexpr int IDC_BETREFF = HeaderControl::Betreff;  // edit, limit 50

// Main form: grids, lines and the buttons beside them.
constexpr int IDC_BEURTEILUNG = 1031;              // "Beurteilung"
constexpr int IDC_LINE_PROBENAHMEN = 1033;
constexpr int IDC_PROBENAHME_KOPIEREN = 1015;      // "Kopieren"
constexpr int IDC_PROBENAHME_DELETE = 1030;        // bitmap button "Delete"
constexpr int IDC_PROBENAHME_UP = 1023;            // bitmap button "Up"
constexpr int IDC_PROBENAHME_DOWN = 1024;          // bitmap button "Down"
constexpr int IDC_PROBENAHME_LIST = 1001;          // samplings grid
constexpr int IDC_LINE_MESSWERTE = 1034;
constexpr int IDC_LABEL_MESSWERTE = 1042;          // "Messwerte"
constexpr int IDC_MESSWERT_FIND = 1043;            // bitmap button "Find"
constexpr int IDC_MESSWERT_ADD = 1044;             // bitmap button "Add" (clipboard import)
constexpr int IDC_MESSWERT_DELETE = 1029;          // bitmap button "Delete"
constexpr int IDC_MESSWERT_UP = 1011;              // bitmap button "Up"
constexpr int IDC_MESSWERT_DOWN = 1002;            // bitmap button "Down"
constexpr int IDC_MESSWERT_LIST = 1000;            // measured-values grid

// Main form: bottom row of commands.
constexpr int IDC_INFO = 1028;                     // "?"
constexpr int IDC_HILFE = 1021;                    // "Hilfe (F1)"
constexpr int IDC_NEU = 1010;                      // "Neu (F2)"
constexpr int IDC_OEFFNEN = 1004;                  // "Öffnen (F3)"
constexpr int IDC_SPEICHERN = 1003;                // "Speichern (F4)"
constexpr int IDC_SPEICHERN_UNTER = 1022;          // "Speichern unter... (F5)"
constexpr int IDC_IMPORTIEREN = 1032;              // "Importieren (F6)"
constexpr int IDC_EXPORTIEREN = 1009;              // "Exportieren (F7)"
constexpr int IDC_ANSICHT_DRUCKEN = 1012;          // "Ansicht/Drucken (F8)"
constexpr int IDC_PRUEFEN = 1014;                  // "Prüfen (F9)"

// The system-menu command that opens the about box (16 to 31 all do).
constexpr int IDM_ABOUTBOX = 16;

// About box.
constexpr int IDC_INFO_TITLE = 1023;               // replaced by the program title
constexpr int IDC_INFO_KEYDATA = 1056;             // "Version:\t%s\nDB:\t%s\nDatum:\t%s"

} // namespace ids
