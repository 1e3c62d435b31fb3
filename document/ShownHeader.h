#pragma once
// What the header controls of the main form show for the data set's Kopf. The form's Show
// header puts these values into its controls; the batch tool builds the header check's input
// from them, so that a data set is checked as the form would show it.

#include "document/xml/Xml.h"

#include <QString>

class CReferenceData;

struct ShownHeader
{
    QString sUeberwachungsdatum; // 1007, as stored
    // 1017: the index of the first ObjArt entry whose Code equals the stored code (compared as
    // it stands), else the last entry; -1 when the list is missing or empty.
    int nObjArt = -1;
    QString sKennzahl;           // 1019: in its shown form (FormatKennzahl) when valid, else as stored
    QString sBezeichnung;        // 1018
    // 1005, 1006, 1008: the index of the entry of UeArt, UeAnlass and Labor with the stored
    // code, else the first entry; -1 when the list is missing or empty.
    int nUeArt = -1;
    int nUeAnlass = -1;
    int nLabor = -1;
    QString sBetreiber;          // 1013
    QString sEmpfaenger;         // the edit field of 1020
    QString sBetreff;            // 1016
};

// Reads the first Kopf under the root ("*/Kopf") into `shown`. False, leaving `shown` as it
// was, when the data set has no Kopf. Throws xml::Error.
bool ShownHeaderFromKopf(const xml::Document &doc, const CReferenceData &ref, ShownHeader &shown);
