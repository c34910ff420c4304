#pragma once
// What the test FBX plug-in library records of the calls it receives; the
// library exports OndrelTestPluginJournal, which answers its journal.

namespace testplugin {

struct Journal {
    int registrations = 0;
    int unregistrations = 0;
    int initializations = 0; // SpecificInitialize calls, failing ones included
    int terminations = 0;
    int readBegins = 0;
    int readEnds = 0;
    int readParameters = 0;
    int destroyed = 0; // plug-in objects deleted
    char lastParametersName[64] = {};
    unsigned errorModeAtRegistration = 0; // Windows: the process error mode while the library loads
};

using JournalProc = Journal* (*)();

} // namespace testplugin
