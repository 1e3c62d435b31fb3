#include "document/Documents.h"

#include "document/ReferenceData.h"

unsigned int g_nNextElementID = 1;

xml::Document &DataDocument()
{
    static xml::Document doc;
    return doc;
}

CReferenceData &ReferenceData()
{
    static CReferenceData ref;
    return ref;
}

QString NextElementID()
{
    return QString::number(g_nNextElementID++);
}
