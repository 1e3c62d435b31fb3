// Fuzz target of the change journal: the input bytes choose a sequence of edits through the
// XML services in steps, joined as the undo stack joins them (see tests/JournalScenario.h,
// shared with the journal's property test). Undo and redo of all steps and of parts of them
// must give back the bytes after every step; a refused edit must change nothing. A mismatch
// aborts with the edits that led to it.
#include "tests/JournalScenario.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    journalscenario::ByteChoices choices(data, size);
    const QString failure = journalscenario::Scenario(choices).run();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "change journal: %s\n", failure.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
