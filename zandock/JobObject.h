// A job object that holds a child and everything it starts, so the whole tree can be
// ended at once.
#pragma once

#include "win/Handles.h"

class JobObject {
public:
    // Creates the job. While it is armed, closing the last handle to it (also when this
    // program dies) ends every process in it.
    bool Create();

    bool Assign(HANDLE process);

    // Ends every process in the job.
    bool Terminate(UINT exitCode);

    // Lets the processes of the job outlive it: the job is closed without ending them.
    void Disarm();

    // Closes the job; an armed job ends its processes.
    void Close() { job_.Reset(); }

    bool Valid() const { return job_.Valid(); }

private:
    bool SetKillOnClose(bool on);

    win::UniqueHandle job_;
};
