// What the fuzz targets share: a fault that the sanitizers would not see ends the run with a
// message (libFuzzer keeps the input), and the key data of the program for the lookups.
#pragma once

#include "document/Documents.h"
#include "document/ReferenceData.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Stops the run when `bHolds` is false: the input found a fault.
inline void Require(bool bHolds, const char *what)
{
    if (bHolds)
        return;
    std::fprintf(stderr, "fuzz: does not hold: %s\n", what);
    std::abort();
}

// The process-wide reference data, read once from the key-data file the program ships.
inline CReferenceData &KeyData()
{
    static const bool bLoaded = [] {
        const Outcome o = ReferenceData().LoadReferenceData(QStringLiteral(TIVOR_FUZZ_KEYDATA));
        return o.ok();
    }();
    Require(bLoaded, "the key data loads");
    return ReferenceData();
}

// Whether the document's bytes parse back into a document with the same root.
inline bool ParsesBack(const xml::Document &doc)
{
    xml::Document back;
    return back.loadBytes(doc.toBytes())
        && back.documentElement().tagName() == doc.documentElement().tagName();
}

} // namespace fuzz
