// Ctrl-C and termination: the first signal asks the drawing to stop at its
// next primitive; a second one removes the unfinished output and ends the
// program at once.
#pragma once

void InstallInterruptHandlers();
bool InterruptRequested();
// Throws the export's failure "interrupted" if a stop has been asked for.
void ThrowIfInterrupted();

// The unfinished file a second signal removes; nullptr for none. The text is
// copied.
void SetFileToRemoveOnSignal(const char* path);
