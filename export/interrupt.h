// Ctrl-C and termination: the first signal asks the drawing to stop at its
// next primitive; a second one removes the unfinished output and ends the
// program at once.
#pragma once

// Also has a write past the file size limit (ulimit -f) fail, not kill.
void InstallInterruptHandlers();
bool InterruptRequested();
// Throws the export's failure "interrupted" if a stop has been asked for.
void ThrowIfInterrupted();

// The unfinished file a second signal removes: its name in the directory open
// as the descriptor (which stays open until it is cleared); nullptr for none.
// The name is copied.
void SetFileToRemoveOnSignal(int directory, const char* name);
