// A job object that holds a run's child and everything it starts, so that the run can
// find them all when it ends. Closing the job ends nothing: programs with a window that
// the child started must outlive the run, even when this program dies.
#pragma once

#include "win/Handles.h"

#include <vector>

class JobObject {
public:
    bool Create();
    bool Assign(HANDLE process);

    // Every process in the job now (empty when there is no job).
    std::vector<DWORD> ProcessIds() const;

    void Close() { job_.Reset(); }
    bool Valid() const { return job_.Valid(); }

private:
    win::UniqueHandle job_;
};
