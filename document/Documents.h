#pragma once
// The two process-wide documents: the data document holding the current data set and the
// reference data, plus the element identifier counter.

#include "document/xml/Xml.h"

class CReferenceData;

// The current data set (root Datenaustausch).
xml::Document &DataDocument();
// The merged reference data with its lookups.
CReferenceData &ReferenceData();

// Next element identifier to hand out; starts at 1 when the main form is constructed.
extern unsigned int g_nNextElementID;
// Hands out the next identifier as decimal text.
QString NextElementID();
